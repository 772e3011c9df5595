#pragma once
// Scrolling geometry of a prototype view: `ScrollOffsets` (how far each
// scrolling frame's content has moved), on-screen transforms with the
// offsets and fixed or sticky positions applied, scroll room, node boxes
// and the scrolling frame under a point. Screen walks step from parent to
// child with `scrolled_parent_transform`; `ScrollOffsets::world_of` serves
// single lookups.

#include <map>
#include <optional>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::scroll {

using Box = domain::Bounds;
using domain::layout::Resolved;

class ScrollOffsets {
 public:
  using Map = std::map<domain::NodeId, base::Vec2>;

  // The frame's offset; (0, 0) when it has none.
  [[nodiscard]] base::Vec2 of(const domain::NodeId& frame) const;
  // Inserts or replaces; neither the value nor the frame is checked.
  void set(const domain::NodeId& frame, float x, float y);
  // Removes the entry of every frame at or under `root`.
  void remove_under(const domain::Scene& scene, const domain::NodeId& root);

  // The node's on-screen world transform; none when it or an ancestor on
  // the way to the root is missing (or the parents form a cycle).
  [[nodiscard]] std::optional<base::Affine2> world_of(const domain::Scene& scene, const Resolved& layout,
                                                      const domain::NodeId& node) const;

  [[nodiscard]] const Map& entries() const { return entries_; }
  [[nodiscard]] bool contains(const domain::NodeId& frame) const { return entries_.contains(frame); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  friend bool operator==(const ScrollOffsets&, const ScrollOffsets&) = default;

 private:
  Map entries_;
};

// Whether the node's kind has a box (and hit area) of its own: frame, text,
// path, image, note, scene instance.
[[nodiscard]] bool has_own_box(const domain::Node& node);
// Whether the node is a frame with a scroll axis.
[[nodiscard]] bool is_scrolling_frame(const domain::Node& node);
// The frame's offset with the components its axis does not scroll zeroed;
// (0, 0) for a node that is not a scrolling frame.
[[nodiscard]] base::Vec2 masked_offset(const domain::Node& node, base::Vec2 offset);
// The frame's viewport: its resolved size, else its stored size.
[[nodiscard]] base::Vec2 viewport_of(const domain::Node& node, const Resolved& layout);

// The transform the child's local transform composes onto: the container's
// world with its own scroll applied, corrected for the child's fixed or
// sticky position. A missing container gives `container_world` unchanged.
[[nodiscard]] base::Affine2 scrolled_parent_transform(const ScrollOffsets& offsets, const domain::Scene& scene,
                                                      const Resolved& layout, const domain::NodeId& container,
                                                      const domain::NodeId& child,
                                                      const base::Affine2& container_world);

// The largest offset of the frame's content against a viewport; (0, 0)
// for a missing frame or one without content. Content at negative
// coordinates adds no room.
[[nodiscard]] base::Vec2 max_offset(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& frame,
                                    float viewport_width, float viewport_height);

// Extends `accumulator` with the node's visible subtree under `parent`;
// hidden nodes, masks, fixed nodes and notes add nothing, and a clipping
// frame adds its own box but not its children.
void content_bounds(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& node,
                    const base::Affine2& parent, std::optional<Box>& accumulator);

// The node's box in its own space: its resolved rectangle for the kinds
// that have one, else the content bounds of its children; none when empty.
[[nodiscard]] std::optional<Box> node_box(const domain::Scene& scene, const Resolved& layout,
                                          const domain::NodeId& node);

// The bounds of the rectangle's corners mapped by a⁻¹ · b.
[[nodiscard]] Box rect_between(const base::Affine2& a, const base::Affine2& b, const Box& rect);

// The ids from `root` down to `node`, both included; none when the node is
// not under the root, a node on the way is missing, or the parents cycle.
[[nodiscard]] std::optional<std::vector<domain::NodeId>> path_from(const domain::Scene& scene,
                                                                   const domain::NodeId& root,
                                                                   const domain::NodeId& node);

// The topmost scrolling frame at or below `node` whose box holds the
// screen point; none when there is none.
[[nodiscard]] std::optional<domain::NodeId> scrollable_at(const domain::Scene& scene, const Resolved& layout,
                                                          const ScrollOffsets& offsets, const domain::NodeId& node,
                                                          float x, float y);

// The box mapped through a transform: the bounds of its four corners.
[[nodiscard]] Box map_box(const base::Affine2& transform, const Box& box);

}  // namespace florn::renderer::scroll
