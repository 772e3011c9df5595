#pragma once
// The records of a Tovrek document as read from its JSON text:
// `ZqvDocument` (version, top-level objects, theme axes, variables and every
// other top-level member) and `Variable`. Everything the mapping does not
// type is kept as JSON values by member name.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "infrastructure/zqv/object.hpp"

namespace florn::infrastructure::zqv {

struct Variable {
  std::string type;
  json::Value value;
  // The further members, an object sorted by name.
  json::Value members = json::Value::object({});

  bool operator==(const Variable&) const = default;
};

struct ZqvDocument {
  std::string version;
  std::vector<Object> children;
  std::map<std::string, std::vector<std::string>> themes;
  std::map<std::string, Variable> variables;
  // Every other top-level member, by name.
  std::map<std::string, json::Value> other;
};

// Documents nest arrays and objects at most this deep.
inline constexpr std::size_t kDocumentDepth = 127;

json::Read<Variable> read_variable(json::Source& in);
// The whole text: one object ("struct ZqvDocument"), blanks around it;
// faults carry their line and column.
json::Read<ZqvDocument> read_document(std::string_view text);

}  // namespace florn::infrastructure::zqv
