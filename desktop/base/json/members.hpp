#pragma once
// Reading a parsed object's members by name, for code that takes what it
// finds and passes over the rest rather than decoding a declared record.

#include <optional>
#include <string_view>

#include "base/json/value.hpp"

namespace florn::json {

// The text of the string member of that name; nothing when it is absent or
// not a string, or `object` is not an object. Valid while the member lives
// unchanged where it is.
inline std::optional<std::string_view> string_member(const Value& object, std::string_view name) {
  const Value* member = object.find(name);
  if (member == nullptr || member->kind() != Value::Kind::String) return std::nullopt;
  return member->as_string();
}

}  // namespace florn::json
