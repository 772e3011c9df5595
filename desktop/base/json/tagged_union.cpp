/*
 * Reads a record whose tag says which variant it holds, then hands everything but the tag to the
 * reader of that variant. `read_tagged` sets the null word and chooses the path: input already in
 * memory is searched and read in place, while text is consumed whole and its other members are
 * gathered into a buffer. Both paths get the variant's index from `read_variant_index` and call
 * `variant` last, when the input already stands past the record. In an object the tag may come
 * anywhere, in an array it must be the first element.
 */
#include "base/json/tagged_union.hpp"

#include <algorithm>

#include "base/json/tree_source.hpp"
#include "base/text/format.hpp"

namespace florn::json {

namespace {

// Gives `names.size()` for a name that is not listed, so callers must compare before using the
// result as an index.
std::size_t index_of(std::span<const std::string_view> names, std::string_view name) {
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

}  // namespace

// Accepts the content of a variant that has nothing to read. An array must be empty: it is entered
// and left at once, so `[]` passes and leftover elements are refused in the source's own words.
// Any other value is skipped, so an object may still hold members.
Status tagged_content_dispatch(Source& rest) {
  auto shape = rest.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape == Shape::Array) {
    if (auto entered = rest.enter_array(); !entered) return entered;
    return rest.leave_array();
  }
  return rest.skip();
}

// With three names, a listed string gives its place; if `index_tags` is set, the numbers 0 to 2
// are taken as well and 3 is refused as an invalid value.
Read<std::size_t> read_variant_index(Source& in, std::span<const std::string_view> names, bool index_tags) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape == Shape::String) {
    auto name = in.take_string();
    if (!name) return std::unexpected(std::move(name).error());
    const std::size_t index = index_of(names, *name);
    if (index < names.size()) return index;
    // The error is built before `locate` runs, because `name` is a view that ends with the next
    // call on the source.
    return std::unexpected(in.locate(Error::unknown_variant(*name, names)));
  }
  if (*shape != Shape::Number || !index_tags) return std::unexpected(in.invalid_type("variant identifier"));
  auto number = in.take_number();
  if (!number) return std::unexpected(std::move(number).error());
  // Negative numbers and doubles are refused for their type, so `as_unsigned` below is reached
  // only for an unsigned value.
  if (number->kind() != Value::Kind::Unsigned) {
    return std::unexpected(in.locate(Error::invalid_type(found_of(*number), "variant identifier", in.null_word())));
  }
  // The comparison comes before the cast, so a large number cannot be narrowed into a valid index.
  if (number->as_unsigned() < names.size()) return static_cast<std::size_t>(number->as_unsigned());
  return std::unexpected(in.locate(Error::invalid_value(
      found_of(*number), fmt::format("variant index 0 <= i < {}", names.size()), in.null_word())));
}

namespace internal {

namespace {

// Owns the buffered members, so it must outlive the source that reads them.
struct Tagged {
  std::size_t variant = 0;
  Buffered rest;
};

// Expects the object to be entered already and leaves it to the caller to leave or abandon it, and
// to give errors their position.
Status read_tagged_object(Source& in, const UnionShape& shape, Tagged& out) {
  const bool index_tags = shape.index_tags && in.origin() == Origin::Buffered;
  bool seen = false;
  Value::Object rest;
  while (true) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    if (**key == shape.tag) {
      if (seen) return std::unexpected(Error::duplicate_field(shape.tag));
      seen = true;
      auto index = read_variant_index(in, shape.names, index_tags);
      if (!index) return std::unexpected(std::move(index).error());
      out.variant = *index;
      continue;
    }
    // The key is only a view, so it is copied before `buffer` moves the source on.
    std::string name(**key);
    auto content = in.buffer();
    if (!content) return std::unexpected(std::move(content).error());
    rest.push_back({std::move(name), std::move(content->root())});
  }
  // Known only once all members have been read, so a fault in another member is reported before an
  // absent tag.
  if (!seen) return std::unexpected(Error::missing_field(shape.tag));
  out.rest = Buffered(Value::object_in_order(std::move(rest)));
  return {};
}

// For `[tag, x, y]` the buffer holds `[x, y]`: the elements move up by one, and the variant counts
// from its own first element.
Status read_tagged_array(Source& in, const UnionShape& shape, Tagged& out) {
  const bool index_tags = shape.index_tags && in.origin() == Origin::Buffered;
  auto first = in.next_element();
  if (!first) return std::unexpected(std::move(first).error());
  if (!*first) return std::unexpected(Error::missing_field(shape.tag));
  auto index = read_variant_index(in, shape.names, index_tags);
  if (!index) return std::unexpected(std::move(index).error());
  out.variant = *index;
  Value::Array rest;
  while (true) {
    auto more = in.next_element();
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto content = in.buffer();
    if (!content) return std::unexpected(std::move(content).error());
    rest.push_back(std::move(content->root()));
  }
  out.rest = Buffered(Value::array(std::move(rest)));
  return {};
}

// Text: the record is taken whole while the tag is looked for; its other
// members become buffered content.
Status read_tagged_text(Source& in, const UnionShape& shape, FunctionRef<Status(std::size_t, Source&)> variant) {
  auto peeked = in.peek();
  if (!peeked) return std::unexpected(std::move(peeked).error());
  Tagged tagged;
  if (*peeked == Shape::Object) {
    if (auto entered = in.enter_object(); !entered) return entered;
    if (auto body = read_tagged_object(in, shape, tagged); !body) {
      // The container is abandoned before the error is located; an error that already has a
      // position keeps it.
      in.abandon_object();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    if (auto left = in.leave_object(); !left) return left;
  } else if (*peeked == Shape::Array) {
    if (auto entered = in.enter_array(); !entered) return entered;
    if (auto body = read_tagged_array(in, shape, tagged); !body) {
      in.abandon_array();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    if (auto left = in.leave_array(); !left) return left;
  } else {
    return std::unexpected(in.invalid_type(shape.expected));
  }
  // The record has been read: faults of its members carry no position here.
  TreeSource rest(tagged.rest, shape.null_word);
  // `rest` reads from the local `tagged`, so it is valid only during this call.
  return variant(tagged.variant, rest);
}

// In memory: the tag is found in place and the rest is read in place, as
// buffered content, without a copy.
Status read_tagged_in_place(Source& in, const Value& record, const UnionShape& shape,
                            FunctionRef<Status(std::size_t, Source&)> variant) {
  // Numeric tags count only in buffered content; a plain value tree must name its variant.
  const bool index_tags = shape.index_tags && in.origin() == Origin::Buffered;
  // Reads the tag through a source of its own with the same origin and null word, so refusals are
  // worded as for the input itself.
  auto identify = [&](const Value& tag) -> Read<std::size_t> {
    TreeSource source = TreeSource::of(tag, in.origin(), in.null_word());
    return read_variant_index(source, shape.names, index_tags);
  };
  // Zero is already right for an array, where the tag is the first element; an object sets it to
  // the tag's place.
  std::size_t hidden = 0;
  std::size_t index = 0;
  if (record.kind() == Value::Kind::Object) {
    const Value::Object& members = record.as_object();
    bool seen = false;
    // The loop goes on after the tag is found, so that a second one is refused.
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].name != shape.tag) continue;
      if (seen) return std::unexpected(Error::duplicate_field(shape.tag));
      seen = true;
      auto identified = identify(members[i].value);
      if (!identified) return std::unexpected(std::move(identified).error());
      index = *identified;
      hidden = i;
    }
    if (!seen) return std::unexpected(Error::missing_field(shape.tag));
  } else if (record.kind() == Value::Kind::Array) {
    const Value::Array& elements = record.as_array();
    if (elements.empty()) return std::unexpected(Error::missing_field(shape.tag));
    auto identified = identify(elements[0]);
    if (!identified) return std::unexpected(std::move(identified).error());
    index = *identified;
  } else {
    return std::unexpected(in.invalid_type(shape.expected));
  }
  // Moves the input past the record before the variant runs; `record` stays readable because it is
  // in memory.
  if (auto taken = in.skip(); !taken) return taken;
  TreeSource rest = TreeSource::rest_of(record, hidden, shape.null_word);
  return variant(index, rest);
}

}  // namespace

Status read_tagged(Source& in, const UnionShape& shape, FunctionRef<Status(std::size_t, Source&)> variant) {
  // Restores the former null word on every return, including refusals.
  ScopedNullWord word(in, shape.null_word);
  if (const Value* record = in.in_memory()) return read_tagged_in_place(in, *record, shape, variant);
  return read_tagged_text(in, shape, variant);
}

}  // namespace internal

}  // namespace florn::json
