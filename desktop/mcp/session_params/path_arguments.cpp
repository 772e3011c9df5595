/*
 * Describes how path and corner-radius arguments are decoded, and which schema the radius types
 * publish. Records hand out a spec that ties JSON names to C++ members, while variants pass the
 * source to a union reader that settles which alternative fits. Decoding a contour nests through
 * both: its spec reads the start point and the segment list, and each segment's union leads to one
 * of three records ending in a point. Specs and union readers are function-local statics, built on
 * first use and shared afterwards.
 */
#include "mcp/session_params/path_arguments.hpp"

namespace florn::mcp::session_params {

const RecordSpec<CreatePathSubpathsItemStart>& CreatePathSubpathsItemStart::spec() {
  // The order of the entries is also the order of the array form, so [3, 4] gives x 3 and y 4.
  // Swapping them would swap the coordinates of callers that send arrays.
  static const RecordSpec<CreatePathSubpathsItemStart> spec{
      "CreatePathSubpathsItemStart", "florn::mcp::session_params::CreatePathSubpathsItemStart", {
          params::required("x", &CreatePathSubpathsItemStart::x).exclusive_range(-1000000, 1000000),
          params::required("y", &CreatePathSubpathsItemStart::y).exclusive_range(-1000000, 1000000),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreatePathSubpathsItemSegmentsItemV0>& CreatePathSubpathsItemSegmentsItemV0::spec() {
  using V = CreatePathSubpathsItemSegmentsItemV0;
  // A "control" member is unknown to this record, so a line that carries one is refused instead of
  // losing it.
  static const RecordSpec<V> spec{
      "CreatePathSubpathsItemSegmentsItemV0", "florn::mcp::session_params::CreatePathSubpathsItemSegmentsItemV0", {
          params::required("type", &V::type, params::tag("line")),
          params::required("to", &V::to),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreatePathSubpathsItemSegmentsItemV1>& CreatePathSubpathsItemSegmentsItemV1::spec() {
  using V = CreatePathSubpathsItemSegmentsItemV1;
  static const RecordSpec<V> spec{
      "CreatePathSubpathsItemSegmentsItemV1", "florn::mcp::session_params::CreatePathSubpathsItemSegmentsItemV1", {
          params::required("type", &V::type, params::tag("quadratic")),
          params::required("control", &V::control),
          params::required("to", &V::to),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreatePathSubpathsItemSegmentsItemV2>& CreatePathSubpathsItemSegmentsItemV2::spec() {
  using V = CreatePathSubpathsItemSegmentsItemV2;
  // In array form ["cubic", [0, 0], [1, 1], [2, 0]] fills control1, control2 and then to.
  static const RecordSpec<V> spec{
      "CreatePathSubpathsItemSegmentsItemV2", "florn::mcp::session_params::CreatePathSubpathsItemSegmentsItemV2", {
          params::required("type", &V::type, params::tag("cubic")),
          params::required("control1", &V::control1),
          params::required("control2", &V::control2),
          params::required("to", &V::to),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<CreatePathSubpathsItemSegmentsItem> CreatePathSubpathsItemSegmentsItem::read_json(json::Source& in) {
  static const auto reader =
      params::untagged_union<CreatePathSubpathsItemSegmentsItem>("CreatePathSubpathsItemSegmentsItem");
  return reader(in);
}

const RecordSpec<CreatePathSubpathsItem>& CreatePathSubpathsItem::spec() {
  // The limits on segments describe the list for the schema; decoding itself accepts an empty one.
  static const RecordSpec<CreatePathSubpathsItem> spec{
      "CreatePathSubpathsItem", "florn::mcp::session_params::CreatePathSubpathsItem", {
          params::required("start", &CreatePathSubpathsItem::start),
          params::required("closed", &CreatePathSubpathsItem::closed),
          params::required("segments", &CreatePathSubpathsItem::segments).min_items(1).max_items(1024),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<CreatePathFill> CreatePathFill::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreatePathFill>("CreatePathFill");
  return reader(in);
}

json::Value ApplyEditsEditsItemV16RadiusV1::json_schema(params::SchemaGenerator&) {
  return params::tuple_form({length_form(), length_form(), length_form(), length_form()});
}

json::Value ApplyEditsEditsItemV16Radius::json_schema(params::SchemaGenerator& generator) {
  // The two forms stand in the order of the variant's alternatives, one number first.
  return params::union_form({length_form(), generator.subschema_for<ApplyEditsEditsItemV16RadiusV1>()});
}

json::Read<ApplyEditsEditsItemV16RadiusV1> ApplyEditsEditsItemV16RadiusV1::read_json(json::Source& in) {
  auto corners = params::read_f64_quad(in);
  // The quad reader's own error is passed on, moved out of the result instead of copied.
  if (!corners) return std::unexpected(std::move(corners).error());
  return ApplyEditsEditsItemV16RadiusV1{*corners};
}

json::Read<ApplyEditsEditsItemV16Radius> ApplyEditsEditsItemV16Radius::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<ApplyEditsEditsItemV16Radius>("ApplyEditsEditsItemV16Radius");
  return reader(in);
}

}  // namespace florn::mcp::session_params
