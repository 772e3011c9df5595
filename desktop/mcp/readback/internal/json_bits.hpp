#pragma once
// The small value makers every read-back writer uses: texts, numbers of
// single precision (null when not finite), flags and decimal texts, and
// objects and arrays built from a braced list without copying its values.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.hpp"
#include "base/text/format.hpp"

namespace florn::mcp::readback::internal {

inline json::Value text(std::string_view value) { return json::Value::string(std::string(value)); }
inline json::Value number(float value) { return json::Value::from_f32(value); }
inline json::Value flag(bool value) { return json::Value::boolean(value); }
// Counts and revisions that may exceed what a client's numbers hold.
inline json::Value decimal(std::uint64_t value) { return text(fmt::format("{}", value)); }
inline json::Value optional_text(const std::optional<std::string>& value) {
  return value ? text(*value) : json::Value::null();
}

// One member of a braced list. A braced list's elements are const, so a
// plain `Member` list copies every value (a whole tree for a nested one);
// the value here is mutable and moves out instead.
struct Field {
  std::string_view name;
  mutable json::Value value;
};
struct Element {
  Element(json::Value v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor): braced lists
  mutable json::Value value;
};

// `json::Value::object` of the fields, each value moved in; give them in
// name order and nothing needs sorting.
inline json::Value object_of(std::initializer_list<Field> fields) {
  json::Value::Object members;
  members.reserve(fields.size());
  for (const Field& field : fields) members.push_back({std::string(field.name), std::move(field.value)});
  return json::Value::object(std::move(members));
}
inline json::Value array_of(std::initializer_list<Element> elements) {
  json::Value::Array values;
  values.reserve(elements.size());
  for (const Element& element : elements) values.push_back(std::move(element.value));
  return json::Value::array(std::move(values));
}

}  // namespace florn::mcp::readback::internal
