#pragma once
// The parameter records of the tools that set one property of a node.

#include <optional>
#include <vector>

#include "mcp/prototype/prototype_arguments.hpp"
#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/path_arguments.hpp"
#include "mcp/session_params/stroke_arguments.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::session_params {

// set_sizing.
struct SetSizing {
  Handle node;
  SetSizingSizing sizing;
  static const RecordSpec<SetSizing>& spec();
  bool operator==(const SetSizing&) const = default;
};

// set_constraints: an absent position keeps the stored one.
struct SetConstraints {
  Handle node;
  std::optional<SetConstraintsPosition> position;
  SetConstraintsConstraints constraints;
  static const RecordSpec<SetConstraints>& spec();
  bool operator==(const SetConstraints&) const = default;
};

// set_auto_layout: absent or null takes the auto layout away.
struct SetAutoLayout {
  Handle node;
  std::optional<SetAutoLayoutAutoLayout> auto_layout;
  static const RecordSpec<SetAutoLayout>& spec();
  bool operator==(const SetAutoLayout&) const = default;
};

// set_frame_scroll: null takes the scroll axis away.
struct SetFrameScroll {
  Handle node;
  prototype::SetFrameScrollScroll scroll;
  static const RecordSpec<SetFrameScroll>& spec();
  bool operator==(const SetFrameScroll&) const = default;
};

// set_node_fill.
struct SetNodeFill {
  Handle node;
  std::vector<ApplyEditsEditsItemV13ColorsItem> colors;
  static const RecordSpec<SetNodeFill>& spec();
  bool operator==(const SetNodeFill&) const = default;
};

// set_node_strokes: the whole stack, bottom first.
struct SetNodeStrokes {
  Handle node;
  std::vector<SetNodeStrokesStrokesItem> strokes;
  static const RecordSpec<SetNodeStrokes>& spec();
  bool operator==(const SetNodeStrokes&) const = default;
};

// set_node_effects.
struct SetNodeEffects {
  Handle node;
  std::vector<CreateStyleValueV2EffectsItem> effects;
  static const RecordSpec<SetNodeEffects>& spec();
  bool operator==(const SetNodeEffects&) const = default;
};

// set_node_exports.
struct SetNodeExports {
  Handle node;
  std::vector<SetNodeExportsExportsItem> exports;
  static const RecordSpec<SetNodeExports>& spec();
  bool operator==(const SetNodeExports&) const = default;
};

// set_node_corner_radius: one radius for every corner, or four.
struct SetNodeCornerRadius {
  Handle node;
  ApplyEditsEditsItemV16Radius radius;

  static const RecordSpec<SetNodeCornerRadius>& spec();
  bool operator==(const SetNodeCornerRadius&) const = default;
};

}  // namespace florn::mcp::session_params
