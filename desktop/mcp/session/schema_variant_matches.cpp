/*
 * Tests loosely whether a value fits one alternative of a schema. When the alternative has a
 * "properties" object, only its constants decide; otherwise only its "type" does. The two tests
 * are never combined, so a fit here does not mean that the value is valid.
 */
#include "mcp/session/schema_variant_matches.hpp"

namespace florn::mcp::session {

namespace {

using Kind = json::Value::Kind;

bool constants_match(const json::Value& properties, const json::Value& value) {
  for (const json::Value::Member& property : properties.as_object()) {
    const json::Value* constant = property.value.find("const");
    // A property without a constant is skipped, so its absence from the value does not rule the
    // alternative out.
    if (constant == nullptr) continue;
    const json::Value* member = value.find(property.name);
    // An absent member fails just as a different one does: {} does not fit a constant "solid".
    if (member == nullptr || !(*member == *constant)) return false;
  }
  return true;
}

bool type_fits(const json::Value& type, const json::Value& value) {
  // A list of types is not a string and therefore fits everything.
  if (type.kind() != Kind::String) return true;
  const std::string_view name = type.as_string();
  if (name == "null") return value.kind() == Kind::Null;
  if (name == "boolean") return value.kind() == Kind::Bool;
  if (name == "string") return value.kind() == Kind::String;
  if (name == "array") return value.kind() == Kind::Array;
  if (name == "number" || name == "integer") return value.is_number();
  // "object" ends here with the unknown words, so {"type":"object"} fits even [].
  return true;
}

}  // namespace

bool schema_variant_matches(const json::Value& alternative, const json::Value& value) {
  if (alternative.kind() != Kind::Object || alternative.as_object().empty()) return true;
  if (const json::Value* properties = alternative.find("properties");
      properties != nullptr && properties->kind() == Kind::Object) {
    return value.kind() == Kind::Object && constants_match(*properties, value);
  }
  const json::Value* type = alternative.find("type");
  return type == nullptr || type_fits(*type, value);
}

}  // namespace florn::mcp::session
