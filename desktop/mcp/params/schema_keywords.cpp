/*
 * Edits a member's form in place so that a type's description can add bounds, patterns and
 * explanatory text to it. The keyword setter first looks at the declared type and leaves the form
 * alone where the keyword does not apply, while the description setter first turns a boolean
 * schema into an object, which can hold members.
 */
#include "mcp/params/schema_keywords.hpp"

#include <stdexcept>
#include <string>

namespace florn::mcp::params {

bool schema_has_type(const json::Value& schema, std::string_view type) {
  const json::Value* declared = schema.find("type");
  if (declared == nullptr) return false;
  if (declared->kind() == json::Value::Kind::String) return declared->as_string() == type;
  if (declared->kind() != json::Value::Kind::Array) return false;
  // In a list such as ["integer","null"] one matching entry is enough; entries that are not
  // strings are passed over.
  for (const json::Value& entry : declared->as_array()) {
    if (entry.kind() == json::Value::Kind::String && entry.as_string() == type) return true;
  }
  return false;
}

void add_keyword_for_type(json::Value& schema, std::string_view type, std::string_view keyword,
                          json::Value value) {
  const bool applies = schema_has_type(schema, type) || (type == "number" && schema_has_type(schema, "integer"));
  if (!applies) return;
  schema.set(std::string(keyword), std::move(value));
}

void make_schema_object(json::Value& schema) {
  switch (schema.kind()) {
    case json::Value::Kind::Object:
      return;
    case json::Value::Kind::Bool: {
      // Read before the assignment below replaces the boolean.
      const bool accepts = schema.as_bool();
      schema = json::Value::object({});
      if (!accepts) schema.set("not", json::Value::object({}));
      return;
    }
    case json::Value::Kind::Null:
    case json::Value::Kind::Unsigned:
    case json::Value::Kind::Negative:
    case json::Value::Kind::Double:
    case json::Value::Kind::String:
    case json::Value::Kind::Array:
      throw std::logic_error("a schema is an object or a boolean");
  }
  std::unreachable();
}

void set_description(json::Value& schema, std::string_view text) {
  make_schema_object(schema);
  schema.set("description", json::Value::string(std::string(text)));
}

}  // namespace florn::mcp::params
