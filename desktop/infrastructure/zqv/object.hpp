#pragma once
// `Object`: one node of an outside tool's drawing tree, as its importer
// reads it: an "id", a "type", child objects and every further member kept
// by name with its value unchanged. Read from a parsed value, or from JSON
// text while the importer walks the document (faults then carry their line
// and column, and "id", "type" or "children" given twice is refused).

#include <string>
#include <vector>

#include "base/json/source.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/value.hpp"

namespace florn::infrastructure::zqv {

struct Object {
  std::string id;
  std::string type;
  std::vector<Object> children;  // in their order; empty when absent
  // The further members, an object sorted by name (never "id", "type" or
  // "children").
  json::Value members = json::Value::object({});
  // Set on the object an instance expansion produces; never read from or
  // written to JSON. Id-path lookups do not search below such an object.
  bool expanded = false;

  bool operator==(const Object&) const = default;
};

// One object ("struct Object"); a missing "id" is reported before a missing
// "type". The first fault ends the whole tree.
json::Read<Object> read_object(json::Source& in);
// A "children" value: an array of objects ("a sequence").
json::Read<std::vector<Object>> read_objects(json::Source& in);

json::Read<Object> object_from_value(const json::Value& value);
json::Read<std::vector<Object>> objects_from_value(const json::Value& value);
// The "children" value the text reader stands before; the reader is left
// just after it.
json::Read<std::vector<Object>> objects_from_text(json::TextReader& reader);

}  // namespace florn::infrastructure::zqv
