#pragma once
// The node tools' paint family: the same shapes as the batch edits' paints
// (session_params/paint_arguments.hpp), named after set_node_paints in
// refusals and schemas.

#include "mcp/session_params/paint_arguments.hpp"

namespace florn::mcp::nodes {

using session_params::NodePaintFamily;

using SetNodePaintsPaintsItemV0PointsItemItem1 = session_params::PaintColor<NodePaintFamily>;
using SetNodePaintsPaintsItemV0PointsItem = session_params::MeshPoint<NodePaintFamily>;
using SetNodePaintsPaintsItemV0 = session_params::MeshPaint<NodePaintFamily>;
using SetNodePaintsPaintsItemV1 = session_params::SolidPaint<NodePaintFamily>;
using SetNodePaintsPaintsItemV2GradientStopsItem = session_params::GradientStop<NodePaintFamily>;
using SetNodePaintsPaintsItemV2Gradient = session_params::Gradient<NodePaintFamily>;
using SetNodePaintsPaintsItemV2 = session_params::GradientPaint<NodePaintFamily>;
using SetNodePaintsPaintsItemV3 = session_params::ImagePaint<NodePaintFamily>;
using SetNodePaintsPaintsItem = session_params::PaintItem<NodePaintFamily>;

}  // namespace florn::mcp::nodes
