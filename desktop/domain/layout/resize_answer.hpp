#pragma once
// How the children of a resized node follow it through their constraints:
// `answer_resize` computes, without changing the scene, the new translation
// (and, where the child has a size of its own, the new size) of each direct
// child, for the caller to apply in the same undo step as the resize.

#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout {

struct ResizeAnswer {
  bool resize = false;  // the child's size changes
  // The child's new size; meaningful only when `resize` is true.
  float width = 0.0F;
  float height = 0.0F;
  NodeId node;
  // The child's new translation in its parent's space.
  float x = 0.0F;
  float y = 0.0F;

  friend bool operator==(const ResizeAnswer&, const ResizeAnswer&) = default;
};

// One answer per child that moves or changes size, in children order. The
// auto-positioned children of an auto-layout frame are left to its layout
// and never answered. An old width or height of 0 (or less) scales by 1 on
// that axis. Empty when `node` is not in the scene.
[[nodiscard]] std::vector<ResizeAnswer> answer_resize(const Scene& scene, const NodeId& node, float old_width,
                                                      float old_height, float new_width, float new_height);

// True when `child` exists and is auto-positioned and `parent` exists and is
// a frame with auto layout.
[[nodiscard]] bool places_children(const Scene& scene, const NodeId& parent, const NodeId& child);

// The node's auto-positioned children, in children order, that still carry
// a translation x or y other than zero (−0 counts as zero, not-a-number does
// not). Empty when the node is missing or has no children.
[[nodiscard]] std::vector<NodeId> stale_coordinates(const Scene& scene, const NodeId& node);

}  // namespace florn::domain::layout
