/*
 * Reads each optional stroke by trying the stroke shape first and null second, the order of the
 * variant bases, with a reader built once on first use.
 */
#include "mcp/nodes/node_strokes.hpp"

namespace florn::mcp::nodes {

json::Read<SetNodeStrokePaintsStroke> SetNodeStrokePaintsStroke::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<SetNodeStrokePaintsStroke>("SetNodeStrokePaintsStroke");
  return reader(in);
}

json::Read<SetNodeStrokeStroke> SetNodeStrokeStroke::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<SetNodeStrokeStroke>("SetNodeStrokeStroke");
  return reader(in);
}

}  // namespace florn::mcp::nodes
