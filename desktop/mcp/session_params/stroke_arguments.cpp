#include "mcp/session_params/stroke_arguments.hpp"

namespace florn::mcp::session_params {

const json::Names<StrokeAlignment>& stroke_alignment_names() {
  static const json::Names<StrokeAlignment> names{
      {"inside", StrokeAlignment::Inside}, {"center", StrokeAlignment::Center}, {"outside", StrokeAlignment::Outside}};
  return names;
}

const json::Names<StrokeCap>& stroke_cap_names() {
  static const json::Names<StrokeCap> names{
      {"butt", StrokeCap::Butt}, {"round", StrokeCap::Round}, {"square", StrokeCap::Square}};
  return names;
}

const json::Names<StrokeJoin>& stroke_join_names() {
  static const json::Names<StrokeJoin> names{
      {"miter", StrokeJoin::Miter}, {"round", StrokeJoin::Round}, {"bevel", StrokeJoin::Bevel}};
  return names;
}

const RecordSpec<CreatePathStrokeV0>& CreatePathStrokeV0::spec() {
  static const RecordSpec<CreatePathStrokeV0> spec{
      "CreatePathStrokeV0", "florn::mcp::session_params::CreatePathStrokeV0", {
          params::required("color", &CreatePathStrokeV0::color),
          params::required("width", &CreatePathStrokeV0::width).exclusive_range(0, 1000000),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<CreatePathStroke> CreatePathStroke::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreatePathStroke>("CreatePathStroke");
  return reader(in);
}

}  // namespace florn::mcp::session_params
