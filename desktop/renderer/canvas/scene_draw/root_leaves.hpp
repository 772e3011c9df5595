#pragma once
// `root_leaves`: for the canvas walk, which children of a scene's root are
// plain leaves (visible, no children, no mask, no layer, nothing to report,
// a box of some size) and their visual bounds, so a walk that culls to a
// small rectangle passes the ones outside it without looking them up.
// Kept per thread for the last version asked about and brought forward from
// it when a later version differs in a few nodes or layout entries.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::scene_draw {

// The nodes whose record or layout entry differs between two versions of a
// scene that hold the same ids in the same order, sorted; none when the
// versions differ in their order, in the shape of their layout tables or in
// more than `limit` nodes.
[[nodiscard]] std::optional<std::vector<domain::NodeId>> changed_nodes(
    const domain::Scene& before, const domain::layout::Resolved& before_layout, const domain::Scene& now,
    const domain::layout::Resolved& now_layout, std::size_t limit);

// One child of the root, by its position among the root's children.
struct RootLeaf {
  bool plain = false;
  Rect bounds;  // the visual bounds, for a plain leaf

  friend bool operator==(const RootLeaf&, const RootLeaf&) = default;
};

// The root's children as the walk sees them under `root_world` (the root's
// own world affine), in the order of the root's children; empty when the
// root is missing. Shared with this thread's cache, never changed once
// handed out.
[[nodiscard]] std::shared_ptr<const std::vector<RootLeaf>> root_leaves(const domain::Scene& scene,
                                                                       const domain::layout::Resolved& layout,
                                                                       const WorldAffine& root_world);

// The same built from scratch, with no cache: what `root_leaves` answers.
[[nodiscard]] std::vector<RootLeaf> root_leaves_afresh(const domain::Scene& scene,
                                                       const domain::layout::Resolved& layout,
                                                       const WorldAffine& root_world);

}  // namespace florn::renderer::scene_draw
