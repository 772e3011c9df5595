#include "base/json/tagged_union.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace florn::json {

namespace {

std::size_t index_of(std::span<const std::string_view> names, std::string_view name) {
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

}  // namespace

Status read_unit_rest(Source& rest) {
  auto shape = rest.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape == Shape::Array) {
    if (auto entered = rest.enter_array(); !entered) return entered;
    return rest.leave_array();
  }
  return rest.skip();
}

Read<std::size_t> read_variant_index(Source& in, std::span<const std::string_view> names, bool index_tags) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape == Shape::String) {
    auto name = in.take_string();
    if (!name) return std::unexpected(std::move(name).error());
    const std::size_t index = index_of(names, *name);
    if (index < names.size()) return index;
    return std::unexpected(in.locate(Error::unknown_variant(*name, names)));
  }
  if (*shape != Shape::Number || !index_tags) return std::unexpected(in.invalid_type("variant identifier"));
  auto number = in.take_number();
  if (!number) return std::unexpected(std::move(number).error());
  switch (number->kind()) {
    case Value::Kind::Unsigned:
      if (number->as_unsigned() < names.size()) return static_cast<std::size_t>(number->as_unsigned());
      return std::unexpected(in.locate(Error::invalid_value(Found::unsigned_integer(number->as_unsigned()),
                                                            fmt::format("variant index 0 <= i < {}", names.size()),
                                                            in.null_word())));
    case Value::Kind::Negative:
      return std::unexpected(in.locate(
          Error::invalid_type(Found::signed_integer(number->as_negative()), "variant identifier", in.null_word())));
    default:
      return std::unexpected(in.locate(
          Error::invalid_type(Found::floating(number->as_double()), "variant identifier", in.null_word())));
  }
}

namespace internal {

namespace {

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
    std::string name(**key);
    auto content = in.buffer();
    if (!content) return std::unexpected(std::move(content).error());
    rest.push_back({std::move(name), std::move(content->root())});
  }
  if (!seen) return std::unexpected(Error::missing_field(shape.tag));
  out.rest = Buffered(Value::object_in_order(std::move(rest)));
  return {};
}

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

}  // namespace

Read<Tagged> read_tagged(Source& in, const UnionShape& shape) {
  ScopedNullWord word(in, shape.null_word);
  auto peeked = in.peek();
  if (!peeked) return std::unexpected(std::move(peeked).error());
  Tagged out;
  if (*peeked == Shape::Object) {
    if (auto entered = in.enter_object(); !entered) return std::unexpected(std::move(entered).error());
    if (auto body = read_tagged_object(in, shape, out); !body) {
      in.abandon_object();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    if (auto left = in.leave_object(); !left) return std::unexpected(std::move(left).error());
    return out;
  }
  if (*peeked == Shape::Array) {
    if (auto entered = in.enter_array(); !entered) return std::unexpected(std::move(entered).error());
    if (auto body = read_tagged_array(in, shape, out); !body) {
      in.abandon_array();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    if (auto left = in.leave_array(); !left) return std::unexpected(std::move(left).error());
    return out;
  }
  return std::unexpected(in.invalid_type(shape.expected));
}

}  // namespace internal

}  // namespace florn::json
