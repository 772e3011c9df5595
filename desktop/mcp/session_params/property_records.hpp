#pragma once
// The parameter records of the tools that set one property of a node.

#include "mcp/session_params/path_arguments.hpp"

namespace florn::mcp::session_params {

// set_node_corner_radius: one radius for every corner, or four.
struct SetNodeCornerRadius {
  Handle node;
  ApplyEditsEditsItemV16Radius radius;

  static const RecordSpec<SetNodeCornerRadius>& spec();
  bool operator==(const SetNodeCornerRadius&) const = default;
};

}  // namespace florn::mcp::session_params
