/*
 * Reads create_icon's parent and stroke width as untagged unions and builds the schema form of the
 * width and the record spec of the colour. Each reader or spec is a function-local static, built
 * on its first call and shared by later ones.
 */
#include "mcp/assets/icon_arguments.hpp"

namespace florn::mcp::assets {

json::Read<CreateIconParent> CreateIconParent::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreateIconParent>("CreateIconParent");
  return reader(in);
}

json::Value CreateIconStrokeWidth::json_schema(params::SchemaGenerator&) {
  json::Value width = params::number_form();
  width.set("exclusiveMinimum", json::Value::unsigned_integer(0));
  width.set("exclusiveMaximum", json::Value::unsigned_integer(1000000));
  json::Value form = params::nullable_form(std::move(width));
  // Set on the outer form, because null is valid for the nullable union but not for the number
  // inside it.
  form.set("default", json::Value::null());
  return form;
}

json::Read<CreateIconStrokeWidth> CreateIconStrokeWidth::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreateIconStrokeWidth>("CreateIconStrokeWidth");
  return reader(in);
}

const params::RecordSpec<CreateIconColor>& CreateIconColor::spec() {
  // The default of 1 belongs to the declaration; the member stays optional, so an absent alpha can
  // be told from an explicit 1.
  static const params::RecordSpec<CreateIconColor> spec{"CreateIconColor", "florn::mcp::assets::CreateIconColor", {
      params::required("red", &CreateIconColor::red).range(0, 1),
      params::required("green", &CreateIconColor::green).range(0, 1),
      params::required("blue", &CreateIconColor::blue).range(0, 1),
      params::optional("alpha", &CreateIconColor::alpha).range(0, 1).default_value(json::Value::unsigned_integer(1)),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::assets
