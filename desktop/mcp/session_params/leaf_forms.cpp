/*
 * Builds the JSON Schema fragments that tool arguments share. Each builder takes a base form for
 * its JSON type, adds limits, a default or a description to it, and returns it by value, so no
 * state is shared and a caller may extend its own copy. The limits are only published here;
 * nothing in these builders checks an argument against them.
 */
#include "mcp/session_params/leaf_forms.hpp"

#include "mcp/params/schema_forms.hpp"
#include "mcp/params/schema_keywords.hpp"

namespace florn::mcp::session_params {

json::Value root_id_form() {
  json::Value form = params::string_form();
  params::set_description(form, "Opaque id from list_project_roots. Never a filesystem path.");
  form.set("maxLength", json::Value::unsigned_integer(10));
  form.set("pattern", json::Value::string(std::string(params::kRootIdPattern)));
  return form;
}

json::Value relative_path_form(std::string_view description) {
  json::Value form = params::string_form();
  // An empty description leaves the keyword out altogether instead of publishing a blank one.
  if (!description.empty()) params::set_description(form, description);
  form.set("minLength", json::Value::unsigned_integer(1));
  form.set("maxLength", json::Value::unsigned_integer(4096));
  return form;
}

json::Value discard_form() {
  json::Value form = params::boolean_form();
  form.set("default", json::Value::boolean(false));
  params::set_description(form, "True to replace the open document even though it has unsaved changes.");
  return form;
}

json::Value image_name_form() {
  json::Value form = params::string_form();
  form.set("default", json::Value::string("Image"));
  form.set("maxLength", json::Value::unsigned_integer(256));
  return form;
}

json::Value coordinate_form() {
  json::Value form = params::number_form();
  form.set("minimum", params::schema_number(-1000000));
  form.set("maximum", params::schema_number(1000000));
  return form;
}

// Differs from coordinate_form only at the ends: 999999.5 fits both, while 1000000 itself fits
// coordinate_form but not this one.
json::Value open_coordinate_form() {
  json::Value form = params::number_form();
  form.set("exclusiveMinimum", params::schema_number(-1000000));
  form.set("exclusiveMaximum", params::schema_number(1000000));
  return form;
}

json::Value stroke_width_form() {
  json::Value form = params::number_form();
  form.set("minimum", params::schema_number(0));
  form.set("maximum", params::schema_number(1000000));
  return form;
}

json::Value optional_name_form() {
  json::Value form = params::string_form();
  form.set("default", json::Value::string(""));
  form.set("maxLength", json::Value::unsigned_integer(256));
  return form;
}

// Unlike the other two name forms, this one sets a minimum length and no default.
json::Value icon_name_form() {
  json::Value form = params::string_form();
  form.set("minLength", json::Value::unsigned_integer(1));
  form.set("maxLength", json::Value::unsigned_integer(256));
  return form;
}

json::Value child_index_form() {
  json::Value form = params::integer_form();
  form.set("default", json::Value::unsigned_integer(0));
  form.set("minimum", json::Value::unsigned_integer(0));
  // Up to this limit a reader that holds JSON numbers as doubles still keeps each whole number
  // exact.
  form.set("maximum", json::Value::unsigned_integer(params::kMaxSafeInteger));
  return form;
}

}  // namespace florn::mcp::session_params
