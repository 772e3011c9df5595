/*
 * Declares the members, defaults and limits of the parametric shapes and the scaling origin, and
 * reads the unions made of them. Each spec and reader is a function-local static, built on the
 * first call and shared by later ones. A shape given to set_shape passes through two unions:
 * SetShapeShape tries CreateShapeShape, which tries its four records, and then null. The origin
 * and the factors read themselves from the source and hand a failed read's error on unchanged.
 */
#include "mcp/nodes/shape_arguments.hpp"

namespace florn::mcp::nodes {

const RecordSpec<CreateShapeShapeV0>& CreateShapeShapeV0::spec() {
  // The ends differ on purpose in the limits: a sweep of 0 is outside and 360 inside, while a
  // ratio of 0 is inside and 1 outside. All three numbers are optional, so the kind alone makes an
  // ellipse.
  static const RecordSpec<CreateShapeShapeV0> spec{"CreateShapeShapeV0", "florn::mcp::nodes::CreateShapeShapeV0", {
      params::required("kind", &CreateShapeShapeV0::kind, params::tag("ellipse")),
      params::optional("start", &CreateShapeShapeV0::start).default_value(json::Value::unsigned_integer(0)),
      params::optional("sweep", &CreateShapeShapeV0::sweep)
          .default_value(json::Value::unsigned_integer(360))
          .bound("exclusiveMinimum", json::Value::unsigned_integer(0))
          .maximum(json::Value::unsigned_integer(360)),
      params::optional("ratio", &CreateShapeShapeV0::ratio)
          .default_value(json::Value::unsigned_integer(0))
          .minimum(json::Value::unsigned_integer(0))
          .bound("exclusiveMaximum", json::Value::unsigned_integer(1)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateShapeShapeV1>& CreateShapeShapeV1::spec() {
  static const RecordSpec<CreateShapeShapeV1> spec{"CreateShapeShapeV1", "florn::mcp::nodes::CreateShapeShapeV1", {
      params::required("kind", &CreateShapeShapeV1::kind, params::tag("polygon")),
      params::optional("sides", &CreateShapeShapeV1::sides).default_value(json::Value::unsigned_integer(3)).range(3, 60),
      params::optional("radius", &CreateShapeShapeV1::radius)
          .default_value(json::Value::unsigned_integer(0))
          .minimum(json::Value::unsigned_integer(0)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateShapeShapeV2>& CreateShapeShapeV2::spec() {
  // Unlike the ellipse's ratio, this one excludes both ends, so 0 is outside the limits here.
  static const RecordSpec<CreateShapeShapeV2> spec{"CreateShapeShapeV2", "florn::mcp::nodes::CreateShapeShapeV2", {
      params::required("kind", &CreateShapeShapeV2::kind, params::tag("star")),
      params::optional("points", &CreateShapeShapeV2::points).default_value(json::Value::unsigned_integer(5)).range(3, 60),
      params::optional("ratio", &CreateShapeShapeV2::ratio)
          .default_value(json::Value::floating(0.382))
          .exclusive_range(0, 1),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateShapeShapeV3>& CreateShapeShapeV3::spec() {
  static const RecordSpec<CreateShapeShapeV3> spec{"CreateShapeShapeV3", "florn::mcp::nodes::CreateShapeShapeV3", {
      params::required("kind", &CreateShapeShapeV3::kind, params::tag("line")),
  }, params::kArgumentRecord};
  return spec;
}

json::Read<CreateShapeShape> CreateShapeShape::read_json(json::Source& in) {
  // The required kind keeps the alternatives apart: {"kind": "star"} is refused by the ellipse and
  // polygon records, whose tags differ, and is taken by the third. A new alternative needs a tag
  // of its own, or the earlier one wins.
  static const auto reader = params::untagged_union<CreateShapeShape>("CreateShapeShape");
  return reader(in);
}

json::Read<SetShapeShape> SetShapeShape::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<SetShapeShape>("SetShapeShape");
  return reader(in);
}

json::Read<ScaleNodesOriginV0> ScaleNodesOriginV0::read_json(json::Source& in) {
  // The tag takes "centre" or {"centre": null}. Both give the same empty value, which to_json
  // writes back as the plain string.
  static const auto centre = params::tag("centre");
  auto read = centre(in);
  if (!read) return std::unexpected(std::move(read).error());
  return ScaleNodesOriginV0{};
}

const RecordSpec<ScaleNodesOriginV1>& ScaleNodesOriginV1::spec() {
  static const RecordSpec<ScaleNodesOriginV1> spec{"ScaleNodesOriginV1", "florn::mcp::nodes::ScaleNodesOriginV1", {
      params::required("x", &ScaleNodesOriginV1::x),
      params::required("y", &ScaleNodesOriginV1::y),
  }, params::kArgumentRecord};
  return spec;
}

json::Read<ScaleNodesOrigin> ScaleNodesOrigin::read_json(json::Source& in) {
  // A point such as {"x": 1, "y": 2} fails the name's reader, which wants a map with a single key,
  // and so reaches the record.
  static const auto reader = params::untagged_union<ScaleNodesOrigin>("ScaleNodesOrigin");
  return reader(in);
}

json::Read<ScaleNodesFactors> ScaleNodesFactors::read_json(json::Source& in) {
  auto pair = params::read_f64_pair(in);
  if (!pair) return std::unexpected(std::move(pair).error());
  return ScaleNodesFactors{*pair};
}

}  // namespace florn::mcp::nodes
