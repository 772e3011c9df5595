/*
 * Builds JSON Schema fragments as JSON objects, each function returning a new value that the
 * caller owns. Containers take their parts by value and move them in, so larger forms are composed
 * from smaller ones without sharing state. Two functions build a general form first and then
 * rewrite it in place: a one-value enumeration into a constant, and a tagged union from "anyOf" to
 * "oneOf".
 */
#include "mcp/params/schema_forms.hpp"

#include <cmath>
#include <stdexcept>

#include "mcp/lib/schema_rewrites.hpp"

namespace florn::mcp::params {

namespace {

json::Value typed(std::string_view type) {
  return json::Value::object({{"type", json::Value::string(std::string(type))}});
}

}  // namespace

json::Value schema_number(double value) {
  const double limit = static_cast<double>(kMaxSafeInteger);
  // 2.5 fails the trunc test, 2^53 exceeds the limit by one, NaN differs from itself, and infinity
  // exceeds the limit; all stay floating. The cast below therefore only sees whole values that
  // fit, such as -16.0, which becomes -16.
  if (std::trunc(value) != value || std::fabs(value) > limit) return json::Value::floating(value);
  return json::Value::integer(static_cast<std::int64_t>(value));
}

json::Value number_form() { return typed("number"); }
json::Value integer_form() { return typed("integer"); }
json::Value boolean_form() { return typed("boolean"); }
json::Value string_form() { return typed("string"); }
json::Value null_form() { return typed("null"); }

json::Value unsigned_form() {
  return json::Value::object({{"minimum", json::Value::unsigned_integer(0)}, {"type", json::Value::string("integer")}});
}

json::Value handle_form() {
  return json::Value::object(
      {{"pattern", json::Value::string(std::string(kHandlePattern))}, {"type", json::Value::string("string")}});
}

json::Value string_enum_form(std::span<const std::string_view> values) {
  // An empty "enum" would accept no value at all, so this is treated as a programming error.
  if (values.empty()) throw std::logic_error("an enumeration needs at least one value");
  json::Value::Array names;
  names.reserve(values.size());
  for (std::string_view value : values) names.push_back(json::Value::string(std::string(value)));
  json::Value form = json::Value::object({{"enum", json::Value::array(std::move(names))}, {"type", json::Value::string("string")}});
  if (values.size() == 1) enum_to_const(form);
  return form;
}

json::Value list_form(json::Value element) {
  return json::Value::object({{"items", std::move(element)}, {"type", json::Value::string("array")}});
}

json::Value tuple_form(json::Value::Array elements) {
  // Read before `elements` is moved away below. Equal bounds fix the length, so three elements
  // give "minItems" and "maxItems" of 3, and "items": false admits nothing past the prefix.
  const std::uint64_t count = elements.size();
  return json::Value::object({
      {"items", json::Value::boolean(false)},
      {"maxItems", json::Value::unsigned_integer(count)},
      {"minItems", json::Value::unsigned_integer(count)},
      {"prefixItems", json::Value::array(std::move(elements))},
      {"type", json::Value::string("array")},
  });
}

json::Value union_form(json::Value::Array alternatives) {
  return json::Value::object({{"anyOf", json::Value::array(std::move(alternatives))}});
}

json::Value tagged_union_form(json::Value::Array alternatives) {
  json::Value form = union_form(std::move(alternatives));
  any_of_to_one_of(form);
  return form;
}

json::Value nullable_form(json::Value form) {
  json::Value::Array alternatives;
  // push_back lets the form be moved in; an initializer list would copy it.
  alternatives.push_back(std::move(form));
  alternatives.push_back(null_form());
  return union_form(std::move(alternatives));
}

json::Value record_form(std::vector<RecordMemberForm> members) {
  json::Value form =
      json::Value::object({{"additionalProperties", json::Value::boolean(false)}, {"type", json::Value::string("object")}});
  // A record without members gets neither "properties" nor "required", yet still refuses
  // additional members.
  if (members.empty()) return form;
  json::Value::Object properties;
  properties.reserve(members.size());
  json::Value::Array required;
  for (RecordMemberForm& member : members) {
    // The name has to be copied here before the next line moves it out of `member`.
    if (member.required) required.push_back(json::Value::string(member.name));
    properties.push_back({std::move(member.name), std::move(member.form)});
  }
  form.set("properties", json::Value::object(std::move(properties)));
  if (!required.empty()) form.set("required", json::Value::array(std::move(required)));
  return form;
}

}  // namespace florn::mcp::params
