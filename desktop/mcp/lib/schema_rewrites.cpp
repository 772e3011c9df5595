/*
 * Rewrites a JSON schema object in place by taking a value out from under one key and storing it,
 * or its first element, under another. Both rewrites pass the same object check first and return
 * early when their source key is absent.
 */
#include "mcp/lib/schema_rewrites.hpp"

#include <stdexcept>

namespace florn::mcp {

namespace {

void require_object(const json::Value& schema, const char* rewrite) {
  if (schema.kind() != json::Value::Kind::Object) {
    throw std::logic_error(std::string(rewrite) + " needs an object schema");
  }
}

}  // namespace

void any_of_to_one_of(json::Value& schema) {
  require_object(schema, "any_of_to_one_of");
  if (schema.find("anyOf") == nullptr) return;
  schema.set("oneOf", schema.remove("anyOf"));
}

void enum_to_const(json::Value& schema) {
  require_object(schema, "enum_to_const");
  if (schema.find("enum") == nullptr) return;
  json::Value values = schema.remove("enum");
  // The key has already been removed here, so returning drops a value that is no array.
  if (values.kind() != json::Value::Kind::Array) return;
  if (values.as_array().empty()) throw std::logic_error("enum_to_const needs a non-empty enumeration");
  schema.set("const", std::move(values.as_array().front()));
}

}  // namespace florn::mcp
