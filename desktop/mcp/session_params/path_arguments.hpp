#pragma once
// create_path's contours (a start point, a closed flag and segments, each a
// line, quadratic or cubic told apart by its "type"), its optional fill
// colour, and the corner radius that set_node_corner_radius and the
// batch's setNodeCornerRadius share: one number or four.

#include <array>
#include <variant>
#include <vector>

#include "mcp/session_params/paint_arguments.hpp"

namespace florn::mcp::session_params {

// A point: [x, y] or {"x", "y"}.
struct CreatePathSubpathsItemStart {
  double x = 0;
  double y = 0;
  static const RecordSpec<CreatePathSubpathsItemStart>& spec();
  bool operator==(const CreatePathSubpathsItemStart&) const = default;
};

struct CreatePathSubpathsItemSegmentsItemV0 {
  Tag type;
  CreatePathSubpathsItemStart to;
  static const RecordSpec<CreatePathSubpathsItemSegmentsItemV0>& spec();
  bool operator==(const CreatePathSubpathsItemSegmentsItemV0&) const = default;
};

struct CreatePathSubpathsItemSegmentsItemV1 {
  Tag type;
  CreatePathSubpathsItemStart control;
  CreatePathSubpathsItemStart to;
  static const RecordSpec<CreatePathSubpathsItemSegmentsItemV1>& spec();
  bool operator==(const CreatePathSubpathsItemSegmentsItemV1&) const = default;
};

struct CreatePathSubpathsItemSegmentsItemV2 {
  Tag type;
  CreatePathSubpathsItemStart control1;
  CreatePathSubpathsItemStart control2;
  CreatePathSubpathsItemStart to;
  static const RecordSpec<CreatePathSubpathsItemSegmentsItemV2>& spec();
  bool operator==(const CreatePathSubpathsItemSegmentsItemV2&) const = default;
};

// A segment: "line", "quadratic" or "cubic".
struct CreatePathSubpathsItemSegmentsItem
    : std::variant<CreatePathSubpathsItemSegmentsItemV0, CreatePathSubpathsItemSegmentsItemV1,
                   CreatePathSubpathsItemSegmentsItemV2> {
  using Base = std::variant<CreatePathSubpathsItemSegmentsItemV0, CreatePathSubpathsItemSegmentsItemV1,
                            CreatePathSubpathsItemSegmentsItemV2>;
  using Base::Base;
  static json::Read<CreatePathSubpathsItemSegmentsItem> read_json(json::Source& in);
};

// One contour: [start, closed, segments].
struct CreatePathSubpathsItem {
  CreatePathSubpathsItemStart start;
  bool closed = false;
  std::vector<CreatePathSubpathsItemSegmentsItem> segments;
  static const RecordSpec<CreatePathSubpathsItem>& spec();
  bool operator==(const CreatePathSubpathsItem&) const = default;
};

// The fill of create_path: a colour; the member is optional.
struct CreatePathFill : std::variant<ApplyEditsEditsItemV13ColorsItem, Null> {
  using Base = std::variant<ApplyEditsEditsItemV13ColorsItem, Null>;
  using Base::Base;
  static json::Read<CreatePathFill> read_json(json::Source& in);
};

// Four corner radii, clockwise from the top left.
struct ApplyEditsEditsItemV16RadiusV1 {
  std::array<double, 4> corners{};
  static std::string_view schema_name() { return "ApplyEditsEditsItemV16RadiusV1"; }
  static std::string_view schema_id() { return "florn::mcp::session_params::ApplyEditsEditsItemV16RadiusV1"; }
  // Four radii of 0 to 1000000 as a closed tuple.
  static json::Value json_schema(params::SchemaGenerator& generator);
  static json::Read<ApplyEditsEditsItemV16RadiusV1> read_json(json::Source& in);
  json::Value to_json() const { return params::write_value(corners); }
  bool operator==(const ApplyEditsEditsItemV16RadiusV1&) const = default;
};

// One radius for every corner, or four.
struct ApplyEditsEditsItemV16Radius : std::variant<double, ApplyEditsEditsItemV16RadiusV1> {
  using Base = std::variant<double, ApplyEditsEditsItemV16RadiusV1>;
  using Base::Base;
  static std::string_view schema_name() { return "ApplyEditsEditsItemV16Radius"; }
  static std::string_view schema_id() { return "florn::mcp::session_params::ApplyEditsEditsItemV16Radius"; }
  // {"anyOf": [one radius, four radii]}.
  static json::Value json_schema(params::SchemaGenerator& generator);
  static json::Read<ApplyEditsEditsItemV16Radius> read_json(json::Source& in);
};

}  // namespace florn::mcp::session_params
