/*
 * Walks a schema and a value side by side and adds the schema's defaults to the value in place.
 * Each level applies the first fitting alternative, then the members under "properties", then, for
 * an array, the schema of each element. A member that is present is only descended into, so what
 * the caller gave wins over a default. Schema keywords of an unexpected kind are passed over.
 */
#include "mcp/session/schema_defaults.hpp"

#include "mcp/session/schema_variant_matches.hpp"

namespace florn::mcp::session {
namespace {

using Kind = json::Value::Kind;

json::Value* member_of(json::Value& object, std::string_view name) {
  for (auto& member : object.as_object()) {
    if (member.name == name) return &member.value;
  }
  return nullptr;
}

// A schema may be a bare true or false, so the kind is tested before the lookup.
const json::Value* keyword(const json::Value& schema, std::string_view name) {
  return schema.kind() == Kind::Object ? schema.find(name) : nullptr;
}

void fill_alternative(const json::Value& schema, json::Value& value) {
  const json::Value* alternatives = keyword(schema, "oneOf");
  // "anyOf" counts only when "oneOf" is absent.
  if (alternatives == nullptr) alternatives = keyword(schema, "anyOf");
  if (alternatives == nullptr || alternatives->kind() != Kind::Array) return;
  for (const json::Value& alternative : alternatives->as_array()) {
    if (!schema_variant_matches(alternative, value)) continue;
    defaults(alternative, value);
    // Stopping at the first fit keeps later alternatives from adding their defaults too.
    return;
  }
}

void fill_members(const json::Value& schema, json::Value& value) {
  const json::Value* properties = keyword(schema, "properties");
  if (properties == nullptr || properties->kind() != Kind::Object || value.kind() != Kind::Object) return;
  for (const auto& [name, member_schema] : properties->as_object()) {
    // A member given as null counts as present and is not replaced.
    if (json::Value* member = member_of(value, name)) {
      defaults(member_schema, *member);
      continue;
    }
    const json::Value* fallback = keyword(member_schema, "default");
    if (fallback == nullptr) continue;
    value.set(name, *fallback);
    // The default may have gaps of its own: {"wrap":true} put in for "layout" still gets its "gap"
    // here. The lookup cannot fail, as the member was just set.
    defaults(member_schema, *member_of(value, name));
  }
}

const json::Value& element_schema(const json::Value& schema, std::size_t index) {
  // Static because a reference to it is returned; being null, it holds no keywords and leaves the
  // element unchanged.
  static const json::Value kNone;
  const json::Value* prefix = keyword(schema, "prefixItems");
  if (prefix != nullptr && prefix->kind() == Kind::Array && prefix->as_array().size() > index) {
    return prefix->as_array()[index];
  }
  const json::Value* items = keyword(schema, "items");
  return items != nullptr ? *items : kNone;
}

}  // namespace

void defaults(const json::Value& schema, json::Value& value) {
  // Alternatives go first, so their default wins when "properties" has one for the same name.
  fill_alternative(schema, value);
  fill_members(schema, value);
  if (value.kind() != Kind::Array) return;
  auto& elements = value.as_array();
  for (std::size_t i = 0; i < elements.size(); ++i) defaults(element_schema(schema, i), elements[i]);
}

}  // namespace florn::mcp::session
