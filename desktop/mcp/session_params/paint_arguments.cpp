#include "mcp/session_params/paint_arguments.hpp"

namespace florn::mcp::session_params {

std::string type_id(std::string_view module, std::string_view name) {
  std::string id(module);
  id += "::";
  id += name;
  return id;
}

namespace {
json::Value bounded_number_form(std::uint64_t most) {
  json::Value form = params::number_form();
  form.set("minimum", json::Value::unsigned_integer(0));
  form.set("maximum", json::Value::unsigned_integer(most));
  return form;
}
}  // namespace

json::Value unit_form() { return bounded_number_form(1); }
json::Value length_form() { return bounded_number_form(1000000); }

const json::Names<GradientType>& gradient_type_names() {
  static const json::Names<GradientType> names{
      {"linear", GradientType::Linear}, {"radial", GradientType::Radial}, {"angular", GradientType::Angular}};
  return names;
}

const json::Names<ImageFit>& image_fit_names() {
  static const json::Names<ImageFit> names{
      {"stretch", ImageFit::Stretch}, {"fill", ImageFit::Fill}, {"fit", ImageFit::Fit}};
  return names;
}

json::Read<CreateStyleValueV2EffectsItem> CreateStyleValueV2EffectsItem::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreateStyleValueV2EffectsItem>("CreateStyleValueV2EffectsItem");
  return reader(in);
}

const RecordSpec<ExportPngBackgroundV0>& ExportPngBackgroundV0::spec() {
  static const RecordSpec<ExportPngBackgroundV0> spec{
      "ExportPngBackgroundV0", "florn::mcp::session_params::ExportPngBackgroundV0", {
          params::required("type", &ExportPngBackgroundV0::type, params::tag("transparent")),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ExportPngBackgroundV1Color>& ExportPngBackgroundV1Color::spec() {
  static const RecordSpec<ExportPngBackgroundV1Color> spec{
      "ExportPngBackgroundV1Color", "florn::mcp::session_params::ExportPngBackgroundV1Color", {
          params::required("red", &ExportPngBackgroundV1Color::red).range(0, 1),
          params::required("green", &ExportPngBackgroundV1Color::green).range(0, 1),
          params::required("blue", &ExportPngBackgroundV1Color::blue).range(0, 1),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ExportPngBackgroundV1>& ExportPngBackgroundV1::spec() {
  static const RecordSpec<ExportPngBackgroundV1> spec{
      "ExportPngBackgroundV1", "florn::mcp::session_params::ExportPngBackgroundV1", {
          params::required("type", &ExportPngBackgroundV1::type, params::tag("solid")),
          params::required("color", &ExportPngBackgroundV1::color),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<ExportPngBackground> ExportPngBackground::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<ExportPngBackground>("ExportPngBackground");
  return reader(in);
}

json::Read<ExportNodeBackground> ExportNodeBackground::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<ExportNodeBackground>("ExportNodeBackground");
  return reader(in);
}

}  // namespace florn::mcp::session_params
