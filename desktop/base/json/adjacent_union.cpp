/*
 * Reads a union stored as a tag and a content, either as an object with the two members in any
 * order or as an array with the tag first. The shape of the next value picks the form; the tag
 * becomes an index into the variant names, and the callback reads the content for that index.
 * Content met before its tag is buffered and read once the index is known. A fault in the body
 * abandons the container and is located in the source before it is returned.
 */
#include "base/json/adjacent_union.hpp"

#include <algorithm>

#include "base/json/tagged_union.hpp"
#include "base/json/tree_source.hpp"
#include "base/text/format.hpp"

namespace florn::json::internal {

namespace {

Status read_adjacent_object(Source& in, const AdjacentShape& shape,
                            FunctionRef<Status(std::size_t, Source&)> content) {
  // Empty until the tag is read, which also tells a repeated tag from the first.
  std::optional<std::size_t> variant;
  bool content_seen = false;
  std::optional<Buffered> early_content;
  while (true) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    if (**key == shape.tag) {
      if (variant) return std::unexpected(Error::duplicate_field(shape.tag));
      // AdjacentUnion collects the names in the order of its variants, so this position also picks
      // the variant's reader.
      auto index = in.read_value_name([&](std::string_view name) -> Read<std::size_t> {
        const auto at = std::find(shape.names.begin(), shape.names.end(), name);
        if (at != shape.names.end()) return static_cast<std::size_t>(at - shape.names.begin());
        return std::unexpected(Error::unknown_variant(name, shape.names));
      });
      if (!index) return std::unexpected(std::move(index).error());
      variant = *index;
      continue;
    }
    if (**key == shape.content) {
      // A flag of its own is needed because content read directly leaves early_content empty.
      if (content_seen) return std::unexpected(Error::duplicate_field(shape.content));
      content_seen = true;
      if (variant) {
        if (auto read = content(*variant, in); !read) return read;
        continue;
      }
      auto buffered = in.buffer();
      if (!buffered) return std::unexpected(std::move(buffered).error());
      early_content = std::move(*buffered);
      continue;
    }
    return std::unexpected(Error::invalid_value(Found::string(**key), shape.member_choice, in.null_word()));
  }
  // The tag is checked first, so an empty object is reported as missing its tag, not its content.
  if (!variant) return std::unexpected(Error::missing_field(shape.tag));
  if (!content_seen) return std::unexpected(Error::missing_field(shape.content));
  if (early_content) {
    // The buffered value gets the outer source's null word, so messages are worded alike in either
    // member order.
    TreeSource source(*early_content, in.null_word());
    return content(*variant, source);
  }
  return {};
}

Status read_adjacent_array(Source& in, const AdjacentShape& shape,
                           FunctionRef<Status(std::size_t, Source&)> content) {
  auto first = in.next_element();
  if (!first) return std::unexpected(std::move(first).error());
  if (!*first) return std::unexpected(Error::invalid_length(0, shape.expected));
  auto index = read_variant_index(in, shape.names, false);
  if (!index) return std::unexpected(std::move(index).error());
  auto second = in.next_element();
  if (!second) return std::unexpected(std::move(second).error());
  if (!*second) return std::unexpected(Error::invalid_length(1, shape.expected));
  return content(*index, in);
}

}  // namespace

AdjacentShape make_adjacent_shape(std::string_view name, std::string_view tag, std::string_view content,
                                  std::vector<std::string_view> names, NullWord null_word) {
  AdjacentShape shape;
  shape.expected = fmt::format("adjacently tagged enum {}", name);
  shape.member_choice = fmt::format("\"{}\" or \"{}\"", tag, content);
  // These are views, as are the names below: the texts they point to must outlive the shape. The
  // two message texts above are owned strings.
  shape.tag = tag;
  shape.content = content;
  shape.names = std::move(names);
  shape.null_word = null_word;
  return shape;
}

Status read_adjacent(Source& in, const AdjacentShape& shape, FunctionRef<Status(std::size_t, Source&)> content) {
  ScopedNullWord word(in, shape.null_word);
  auto peeked = in.peek();
  if (!peeked) return std::unexpected(std::move(peeked).error());
  if (*peeked == Shape::Object) {
    if (auto entered = in.enter_object(); !entered) return entered;
    if (auto body = read_adjacent_object(in, shape, content); !body) {
      in.abandon_object();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    // The callback has already run by now, yet a fault while closing the object still fails the
    // whole read.
    return in.leave_object();
  }
  if (*peeked == Shape::Array) {
    if (auto entered = in.enter_array(); !entered) return entered;
    if (auto body = read_adjacent_array(in, shape, content); !body) {
      in.abandon_array();
      return std::unexpected(in.locate(std::move(body).error()));
    }
    return in.leave_array();
  }
  return std::unexpected(in.invalid_type(shape.expected));
}

}  // namespace florn::json::internal
