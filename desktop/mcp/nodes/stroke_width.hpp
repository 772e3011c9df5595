#pragma once
// The width of set_node_stroke's single stroke: the one form of a stroke
// width, a corner radius and a size bound, under its own schema name and id.

#include <string_view>

#include "mcp/params/schema_generator.hpp"
#include "mcp/session_params/leaf_forms.hpp"

namespace florn::mcp::nodes {

struct SetNodeStrokeStrokeV0Width {
  static std::string_view schema_name() { return "SetNodeStrokeStrokeV0Width"; }
  static std::string_view schema_id() { return "florn::mcp::nodes::SetNodeStrokeStrokeV0Width"; }
  static json::Value json_schema(params::SchemaGenerator&) { return session_params::stroke_width_form(); }
};

}  // namespace florn::mcp::nodes
