#pragma once
// Hit testing of 2D scenes: which node lies under a point, which nodes a
// marquee encloses, and one node's on-canvas geometry. Point queries go
// through a per-scene `HitIndex` (entries in paint order and a bounding
// volume tree), built once per change of the scene and cached per thread
// (`cached_hit_index`). Start with `hit_test` and `hit_for`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/math/affine2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::scroll {
class ScrollOffsets;
}
namespace florn::renderer::paths {
struct PathMesh;
}

namespace florn::renderer::hit {

// A node's local rectangle; width and height never negative.
struct LocalBounds {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;

  friend bool operator==(const LocalBounds&, const LocalBounds&) = default;
};

// One node's on-canvas geometry.
struct Hit {
  base::Affine2 transform;  // node space to world
  domain::NodeId node;
  LocalBounds bounds;  // unexpanded, also for stroked paths

  friend bool operator==(const Hit&, const Hit&) = default;
};

struct HitEntry {
  base::Affine2 transform;
  domain::NodeId node;
  LocalBounds bounds;
  domain::Bounds world_box;  // the hit rectangle (paths: grown by strokes) in world space
  bool eligible = false;     // visible and unlocked all the way up

  [[nodiscard]] Hit hit() const { return Hit{transform, node, bounds}; }
};

// A tree node: its box and either up to 8 entry positions or two children,
// stored side by side (the second child right after the first).
struct HitTreeNode {
  domain::Bounds box;
  std::uint32_t first = 0;  // leaf: into `HitIndex::leaf_positions`; branch: the first child
  std::uint32_t count = 0;  // leaf: how many positions; branch: 0
};

// A uniform grid over the eligible entries' world boxes: cell `c` lists, in
// `positions[starts[c]] .. positions[starts[c + 1]]`, every entry whose box
// overlaps it, topmost first. Built only where the scene spreads evenly
// enough that no cell's list is long; elsewhere queries descend the tree.
struct HitGrid {
  domain::Bounds box;  // the union of the listed boxes
  float cells_per_x = 0.0F;
  float cells_per_y = 0.0F;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::vector<std::uint32_t> starts;  // columns × rows + 1
  std::vector<std::uint32_t> positions;

  [[nodiscard]] std::uint32_t column_of(float x) const;
  [[nodiscard]] std::uint32_t row_of(float y) const;
};

struct PrototypeHit {
  Hit hit;
  domain::NodeId target;  // the node that receives the prototype trigger

  friend bool operator==(const PrototypeHit&, const PrototypeHit&) = default;
};

// Immutable once built; shared by reference count.
class HitIndex {
 public:
  // Builds the index of a 2D scene (no scene-kind check).
  [[nodiscard]] static HitIndex build(const domain::Scene& scene);

  // The topmost node under the point; with a container, the topmost node
  // strictly inside it (a direct child, or one reached through nodes
  // without entries such as groups).
  [[nodiscard]] std::optional<Hit> hit_at(const domain::Scene& scene, const std::optional<domain::NodeId>& container,
                                          float x, float y) const;

  // The node's entry, eligible or not; null without one.
  [[nodiscard]] const HitEntry* entry_of(const domain::NodeId& node) const;

  [[nodiscard]] const std::vector<HitEntry>& entries() const { return entries_; }
  [[nodiscard]] bool has_tree() const { return !tree_.empty(); }
  [[nodiscard]] bool has_grid() const { return grid_.has_value(); }

 private:
  [[nodiscard]] bool stands_inside(const domain::Scene& scene, const domain::NodeId& container,
                                   const domain::NodeId& node) const;
  // Entry `position`'s node when it is under the point and, with a
  // container, stands inside it.
  [[nodiscard]] std::optional<Hit> candidate_hit(const domain::Scene& scene,
                                                 const std::optional<domain::NodeId>& container, std::uint32_t position,
                                                 float x, float y) const;
  // The tessellation of entry `position`'s path, made once on first use.
  [[nodiscard]] const paths::PathMesh& mesh_of(std::size_t position, const domain::Path& path) const;

  // What the node test needs of an entry, kept beside the entries so that a
  // query on the scene version the index was built from looks nothing up.
  struct EntryGeometry {
    const domain::Node* node = nullptr;  // owned by `scene_`
    domain::Bounds hit_rect;             // local; paths grown by their strokes
  };

  std::vector<HitEntry> entries_;
  std::vector<EntryGeometry> geometry_;
  std::optional<domain::Scene> scene_;  // the version built from; keeps its records alive
  std::uint64_t stamp_ = 0;  // the scene version the index was built from
  // Path meshes are made lazily, once per entry, also when several threads
  // query one shared index.
  std::unique_ptr<std::once_flag[]> mesh_once_;
  std::unique_ptr<std::shared_ptr<const paths::PathMesh>[]> meshes_;
  std::unordered_map<domain::NodeId, std::size_t> by_node_;
  std::vector<HitTreeNode> tree_;  // root first; empty without eligible entries
  std::vector<std::uint32_t> leaf_positions_;
  std::vector<domain::Bounds> leaf_boxes_;  // the world box of each leaf position, side by side
  std::optional<HitGrid> grid_;
  std::shared_ptr<const domain::layout::Resolved> layout_;
};

using SharedHitIndex = std::shared_ptr<const HitIndex>;

// The scene's index from the calling thread's cache, built when the scene
// changed since; hold it for one query.
[[nodiscard]] SharedHitIndex cached_hit_index(const domain::Scene& scene);

// Drops from the calling thread's cache the indexes of every scene not in
// `kept` (a replaced document's, each holding its scene's records).
void forget_cached_scenes_except(std::span<const domain::SceneId> kept);

// The topmost node under the scene point; none for a 3D scene.
[[nodiscard]] std::optional<Hit> hit_test(const domain::Scene& scene, float x, float y);
// The topmost node strictly inside `container`; none for a 3D scene and
// when the container or an ancestor below the root is missing, hidden or
// locked.
[[nodiscard]] std::optional<Hit> hit_test_within(const domain::Scene& scene, const domain::NodeId& container, float x,
                                                 float y);
// The node's index record, also for hidden or locked nodes; none without
// an entry (a node without a geometry kind or a layout frame).
[[nodiscard]] std::optional<Hit> hit_for(const domain::Scene& scene, const domain::NodeId& node);
// The nodes below `container` whose rectangles lie inside `rect`, in tree
// order; empty for a 3D scene.
[[nodiscard]] std::vector<Hit> enclosed_within(const domain::Scene& scene, const domain::NodeId& container,
                                               const domain::Bounds& rect);

// Playback: the node under the point in the screen `screen` and the node
// with interactions that receives it (locked nodes count; notes never).
[[nodiscard]] std::optional<PrototypeHit> prototype_hit_test(const domain::Scene& scene, const domain::NodeId& screen,
                                                             const scroll::ScrollOffsets& offsets, float x, float y);
// Playback: a given node's geometry in that screen and its target.
[[nodiscard]] std::optional<PrototypeHit> prototype_hit_for(const domain::Scene& scene, const domain::NodeId& screen,
                                                            const domain::NodeId& node,
                                                            const scroll::ScrollOffsets& offsets);

// The node test: whether the point (world) hits the node's painted area
// under `world`; the node's `Hit` when it does.
[[nodiscard]] std::optional<Hit> node_hit(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                          const domain::NodeId& node, const base::Affine2& world, float x, float y);

}  // namespace florn::renderer::hit
