#pragma once
// The one-value names of align_nodes, distribute_nodes and
// set_node_blend_mode. The members are required: null is refused.

#include "base/json/value_names.hpp"

namespace florn::mcp::nodes {

enum class AlignNodesAlign { Left, HorizontalCenter, Right, Top, VerticalCenter, Bottom };
const json::Names<AlignNodesAlign>& align_names();
enum class DistributeNodesAlong { Horizontally, Vertically };
const json::Names<DistributeNodesAlong>& distribute_names();
// Five modes.
enum class SetNodeBlendModeMode { Normal, Multiply, Screen, LinearDodge, Exclusion };
const json::Names<SetNodeBlendModeMode>& blend_mode_names();

}  // namespace florn::mcp::nodes
