#pragma once
// What the nested tool arguments share beyond florn::json: the entry that
// decodes one member's value with the tool arguments' wording
// (`decode_argument`), the null alternative of a union (`Null`), the
// one-name tags of union alternatives (`Tag`, `tag`), number pairs and
// quadruples, and `untagged_union`, which builds a union's reader from the
// alternatives of the std::variant it derives from.

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/json/decode.hpp"
#include "base/json/untagged_union.hpp"
#include "base/json/value_names.hpp"
#include "mcp/params/record_spec.hpp"

namespace florn::mcp::params {

// Decodes one member's value (a value tree, or buffered content) as a tool
// argument: null is "null" and floats take the arguments' layout.
template <json::Reader R>
json::Read<json::ReadValue<R>> decode_argument(const json::Value& value, const R& reader) {
  return json::decode(value, reader, json::NullWord::Arguments);
}

template <json::Reader R>
json::Read<json::ReadValue<R>> decode_argument(const json::Buffered& content, const R& reader) {
  return json::decode(content, reader, json::NullWord::Arguments);
}

// The null alternative of a union: null only; anything else is refused
// expecting "unit".
struct Null {
  static json::Read<Null> read_json(json::Source& in);
  json::Value to_json() const { return json::Value::null(); }
  bool operator==(const Null&) const = default;
};

template <>
struct SchemaTraits<Null> {
  static json::Value form(SchemaGenerator&) { return null_form(); }
};

// The tag of a union alternative: a member whose only value is one name.
// It carries no data.
struct Tag {
  bool operator==(const Tag&) const = default;
};

// The reader of a tag named `name` (a literal): the name as a string, or
// as a one-member object whose value is null. Numbers are never tags.
inline json::Names<Tag> tag(std::string_view name) { return json::Names<Tag>{{name, Tag{}}}; }

// A whole number that a double holds exactly: any JSON number that, taken
// as a double, is finite, integral and at most 2^53 - 1 in magnitude (so
// 2.0 reads 2 and -1 reads -1: the lower bound is the schema's). Another
// number is refused with "expected a safe integer", a non-number expecting
// "f64".
json::Read<std::int64_t> read_safe_integer(json::Source& in);

// [x, y] as two doubles ("a tuple of size 2").
json::Read<std::array<double, 2>> read_f64_pair(json::Source& in);
// Four doubles ("a tuple of size 4"): too few elements give "invalid length
// k, expected a tuple of size 4"; too many the input's leftover refusal.
json::Read<std::array<double, 4>> read_f64_quad(json::Source& in);

// The reader of the untagged union U, a class deriving from std::variant
// that names that base `Base`: the variant's alternatives are tried in
// order, each read by its type's reader (reader_for), and when none fits
// the refusal names U by `name`.
template <typename U>
json::UntaggedUnion<U> untagged_union(std::string_view name) {
  return [name]<typename... A>(std::type_identity<std::variant<A...>>) {
    return json::UntaggedUnion<U>(name, {json::alternative<U>(reader_for<A>())...});
  }(std::type_identity<typename U::Base>{});
}

}  // namespace florn::mcp::params
