#pragma once
// The optional strokes of set_node_stroke_paints (paints) and
// set_node_stroke (plain colours): the stroke shape of
// session_params/stroke_arguments.hpp behind a union with a null
// alternative, so any fault inside reports only the union's name.

#include <string_view>
#include <variant>

#include "mcp/nodes/node_paints.hpp"
#include "mcp/session_params/stroke_arguments.hpp"

namespace florn::mcp::nodes {

using session_params::SetNodeStrokePaintsStrokeV0Names;
using session_params::SetNodeStrokeStrokeV0Names;

using SetNodeStrokePaintsStrokeV0 =
    session_params::StrokeShape<SetNodeStrokePaintsStrokeV0Names, SetNodePaintsPaintsItem>;
// Its first member is "colors".
using SetNodeStrokeStrokeV0 =
    session_params::StrokeShape<SetNodeStrokeStrokeV0Names, SetNodePaintsPaintsItemV0PointsItemItem1>;

struct SetNodeStrokePaintsStroke : std::variant<SetNodeStrokePaintsStrokeV0, params::Null> {
  using Base = std::variant<SetNodeStrokePaintsStrokeV0, params::Null>;
  using Base::Base;
  static json::Read<SetNodeStrokePaintsStroke> read_json(json::Source& in);
};

struct SetNodeStrokeStroke : std::variant<SetNodeStrokeStrokeV0, params::Null> {
  using Base = std::variant<SetNodeStrokeStrokeV0, params::Null>;
  using Base::Base;
  static json::Read<SetNodeStrokeStroke> read_json(json::Source& in);
};

}  // namespace florn::mcp::nodes
