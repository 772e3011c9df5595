// What the canvas tools share: the snapping of their drags and the open
// scene and snap settings of their context.

#include "editor/input/canvas_tool.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "domain/document/document.hpp"
#include "editor/documents/document_session.hpp"

namespace florn::renderer::window {
namespace {

constexpr float kSnapPoints = 6.0F;  // the snapping distance, in points

}  // namespace

// Maps all four corners, not just two, because a rotated or skewed `world` can make any of them
// the extreme. The result is the upright box around them: a 10 by 4 rectangle turned a quarter
// comes out 4 wide and 10 high.
domain::Bounds world_box(const base::Affine2& world, const hit::LocalBounds& local) {
  const std::array<base::Vec2, 4> corners{base::Vec2{local.x, local.y}, base::Vec2{local.x + local.width, local.y},
                                          base::Vec2{local.x, local.y + local.height},
                                          base::Vec2{local.x + local.width, local.y + local.height}};
  // Starts inside out so that the first corner replaces every side. `lowest()` is needed for the
  // maxima: `min()` is the smallest positive float and would win over negative coordinates.
  domain::Bounds box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const base::Vec2 corner : corners) {
    const base::Vec2 p = world.transform_point(corner);
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
  }
  return box;
}

// -------------------------------------------------------------- snapping

selection::snap::Targets snap_targets(const domain::Scene& drawn, const domain::NodeId& container,
                                      const std::vector<domain::NodeId>& excluded) {
  selection::snap::Targets targets;
  const domain::Node* holder = drawn.node(container);
  if (holder == nullptr) return targets;
  // A hidden or locked container, or one under a hidden or locked
  // ancestor, offers nothing; the climb is bounded by the node count.
  {
    // The climb starts at the container itself and ends before the root, whose own visible and
    // locked flags are not looked at. The step count also ends a loop of parents, which would
    // otherwise never reach the root.
    std::optional<domain::NodeId> at = container;
    std::size_t steps = 0;
    while (at && *at != drawn.root()) {
      const domain::Node* node = drawn.node(*at);
      if (node == nullptr || !node->visible || node->locked || ++steps > drawn.nodes().size()) return targets;
      at = node->parent;
    }
  }
  const auto snappable = [](const domain::Node& node) {
    return node.data.get_if<domain::Frame>() != nullptr || node.data.get_if<domain::Text>() != nullptr ||
           node.data.get_if<domain::Note>() != nullptr || node.data.get_if<domain::Path>() != nullptr ||
           node.data.get_if<domain::Image>() != nullptr || node.data.get_if<domain::SceneInstance>() != nullptr;
  };
  // Direct children only: one of another kind is skipped and its own children are not searched.
  for (const domain::NodeId& child : holder->children) {
    const domain::Node* sibling = drawn.node(child);
    if (sibling == nullptr || !sibling->visible || sibling->locked || !snappable(*sibling)) continue;
    // Lets the caller keep dragged nodes from becoming targets for themselves.
    if (std::ranges::find(excluded, child) != excluded.end()) continue;
    if (const std::optional<hit::Hit> h = hit::hit_for(drawn, child)) {
      targets.candidates.push_back(world_box(h->transform, h->bounds));
    }
  }
  // Kept apart from the candidates, so a container with no usable children can still be snapped
  // to. The root never becomes a target.
  if (container != drawn.root() && snappable(*holder)) {
    if (const std::optional<hit::Hit> h = hit::hit_for(drawn, container)) {
      targets.container = world_box(h->transform, h->bounds);
    }
  }
  return targets;
}

std::optional<selection::snap::SnapResult> snap_moving(const selection::snap::Targets& targets,
                                                       const domain::Bounds& moving, const SnapSettings& settings) {
  // Command switches snapping off.
  if ((settings.modifiers & shell::Modifier::command) != 0) return std::nullopt;
  if (targets.candidates.empty() && !targets.container) return std::nullopt;
  // Points times scale gives pixels, and dividing by the zoom gives scene units, so the reach
  // looks the same on screen at any zoom. At scale 2 and zoom 4 it is 2 * 6 / 4 = 3 units. The
  // zoom must not be zero.
  const float threshold = static_cast<float>(settings.scale) * kSnapPoints / settings.zoom;
  return selection::snap::snap_box(moving, targets, threshold, settings.to_pixel);
}

const domain::Scene* open_scene_of(const ToolContext& context) { return context.session().open_scene_ptr(); }

SnapSettings snap_settings_of(const ToolContext& context, shell::Modifiers modifiers) {
  // Copies the values as they stand now; a later zoom or modifier change needs a fresh call.
  return SnapSettings{modifiers, context.camera().zoom, context.scale_factor(),
                      context.session().document().snap_to_pixel()};
}

}  // namespace florn::renderer::window
