/*
 * Finds the topmost 2D node under a point, the nodes a marquee encloses, and the node and
 * interaction target a click in playback reaches. `HitIndex::build` walks the scene in paint order
 * into entries with world transforms and boxes, then lays a tree and, where the boxes are spread
 * enough, a grid over the eligible ones. A query narrows to candidates by box, tries them from the
 * highest position down, and settles each in the node's own space, for paths against tessellated
 * paint. Indexes are kept per thread by scene id and hold for one scene stamp. The marquee and
 * playback queries walk the scene directly instead of using the index.
 */
#include "renderer/interaction/hit/hit_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"
#include "renderer/passes/paths/tessellate.hpp"

namespace florn::renderer::hit {

namespace index_detail {

// A tree node with this many positions or fewer stays a leaf; 9 positions split into 4 and 5.
constexpr std::size_t leaf_size = 8;
// Counted in scenes per thread, since the cache itself is thread-local.
constexpr std::size_t cache_limit = 4096;
// A grid is kept only while it lists every box at most this many times on
// average and no cell holds more than `grid_cell_limit` boxes.
constexpr std::size_t grid_references_per_entry = 8;
// Bounds the candidates one grid query has to try. A single cell above it drops the whole grid,
// and `hit_at` then descends the tree.
constexpr std::size_t grid_cell_limit = 32;
constexpr std::uint32_t grid_max_side = 1024;
// Compared in `mesh_holds` with a triangle's doubled area, so slivers at or below it hold no
// point.
constexpr float epsilon = 1.1920929e-7F;

// Infinity and NaN both count as not positive, so a broken alpha, opacity or width makes the paint
// or stroke invisible to hit testing.
bool positive(float v) { return std::isfinite(v) && v > 0.0F; }

// Decides whether a paint can catch a hit. A gradient counts as soon as one stop has some alpha,
// so its transparent parts catch hits as well: the colour at the point itself is not evaluated.
bool paint_shows(const domain::Paint& paint) {
  if (!paint.enabled()) return false;
  return std::visit(
      [](const auto& p) -> bool {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, domain::Paint::Solid>) {
          return positive(p.color.alpha);
        } else if constexpr (std::is_same_v<P, domain::Paint::Gradient>) {
          return std::ranges::any_of(p.gradient.stops, [](const auto& s) { return positive(s.color.alpha); });
        } else if constexpr (std::is_same_v<P, domain::Paint::MeshGradient>) {
          return std::ranges::any_of(p.points, [](const auto& s) { return positive(s.color.alpha); });
        } else {
          // The remaining paint kinds need an asset and a positive opacity; the asset's pixels
          // play no part.
          return p.asset.has_value() && positive(p.opacity);
        }
      },
      paint.kind);
}

// A stroke needs both a width and a showing paint; `stroke_allowance` and `painted_at` share this
// test, so a stroke that widens the rectangle is also one whose mesh is tried.
bool stroke_shows(const domain::Stroke& stroke) {
  return positive(stroke.width) && std::ranges::any_of(stroke.paints, paint_shows);
}

// Half the width of the widest showing stroke: visible strokes of 2 and 6 give 3, and a hidden
// stroke of 20 beside them changes nothing. Strokes are not summed, because they lie over the same
// outline.
float stroke_allowance(const domain::Path& path) {
  float allowance = 0.0F;
  for (const auto& stroke : path.strokes) {
    if (stroke_shows(stroke)) allowance = std::max(allowance, stroke.width * 0.5F);
  }
  return allowance;
}

// The node's hit rectangle in its own space: [origin, origin + size],
// grown for a path by its stroke allowance.
domain::Bounds hit_rect(const domain::Node& node, const domain::layout::ResolvedFrame& frame) {
  domain::Bounds r{frame.origin.x, frame.origin.y, frame.origin.x + frame.width, frame.origin.y + frame.height};
  if (const auto* path = node.data.get_if<domain::Path>()) {
    const float grow = stroke_allowance(*path);
    if (grow > 0.0F) r = {r.min_x - grow, r.min_y - grow, r.max_x + grow, r.max_y + grow};
  }
  return r;
}

// The bounds reported with a hit are the plain frame, without the stroke allowance of `hit_rect`.
// A negative width or height is reported as 0.
LocalBounds local_bounds(const domain::layout::ResolvedFrame& frame) {
  return LocalBounds{frame.origin.x, frame.origin.y, std::max(frame.width, 0.0F), std::max(frame.height, 0.0F)};
}

// Inclusive; a NaN fails. One branch for the caller instead of four: the
// tree descent is dominated by mispredicted box tests.
[[gnu::always_inline]] inline bool box_holds(const domain::Bounds& b, float x, float y) {
  return static_cast<bool>(static_cast<int>(b.min_x <= x) & static_cast<int>(x <= b.max_x) &
                           static_cast<int>(b.min_y <= y) & static_cast<int>(y <= b.max_y));
}

// `entry_at` drops nodes that fail this, so the tree's boxes and sort keys start from finite
// numbers and one broken transform cannot spoil the union box of the others.
bool box_finite(const domain::Bounds& b) {
  return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y);
}

// The index's record of `node` placed at `world` with its layout `frame`:
// none without a box of its own, a frame, or a finite world box.
std::optional<HitEntry> entry_at(const domain::Node& node, const std::optional<domain::layout::ResolvedFrame>& frame,
                                 const base::Affine2& world, bool eligible) {
  // A node refused here has no entry, which `stands_inside` relies on: a child of the container
  // without an entry is looked through to what lies below it.
  if (!scroll::has_own_box(node) || !frame.has_value()) return std::nullopt;
  const domain::Bounds box = scroll::map_box(world, hit_rect(node, *frame));
  if (!box_finite(box)) return std::nullopt;
  return HitEntry{world, node.id, local_bounds(*frame), box, eligible};
}

domain::Bounds unite(const domain::Bounds& a, const domain::Bounds& b) {
  return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
          std::max(a.max_y, b.max_y)};
}

// Tests the point against each triangle by the signs of three cross products. For (0,0), (10,0),
// (0,10) and the point (2,2) they are 20, 60 and 20, which add up to the doubled area 100; with
// the opposite winding they are all negative. Either set of equal signs means inside, so the mesh
// need not be wound consistently.
bool mesh_holds(const paths::TriangleMesh& mesh, base::Vec2 q) {
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || mesh.indices.size() < 3) return false;
  const std::size_t n = mesh.positions.size();
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t ia = mesh.indices[i];
    const std::uint32_t ib = mesh.indices[i + 1];
    const std::uint32_t ic = mesh.indices[i + 2];
    // An index past the positions skips its triangle rather than reading out of range; the rest of
    // the mesh still counts.
    if (ia >= n || ib >= n || ic >= n) continue;
    const base::Vec2 a = mesh.positions[ia];
    const base::Vec2 b = mesh.positions[ib];
    const base::Vec2 c = mesh.positions[ic];
    const float d = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    if (!std::isfinite(d) || d <= epsilon) continue;
    // The tolerance grows with the triangle, as the cross products do. It lets a point on an edge
    // shared by two triangles count despite rounding, so no hairline gaps open inside a fill.
    const float tau = d * 1e-6F;
    const auto edge = [&](base::Vec2 from, base::Vec2 to) {
      return (to.x - from.x) * (q.y - from.y) - (to.y - from.y) * (q.x - from.x);
    };
    const float e0 = edge(a, b);
    const float e1 = edge(b, c);
    const float e2 = edge(c, a);
    if ((e0 >= -tau && e1 >= -tau && e2 >= -tau) || (e0 <= tau && e1 <= tau && e2 <= tau)) return true;
  }
  return false;
}

bool path_shows(const domain::Path& path) {
  return std::ranges::any_of(path.fill, paint_shows) || std::ranges::any_of(path.strokes, stroke_shows);
}

// Both the index's stored meshes and `node_hit` tessellate through here with the same second
// argument, so a path gives the same answer on either route.
paths::PathMesh tessellated(const domain::Path& path) { return paths::tessellate::tessellate(path, 0.01F); }

// Whether the path's painted geometry holds the local point; `mesh` is its
// tessellation.
bool painted_at(const domain::Path& path, const paths::PathMesh& mesh, base::Vec2 q) {
  const bool fill_shows = std::ranges::any_of(path.fill, paint_shows);
  if (fill_shows && mesh_holds(mesh.fill, q)) return true;
  // Strokes and their meshes are paired by index; the shorter list sets the range, so a stroke
  // without a mesh is passed over.
  const std::size_t strokes = std::min(path.strokes.size(), mesh.strokes.size());
  for (std::size_t i = 0; i < strokes; ++i) {
    if (stroke_shows(path.strokes[i]) && mesh_holds(mesh.strokes[i], q)) return true;
  }
  return false;
}

float centre_of(const domain::Bounds& b, bool along_y) {
  return along_y ? (b.min_y + b.max_y) * 0.5F : (b.min_x + b.max_x) * 0.5F;
}

// A total order of floats (NaNs after everything), as the sort needs.
bool float_less(float a, float b) {
  // `std::stable_sort` needs a strict weak ordering, which plain `<` does not give with NaNs: 1
  // sorts before NaN, NaN does not sort before 1, and two NaNs are equal.
  const bool na = std::isnan(a);
  const bool nb = std::isnan(b);
  if (na || nb) return !na && nb;
  return a < b;
}

// Builds the box tree over entry positions. A node with `count` 0 is inner, with children at
// `first` and `first + 1`; otherwise `first` and `count` name a run in `leaves`. The positions
// passed to `build` must not be empty, since the box of a node starts from its first position.
struct TreeBuilder {
  const std::vector<HitEntry>& entries;
  std::vector<HitTreeNode>& nodes;
  std::vector<std::uint32_t>& leaves;

  // Iterative so that no scene size deepens the stack past the tree depth.
  void build(std::vector<std::uint32_t> positions) {
    struct Job {
      std::size_t node;
      std::vector<std::uint32_t> positions;
    };
    // The root takes index 0, where `hit_at` starts its descent and reads the box of the whole
    // tree.
    nodes.emplace_back();
    std::vector<Job> jobs;
    jobs.push_back(Job{0, std::move(positions)});
    while (!jobs.empty()) {
      Job job = std::move(jobs.back());
      jobs.pop_back();
      domain::Bounds box = entries[job.positions.front()].world_box;
      for (const auto p : job.positions) box = unite(box, entries[p].world_box);
      nodes[job.node].box = box;
      if (job.positions.size() <= leaf_size) {
        nodes[job.node].first = static_cast<std::uint32_t>(leaves.size());
        nodes[job.node].count = static_cast<std::uint32_t>(job.positions.size());
        leaves.insert(leaves.end(), job.positions.begin(), job.positions.end());
        continue;
      }
      // Splitting across the longer side keeps the two halves compact, so fewer points fall into
      // both.
      const bool along_y = (box.max_y - box.min_y) > (box.max_x - box.min_x);
      std::stable_sort(job.positions.begin(), job.positions.end(), [&](std::uint32_t a, std::uint32_t b) {
        return float_less(centre_of(entries[a].world_box, along_y), centre_of(entries[b].world_box, along_y));
      });
      // Halving by count rather than by space bounds the depth by the logarithm of the entry
      // count, even when many boxes share one centre.
      const std::size_t half = job.positions.size() / 2;
      std::vector<std::uint32_t> first(job.positions.begin(), job.positions.begin() + static_cast<std::ptrdiff_t>(half));
      std::vector<std::uint32_t> second(job.positions.begin() + static_cast<std::ptrdiff_t>(half), job.positions.end());
      // Both children are added back to back because queries find the second as `first + 1`. The
      // parent is reached through its index afterwards, as growing the vector may move the nodes.
      const auto a = static_cast<std::uint32_t>(nodes.size());
      nodes.emplace_back();
      const auto b = static_cast<std::uint32_t>(nodes.size());
      nodes.emplace_back();
      nodes[job.node].first = a;
      nodes[job.node].count = 0;
      // The second half is pushed first so that the first is taken next; leaf runs are thus
      // written from the first half to the second.
      jobs.push_back(Job{b, std::move(second)});
      jobs.push_back(Job{a, std::move(first)});
    }
  }
};

// The grid over the eligible entries (positions ascending), or none when
// the boxes crowd into a few cells.
std::optional<HitGrid> build_grid(const std::vector<HitEntry>& entries, const std::vector<std::uint32_t>& eligible,
                                  const domain::Bounds& box) {
  if (eligible.empty()) return std::nullopt;
  HitGrid grid;
  grid.box = box;
  const float width = box.max_x - box.min_x;
  const float height = box.max_y - box.min_y;
  // About one cell per entry, shaped like the covered area.
  const double count = static_cast<double>(eligible.size());
  // With 100 entries over an area of 400 by 100 the aspect is 4, giving sqrt(400) = 20 columns and
  // sqrt(25) = 5 rows: 100 square cells. An area without width or height falls back to 1, and its
  // flat direction gets a single column or row.
  const double aspect = width > 0.0F && height > 0.0F ? static_cast<double>(width) / height : 1.0;
  const auto side = [](double cells) {
    return static_cast<std::uint32_t>(std::clamp(std::round(cells), 1.0, static_cast<double>(grid_max_side)));
  };
  grid.columns = width > 0.0F ? side(std::sqrt(count * aspect)) : 1;
  grid.rows = height > 0.0F ? side(std::sqrt(count / aspect)) : 1;
  grid.cells_per_x = width > 0.0F ? static_cast<float>(grid.columns) / width : 0.0F;
  grid.cells_per_y = height > 0.0F ? static_cast<float>(grid.rows) / height : 0.0F;
  // A tiny extent can overflow the division: 10 columns over a width of 1e-38 would be 1e39 cells
  // per unit, beyond a float. The tree serves such a scene alone.
  if (!std::isfinite(grid.cells_per_x) || !std::isfinite(grid.cells_per_y)) return std::nullopt;

  const std::size_t cells = static_cast<std::size_t>(grid.columns) * grid.rows;
  std::vector<std::uint32_t> counts(cells, 0);
  std::size_t references = 0;
  // The cell count is added to the allowance, so a few boxes that cover the whole area do not rule
  // out a grid by themselves.
  const std::size_t reference_limit = grid_references_per_entry * eligible.size() + cells;
  for (const auto p : eligible) {
    const domain::Bounds& b = entries[p].world_box;
    const std::uint32_t c0 = grid.column_of(b.min_x);
    const std::uint32_t c1 = grid.column_of(b.max_x);
    const std::uint32_t r0 = grid.row_of(b.min_y);
    const std::uint32_t r1 = grid.row_of(b.max_y);
    // The number of cells a box covers is added and checked before they are visited, so boxes that
    // span the whole grid stop the build early instead of costing a full pass each.
    references += static_cast<std::size_t>(c1 - c0 + 1) * (r1 - r0 + 1);
    if (references > reference_limit) return std::nullopt;
    for (std::uint32_t r = r0; r <= r1; ++r) {
      for (std::uint32_t c = c0; c <= c1; ++c) {
        if (++counts[static_cast<std::size_t>(r) * grid.columns + c] > grid_cell_limit) return std::nullopt;
      }
    }
  }
  // Running sums turn the counts into ranges: counts 2, 0, 3 give starts 0, 2, 2, 5, and cell c
  // owns the positions from `starts[c]` up to `starts[c + 1]`. The extra last element lets the
  // final cell be read like the others.
  grid.starts.resize(cells + 1, 0);
  for (std::size_t c = 0; c < cells; ++c) grid.starts[c + 1] = grid.starts[c] + counts[c];
  grid.positions.resize(references);
  // Topmost first: filled from the last entry in paint order.
  std::vector<std::uint32_t> next(grid.starts.begin(), grid.starts.end() - 1);
  // This pass must cover the same cells as the counting pass above, or the writes would run into
  // the next cell's range.
  for (auto it = eligible.rbegin(); it != eligible.rend(); ++it) {
    const domain::Bounds& b = entries[*it].world_box;
    for (std::uint32_t r = grid.row_of(b.min_y); r <= grid.row_of(b.max_y); ++r) {
      for (std::uint32_t c = grid.column_of(b.min_x); c <= grid.column_of(b.max_x); ++c) {
        grid.positions[next[static_cast<std::size_t>(r) * grid.columns + c]++] = *it;
      }
    }
  }
  return grid;
}

// `stamp` is the scene version the index was built from; a slot with another stamp counts as a
// miss and is overwritten.
struct CacheSlot {
  std::uint64_t stamp = 0;
  SharedHitIndex index;
};

// One cache per thread, so lookups need no lock, but an index built on one thread is not found
// from another, and forgetting scenes affects the calling thread alone.
thread_local std::unordered_map<domain::SceneId, CacheSlot> cache;

// Whether every node from `node` up to the root (the root excluded) exists,
// is visible and, unless `locked_ok`, unlocked; bounded by the node count.
bool chain_open(const domain::Scene& scene, const domain::NodeId& node, bool locked_ok) {
  // The step limit ends the walk when parent links form a cycle; the answer is then false, as for
  // a node detached from the root.
  const std::size_t limit = scene.nodes().size();
  domain::NodeId at = node;
  for (std::size_t steps = 0; steps <= limit; ++steps) {
    if (at == scene.root()) return true;
    const domain::Node* n = scene.node(at);
    if (n == nullptr || !n->visible || (!locked_ok && n->locked) || !n->parent.has_value()) return false;
    at = *n->parent;
  }
  return false;
}

// The nearest node from `from` up to `screen` (inclusive) with interactions.
std::optional<domain::NodeId> interactive_target(const domain::Scene& scene, const domain::NodeId& screen,
                                                 const domain::NodeId& from) {
  // Reaching the screen without interactions gives none, so an interaction on something above the
  // screen does not fire. This holds as long as `from` is the screen or lies below it, which both
  // callers have established.
  const std::size_t limit = scene.nodes().size();
  domain::NodeId at = from;
  for (std::size_t steps = 0; steps <= limit; ++steps) {
    const domain::Node* n = scene.node(at);
    if (n == nullptr) return std::nullopt;
    if (!n->interactions.empty()) return at;
    if (at == screen || !n->parent.has_value()) return std::nullopt;
    at = *n->parent;
  }
  return std::nullopt;
}

}  // namespace index_detail

using namespace index_detail;

// ------------------------------------------------------------ building

HitIndex HitIndex::build(const domain::Scene& scene) {
  // Entries are appended parent before child and earlier sibling before later one, so a higher
  // position is painted later. Queries rest on this: comparing positions is enough to tell which
  // node is on top.
  HitIndex index;
  index.scene_ = scene;
  index.layout_ = layout::of(scene);
  const auto& resolved = *index.layout_;
  struct Visit {
    domain::NodeId id;
    base::Affine2 parent;
    bool parent_eligible;
  };
  std::vector<Visit> pending{{scene.root(), base::Affine2{}, true}};
  std::size_t budget = scene.nodes().size();
  while (!pending.empty()) {
    const Visit visit = std::move(pending.back());
    pending.pop_back();
    // The lookup goes through the index's own `scene_`, not the argument, because `geometry_`
    // keeps the node pointer for later queries.
    const domain::Node* n = index.scene_->node(visit.id);
    if (n == nullptr) continue;
    if (budget-- == 0) break;  // a broken tree lists a node twice
    const auto frame = resolved.get(visit.id);
    const base::Affine2 world = layout::world_of(frame, *n, visit.parent);
    // A hidden or locked node takes its whole subtree out of point queries. The root's own flags
    // are not consulted. Ineligible nodes still get an entry, as `entry_of` must answer for them
    // too.
    const bool eligible =
        visit.parent_eligible && (visit.id == scene.root() || (n->visible && !n->locked));
    if (std::optional<HitEntry> entry = entry_at(*n, frame, world, eligible)) {
      // The map stores the position before the append. `entries_`, `geometry_`, `mesh_once_` and
      // `meshes_` share that position as their index, so the two appends must stay together.
      index.by_node_[visit.id] = index.entries_.size();
      index.entries_.push_back(std::move(*entry));
      index.geometry_.push_back(EntryGeometry{n, hit_rect(*n, *frame)});
    }
    // Pushed in reverse, because the stack hands back the last one first: children A, B, C are
    // then visited as A, B, C, which is paint order. This happens for nodes without an entry as
    // well, so the children of a group are reached.
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) pending.push_back({*it, world, eligible});
  }
  index.stamp_ = scene.stamp();
  // Allocated once the entry count is final: a `std::once_flag` can be neither copied nor moved,
  // so it could not live in a growing vector.
  index.mesh_once_ = std::make_unique<std::once_flag[]>(index.entries_.size());
  index.meshes_ = std::make_unique<std::shared_ptr<const paths::PathMesh>[]>(index.entries_.size());
  std::vector<std::uint32_t> positions;
  // Positions come out ascending, as `build_grid` needs to list its cells topmost first.
  for (std::size_t i = 0; i < index.entries_.size(); ++i) {
    if (index.entries_[i].eligible) positions.push_back(static_cast<std::uint32_t>(i));
  }
  // Without an eligible entry the tree stays empty, which `hit_at` takes as no hit, and no grid is
  // built.
  if (!positions.empty()) TreeBuilder{index.entries_, index.tree_, index.leaf_positions_}.build(positions);
  if (!index.tree_.empty()) index.grid_ = build_grid(index.entries_, positions, index.tree_.front().box);
  index.leaf_boxes_.reserve(index.leaf_positions_.size());
  // A copy of the boxes in leaf order, so scanning a leaf reads neighbouring memory instead of
  // jumping through `entries_`.
  for (const auto p : index.leaf_positions_) index.leaf_boxes_.push_back(index.entries_[p].world_box);
  return index;
}

const HitEntry* HitIndex::entry_of(const domain::NodeId& node) const {
  const auto found = by_node_.find(node);
  return found == by_node_.end() ? nullptr : &entries_[found->second];
}

// ------------------------------------------------------------ point queries

bool HitIndex::stands_inside(const domain::Scene& scene, const domain::NodeId& container,
                             const domain::NodeId& node) const {
  // A direct child of the container stands inside it. For a deeper node the ancestor directly
  // below the container decides: in container > group > rectangle the rectangle counts if the
  // group has no entry, while below a child with an entry it does not, and that child is the one
  // to be hit.
  const domain::Node* n = scene.node(node);
  if (n == nullptr || !n->parent.has_value()) return false;
  if (*n->parent == container) return true;
  const std::size_t limit = scene.nodes().size();
  domain::NodeId at = *n->parent;
  for (std::size_t steps = 0; steps <= limit; ++steps) {
    const domain::Node* a = scene.node(at);
    if (a == nullptr || !a->parent.has_value()) return false;
    if (*a->parent == container) return entry_of(at) == nullptr;
    at = *a->parent;
  }
  return false;
}

std::uint32_t HitGrid::column_of(float x) const {
  // The clamp puts the far edge into the last cell: over a width of 100 with 10 columns, x = 100
  // gives 10 and becomes 9. Building and querying share this function, and it does not decrease
  // with x, so a box that holds a point is listed in the point's cell.
  return static_cast<std::uint32_t>(std::clamp((x - box.min_x) * cells_per_x, 0.0F, static_cast<float>(columns - 1)));
}

std::uint32_t HitGrid::row_of(float y) const {
  return static_cast<std::uint32_t>(std::clamp((y - box.min_y) * cells_per_y, 0.0F, static_cast<float>(rows - 1)));
}

std::optional<Hit> HitIndex::hit_at(const domain::Scene& scene, const std::optional<domain::NodeId>& container,
                                    float x, float y) const {
  // This also turns away NaN and infinite coordinates before `column_of` and `row_of` convert them
  // to integers, where a NaN would be undefined behaviour.
  if (tree_.empty() || !box_holds(tree_.front().box, x, y)) return std::nullopt;
  if (grid_.has_value()) {
    // The cell lists its boxes topmost first: the first that answers wins.
    const std::size_t cell = static_cast<std::size_t>(grid_->row_of(y)) * grid_->columns + grid_->column_of(x);
    for (std::uint32_t i = grid_->starts[cell]; i < grid_->starts[cell + 1]; ++i) {
      const std::uint32_t p = grid_->positions[i];
      // A cell lists boxes that merely touch it, so the point is still tested against the box
      // itself.
      if (!box_holds(entries_[p].world_box, x, y)) continue;
      if (auto hit = candidate_hit(scene, container, p, x, y)) return hit;
    }
    return std::nullopt;
  }
  // Per-thread scratch: a query allocates nothing once warm.
  thread_local std::vector<std::uint32_t> candidates;
  thread_local std::vector<std::uint32_t> stack;
  candidates.clear();
  stack.clear();
  // Only nodes whose box holds the point are pushed: children are tested
  // from their parent, the first child visited first.
  stack.push_back(0);
  while (!stack.empty()) {
    const HitTreeNode& t = tree_[stack.back()];
    stack.pop_back();
    if (t.count == 0) {
      if (box_holds(tree_[t.first + 1].box, x, y)) stack.push_back(t.first + 1);
      if (box_holds(tree_[t.first].box, x, y)) stack.push_back(t.first);
      continue;
    }
    for (std::uint32_t i = t.first; i < t.first + t.count; ++i) {
      if (box_holds(leaf_boxes_[i], x, y)) candidates.push_back(leaf_positions_[i]);
    }
  }
  // The tree is arranged by place, not by paint order, so its candidates are sorted by descending
  // position to try the topmost first.
  std::sort(candidates.begin(), candidates.end(), std::greater<>());
  for (const std::uint32_t p : candidates) {
    if (auto hit = candidate_hit(scene, container, p, x, y)) return hit;
  }
  return std::nullopt;
}

std::optional<Hit> HitIndex::candidate_hit(const domain::Scene& scene, const std::optional<domain::NodeId>& container,
                                           std::uint32_t position, float x, float y) const {
  const HitEntry& entry = entries_[position];
  // A candidate outside the container is passed over rather than ending the search, so a node
  // covering the container from elsewhere does not hide its contents.
  if (container.has_value() && !stands_inside(scene, *container, entry.node)) return std::nullopt;
  // For another version of the scene the stored rectangle and mesh may no longer fit the node. The
  // test then takes the node from the given scene, but keeps the layout and transform of the
  // index.
  if (scene.stamp() != stamp_) {
    if (!scene.nodes().contains_key(entry.node)) return std::nullopt;
    return node_hit(scene, *layout_, entry.node, entry.transform, x, y);
  }
  // The scene is the version the index was built from: its records,
  // rectangles and path meshes hold.
  const EntryGeometry& g = geometry_[position];
  // The world box is only a first sieve. A square of side 100 turned by 45 degrees has a box about
  // 141 wide whose corners lie outside the square; mapping the point back into the node's space
  // rules them out.
  const base::Vec2 q = entry.transform.inverse().transform_point({x, y});
  if (!box_holds(g.hit_rect, q.x, q.y)) return std::nullopt;
  if (const auto* path = g.node->data.get_if<domain::Path>()) {
    if (!path_shows(*path) || !painted_at(*path, mesh_of(position, *path), q)) return std::nullopt;
  }
  return entry.hit();
}

const paths::PathMesh& HitIndex::mesh_of(std::size_t position, const domain::Path& path) const {
  // The mesh is made on the first query that needs it, so building the index does not tessellate
  // paths nobody points at. `call_once` lets threads that share an index ask together, and if the
  // tessellation throws, the next call tries again.
  std::call_once(mesh_once_[position],
                 [&] { meshes_[position] = std::make_shared<const paths::PathMesh>(tessellated(path)); });
  return *meshes_[position];
}

std::optional<Hit> node_hit(const domain::Scene& scene, const domain::layout::Resolved& layout,
                            const domain::NodeId& node, const base::Affine2& world, float x, float y) {
  // Works without an index, from the world transform the caller supplies, so playback can pass a
  // scrolled one. A path is tessellated anew on each call that gets past its rectangle. The
  // visible and locked flags are not read here.
  const domain::Node* n = scene.node(node);
  if (n == nullptr || !scroll::has_own_box(*n)) return std::nullopt;
  const auto frame = layout.get(node);
  if (!frame.has_value()) return std::nullopt;
  const base::Vec2 q = world.inverse().transform_point({x, y});
  if (!box_holds(hit_rect(*n, *frame), q.x, q.y)) return std::nullopt;
  if (const auto* path = n->data.get_if<domain::Path>()) {
    if (!path_shows(*path) || !painted_at(*path, tessellated(*path), q)) return std::nullopt;
  }
  return Hit{world, node, local_bounds(*frame)};
}

// ------------------------------------------------------------ cached queries

SharedHitIndex cached_hit_index(const domain::Scene& scene) {
  auto found = cache.find(scene.id());
  if (found != cache.end() && found->second.stamp == scene.stamp()) return found->second.index;
  auto index = std::make_shared<const HitIndex>(HitIndex::build(scene));
  // Room is made only when a new scene comes in; a new version of a known scene replaces its slot.
  // The slot with the smallest stamp goes, whenever it was last used. An index already handed out
  // lives on through its shared pointer.
  if (found == cache.end() && cache.size() >= cache_limit) {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->second.stamp < oldest->second.stamp) oldest = it;
    }
    cache.erase(oldest);
  }
  cache[scene.id()] = CacheSlot{scene.stamp(), index};
  return index;
}

void forget_cached_scenes_except(std::span<const domain::SceneId> kept) {
  // An empty span clears the calling thread's cache.
  std::erase_if(cache, [&](const auto& slot) { return std::ranges::find(kept, slot.first) == kept.end(); });
}

std::optional<Hit> hit_test(const domain::Scene& scene, float x, float y) {
  if (scene.kind() != domain::SceneKind::TwoD) return std::nullopt;
  return cached_hit_index(scene)->hit_at(scene, std::nullopt, x, y);
}

std::optional<Hit> hit_test_within(const domain::Scene& scene, const domain::NodeId& container, float x, float y) {
  if (scene.kind() != domain::SceneKind::TwoD) return std::nullopt;
  // A container that is hidden, locked or detached, or has such an ancestor below the root, yields
  // no hit before an index is looked up or built.
  if (!chain_open(scene, container, false)) return std::nullopt;
  return cached_hit_index(scene)->hit_at(scene, container, x, y);
}

namespace {

// What the index of `scene` holds for `node`, worked out along the node's
// ancestors alone: its world transform down from the root and `entry_at`'s
// rule. None for a node the root does not reach.
std::optional<Hit> hit_along_ancestors(const domain::Scene& scene, const domain::NodeId& node) {
  // Collected from the node up, so the node is at the front and the root at the back. A chain that
  // ends elsewhere, through a missing parent or a cycle, is refused below.
  std::vector<const domain::Node*> chain;
  const std::size_t limit = scene.nodes().size();
  for (const domain::Node* n = scene.node(node); n != nullptr && chain.size() <= limit;) {
    chain.push_back(n);
    if (n->id == scene.root() || !n->parent.has_value()) break;
    n = scene.node(*n->parent);
  }
  if (chain.empty() || chain.back()->id != scene.root()) return std::nullopt;
  const auto resolved = layout::of(scene);
  base::Affine2 world;
  // Runs from the root down, since each world transform builds on that of its parent, the same
  // composition `HitIndex::build` uses.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) world = layout::world_of(resolved->get((*it)->id), **it, world);
  // The eligibility flag matters to the tree and grid, which this entry never enters, so false
  // does no harm here.
  const std::optional<HitEntry> entry = entry_at(*chain.front(), resolved->get(node), world, false);
  if (!entry) return std::nullopt;
  return entry->hit();
}

}  // namespace

std::optional<Hit> hit_for(const domain::Scene& scene, const domain::NodeId& node) {
  // The index of the scene as it is answers from its table. Without one,
  // the record is worked out along the node's ancestors rather than by
  // indexing the whole scene: a drag changes the scene every frame, and the
  // outlines of what it moves ask for their records each time.
  const auto found = cache.find(scene.id());
  if (found == cache.end() || found->second.stamp != scene.stamp()) return hit_along_ancestors(scene, node);
  const HitEntry* entry = found->second.index->entry_of(node);
  if (entry == nullptr) return std::nullopt;
  return entry->hit();
}

// ------------------------------------------------------------ marquee

std::vector<Hit> enclosed_within(const domain::Scene& scene, const domain::NodeId& container,
                                 const domain::Bounds& rect) {
  std::vector<Hit> out;
  if (scene.kind() != domain::SceneKind::TwoD || !chain_open(scene, container, false)) return out;
  const auto resolved = layout::of(scene);
  // The container's world: its and its ancestors' local transforms, the
  // root's excluded.
  base::Affine2 world;
  {
    std::vector<const domain::Node*> chain;
    domain::NodeId at = container;
    // `chain_open` has already followed these links to the root, so the nodes and their parents
    // exist and the loop ends.
    while (at != scene.root()) {
      const domain::Node* n = scene.node(at);
      chain.push_back(n);
      at = *n->parent;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) world = world * layout::local_of(resolved->get((*it)->id), **it);
  }
  struct Level {
    const domain::Node* node;
    base::Affine2 world;
    std::size_t next = 0;
  };
  std::vector<Level> stack{{scene.node(container), world}};
  std::size_t budget = scene.nodes().size();
  while (!stack.empty()) {
    Level& top = stack.back();
    // The level resumes at its `next` child after a subtree is done, which keeps the results in
    // paint order.
    if (top.next == top.node->children.size()) {
      stack.pop_back();
      continue;
    }
    const domain::NodeId id = top.node->children[top.next++];
    const domain::Node* child = scene.node(id);
    // A skipped child takes its subtree with it, and does not use up the budget.
    if (child == nullptr || !child->visible || child->locked) continue;
    if (budget-- == 0) break;
    const auto frame = resolved->get(id);
    const base::Affine2 child_world = layout::world_of(frame, *child, top.world);
    // A node without a box cannot be enclosed itself, so its children are tried in its place. One
    // with a box is not entered, whether or not it is enclosed. The push may move the levels, so
    // `top` must not be used after it.
    if (!scroll::has_own_box(*child) || !frame.has_value()) {
      stack.push_back(Level{child, child_world});
      continue;
    }
    const domain::Bounds r{frame->origin.x, frame->origin.y, frame->origin.x + frame->width,
                           frame->origin.y + frame->height};
    // All four corners are mapped, as a rotated frame's extremes need not be its minimum and
    // maximum corners. The frame is taken without the stroke allowance.
    const base::Vec2 corners[4] = {child_world.transform_point({r.min_x, r.min_y}),
                                   child_world.transform_point({r.max_x, r.min_y}),
                                   child_world.transform_point({r.min_x, r.max_y}),
                                   child_world.transform_point({r.max_x, r.max_y})};
    // Overlap is not enough: with a marquee from 0 to 100, a frame from 80 to 110 is left out,
    // while one from 80 to 100 counts because the edges are inclusive.
    if (std::ranges::all_of(corners, [&](base::Vec2 c) { return box_holds(rect, c.x, c.y); })) {
      out.push_back(Hit{child_world, id, local_bounds(*frame)});
    }
  }
  return out;
}

// ------------------------------------------------------------ playback

std::optional<PrototypeHit> prototype_hit_test(const domain::Scene& scene, const domain::NodeId& screen,
                                               const scroll::ScrollOffsets& offsets, float x, float y) {
  // Locks are ignored here, unlike in `hit_test_within`: playback responds to locked nodes.
  if (scene.kind() != domain::SceneKind::TwoD || !chain_open(scene, screen, true)) return std::nullopt;
  const auto resolved = layout::of(scene);
  const auto screen_world = offsets.world_of(scene, *resolved, screen);
  if (!screen_world.has_value()) return std::nullopt;

  // Children from last to first, each subtree before its node.
  struct Visit {
    const domain::Node* node;
    base::Affine2 world;
    std::size_t next;  // children left to try, counted from the end
  };
  std::vector<Visit> stack;
  const auto open = [&](const domain::NodeId& id, const base::Affine2& world) {
    const domain::Node* n = scene.node(id);
    // A hidden node or a note is not put on the stack, so its subtree is closed to the pointer
    // too.
    if (n == nullptr || !n->visible || n->data.node_kind() == domain::NodeKind::Note) return;
    stack.push_back(Visit{n, world, n->children.size()});
  };
  open(screen, *screen_world);
  std::optional<Hit> found;
  std::size_t budget = scene.nodes().size() + 1;
  while (!stack.empty() && !found.has_value()) {
    Visit& top = stack.back();
    if (top.next == 0) {
      // The node is tested once its children have been tried without success, as they are painted
      // over it. The first hit in this order is the topmost and ends the loop.
      found = node_hit(scene, *resolved, top.node->id, top.world, x, y);
      stack.pop_back();
      continue;
    }
    --top.next;
    if (budget-- == 0) return std::nullopt;
    const domain::NodeId child = top.node->children[top.next];
    const domain::Node* c = scene.node(child);
    if (c == nullptr) return std::nullopt;
    // The scroll offsets enter through the parent's transform, so a child is tested where it
    // stands after scrolling. The result is a local value because `open` may grow the stack and
    // leave `top` dangling.
    const base::Affine2 world =
        scroll::scrolled_parent_transform(offsets, scene, *resolved, top.node->id, child, top.world) *
        layout::local_of(resolved->get(child), *c);
    open(child, world);
  }
  if (!found.has_value()) return std::nullopt;
  // The topmost hit alone decides. If neither it nor an ancestor up to the screen has
  // interactions, the answer is none, and nodes lying beneath it are not tried.
  const auto target = interactive_target(scene, screen, found->node);
  if (!target.has_value()) return std::nullopt;
  return PrototypeHit{*found, *target};
}

std::optional<PrototypeHit> prototype_hit_for(const domain::Scene& scene, const domain::NodeId& screen,
                                              const domain::NodeId& node, const scroll::ScrollOffsets& offsets) {
  // Gives the same kind of record for a known node, without a point: its scrolled world transform
  // and its interaction target.
  if (scene.kind() != domain::SceneKind::TwoD) return std::nullopt;
  if (!chain_open(scene, screen, true) || !chain_open(scene, node, true)) return std::nullopt;
  // The node must be the screen or lie below it, with no note on the way.
  const auto path = scroll::path_from(scene, screen, node);
  if (!path.has_value()) return std::nullopt;
  {
    const std::size_t limit = scene.nodes().size();
    domain::NodeId at = node;
    // The walk runs up to the node without a parent, not just to the screen. Passing the node
    // count means a cycle and gives none; a missing node does too, so the lookup of `node` after
    // the loop needs no null check.
    for (std::size_t steps = 0;; ++steps) {
      const domain::Node* n = scene.node(at);
      if (n == nullptr || steps > limit) return std::nullopt;
      if (n->data.node_kind() == domain::NodeKind::Note) return std::nullopt;
      if (!n->parent.has_value()) break;
      at = *n->parent;
    }
  }
  const domain::Node* n = scene.node(node);
  const auto resolved = layout::of(scene);
  const auto frame = resolved->get(node);
  if (!scroll::has_own_box(*n) || !frame.has_value()) return std::nullopt;
  const auto world = offsets.world_of(scene, *resolved, node);
  if (!world.has_value()) return std::nullopt;
  const auto target = interactive_target(scene, screen, node);
  if (!target.has_value()) return std::nullopt;
  return PrototypeHit{Hit{*world, node, local_bounds(*frame)}, *target};
}

}  // namespace florn::renderer::hit
