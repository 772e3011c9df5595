#include "mcp/session/schema_variant_matches.hpp"

namespace florn::mcp::session {

namespace {

using Kind = json::Value::Kind;

bool constants_match(const json::Value& properties, const json::Value& value) {
  for (const json::Value::Member& property : properties.as_object()) {
    const json::Value* constant = property.value.find("const");
    if (constant == nullptr) continue;
    const json::Value* member = value.find(property.name);
    if (member == nullptr || !(*member == *constant)) return false;
  }
  return true;
}

bool type_fits(const json::Value& type, const json::Value& value) {
  if (type.kind() != Kind::String) return true;
  const std::string& name = type.as_string();
  if (name == "null") return value.kind() == Kind::Null;
  if (name == "boolean") return value.kind() == Kind::Bool;
  if (name == "string") return value.kind() == Kind::String;
  if (name == "array") return value.kind() == Kind::Array;
  if (name == "number" || name == "integer") return value.is_number();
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
  if (type != nullptr) return type_fits(*type, value);
  // An alternative that is itself a union (a nullable tagged union's first
  // alternative) fits what one of its own alternatives fits; taking it for
  // everything would refuse the null that the second alternative admits.
  const json::Value* inner = alternative.find("oneOf");
  if (inner == nullptr) inner = alternative.find("anyOf");
  if (inner == nullptr || inner->kind() != Kind::Array) return true;
  for (const json::Value& nested : inner->as_array()) {
    if (schema_variant_matches(nested, value)) return true;
  }
  return false;
}

}  // namespace florn::mcp::session
