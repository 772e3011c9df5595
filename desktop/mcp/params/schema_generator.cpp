/*
 * Detects type descriptions that recurse into themselves and turns a finished root description
 * into the published input schema.
 */
#include "mcp/params/schema_generator.hpp"

#include <algorithm>
#include <stdexcept>

#include "base/text/format.hpp"
#include "mcp/params/schema_keywords.hpp"

namespace florn::mcp::params {

void SchemaGenerator::enter(std::string_view id) {
  if (std::find(pending_.begin(), pending_.end(), id) != pending_.end()) {
    // With A and B pending, entering A again throws instead of recursing without end.
    throw std::logic_error(fmt::format("the schema of {} reaches itself", id));
  }
  pending_.emplace_back(id);
}

std::shared_ptr<const json::Value> finish_input_schema(json::Value root) {
  make_schema_object(root);
  root.set("$schema", json::Value::string(std::string(kMetaSchema)));
  prune_schema(root);
  // A record without members has no "properties", so the root gets an empty object here.
  if (root.find("properties") == nullptr) root.set("properties", json::Value::object({}));
  return std::make_shared<const json::Value>(std::move(root));
}

void prune_schema(json::Value& value) {
  if (value.kind() == json::Value::Kind::Array) {
    for (json::Value& element : value.as_array()) prune_schema(element);
    return;
  }
  if (value.kind() != json::Value::Kind::Object) return;
  if (value.find("title") != nullptr) value.remove("title");
  // Only a string is the keyword; a property named "format" holds a schema object and stays.
  if (const json::Value* format = value.find("format"); format != nullptr && format->kind() == json::Value::Kind::String) {
    value.remove("format");
  }
  if (const json::Value* required = value.find("required");
      required != nullptr && required->kind() == json::Value::Kind::Array && required->as_array().empty()) {
    value.remove("required");
  }
  // Runs after the removals, so the member list does not change under the loop.
  for (json::Value::Member& member : value.as_object()) prune_schema(member.value);
}

}  // namespace florn::mcp::params
