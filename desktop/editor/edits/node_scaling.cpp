// "scalenodes": the default origin from the drawn boxes, and one scale
// command (or a batch of them) with the origin re-expressed per handle
// where the drawn placement of its ancestors differs from the stored one.

#include "editor/edits/node_scaling.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "base/math/affine2.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/documents/edit_texts.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/text/measure.hpp"
#include "domain/document/document.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;

// Also the answer to an empty handle list, which is tested together with the scene kind.
constexpr char kNeeds2d[] = "scale_nodes requires handles in a 2D scene";
constexpr char kNeedsHandles[] = "scale_nodes requires handles";
constexpr char kSingular[] = "node {} has a singular transform";

// Rotation and scale of the node, then `translation`.
base::Affine2 local_placed(const domain::Node& node, base::Vec2 translation) {
  // Only e and f are replaced, so the linear part stays the node's own whether the translation
  // comes from the layout or from the stored transform.
  base::Affine2 local = node.transform.to_affine_2d();
  local.e = translation.x;
  local.f = translation.y;
  return local;
}

// The drawn scene's layout, resolved only once a node asks whose parent
// lays out its children: a node under a parent without auto layout (and the
// root) is never placed, so most scaling needs no layout at all.
class Placement {
 public:
  // Keeps a reference, so the drawn scene must outlive this object.
  explicit Placement(const domain::Scene& drawn) : drawn_(drawn) {}

  // The layout's frame for the node when its parent's auto layout placed it.
  std::optional<domain::layout::ResolvedFrame> placed(const domain::NodeId& id) {
    // This test has to come before the layout is resolved; after it, the first lookup pays for the
    // layout and later ones reuse it.
    if (never_placed(id)) return std::nullopt;
    if (resolved_ == nullptr) resolved_ = layout::of(drawn_);
    std::optional<domain::layout::ResolvedFrame> frame = resolved_->get(id);
    // A node can have a frame without having been placed; it then counts as unplaced and keeps its
    // own translation and size.
    if (frame && frame->placed) return frame;
    return std::nullopt;
  }

 private:
  // Answers true only when the scene itself proves it. A missing node, a missing parent or a
  // parentless node other than the root gives false, which leaves the decision to the resolved
  // layout.
  bool never_placed(const domain::NodeId& id) const {
    const domain::Node* node = drawn_.node(id);
    if (node == nullptr) return false;
    if (!node->parent) return id == drawn_.root();
    const domain::Node* parent = drawn_.node(*node->parent);
    if (parent == nullptr) return false;
    const domain::Frame* frame = parent->data.get_if<domain::Frame>();
    return frame == nullptr || !frame->auto_layout;
  }

  const domain::Scene& drawn_;
  std::shared_ptr<const domain::layout::Resolved> resolved_;
};

// Where the drawn scene puts the node in its parent: the layout's place for
// a placed node, else its own translation.
base::Vec2 drawn_translation(Placement& placement, const domain::Node& node) {
  if (const std::optional<domain::layout::ResolvedFrame> frame = placement.placed(node.id)) return {frame->x, frame->y};
  return {node.transform.translation.x, node.transform.translation.y};
}

// The ancestors of `node`, outermost first, the root included; none when
// one is missing (its id in `missing`) or the walk runs past the node count.
std::optional<std::vector<const domain::Node*>> ancestors_of(const domain::Scene& scene, const domain::Node& node,
                                                              domain::NodeId* missing) {
  std::vector<const domain::Node*> chain;
  std::optional<domain::NodeId> at = node.parent;
  const std::size_t bound = scene.nodes().size();
  while (at) {
    // A parent cycle never reaches a node without a parent, so the walk gives up once the chain
    // outgrows the scene. `missing` is left untouched in that case.
    if (chain.size() > bound) return std::nullopt;
    const domain::Node* parent = scene.node(*at);
    if (parent == nullptr) {
      if (missing != nullptr) *missing = *at;
      return std::nullopt;
    }
    chain.push_back(parent);
    at = parent->parent;
  }
  // Collected from the inside out, but callers multiply parent * child from the outermost
  // transform down.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// The box is in the node's own space, before its rotation, scale and translation. With a layout
// frame, origin and size come from the layout: origin (2, 3) and size 10 by 10 give (2, 3) to (12,
// 13).
std::optional<domain::Bounds> own_box(const std::optional<domain::layout::ResolvedFrame>& frame,
                                      const domain::Node& node) {
  using K = domain::NodeKind;
  const K kind = node.data.node_kind();
  const bool boxed_kind = kind == K::Frame || kind == K::Text || kind == K::Note || kind == K::Path ||
                          kind == K::Image || kind == K::SceneInstance;
  // A placed group fails this test and ends up without a box, so its members are united instead. A
  // note has a box only through this branch.
  if (frame && boxed_kind) {
    return domain::Bounds{frame->origin.x, frame->origin.y, frame->origin.x + frame->width,
                          frame->origin.y + frame->height};
  }
  switch (kind) {
    case K::Frame:
    case K::Image:
    case K::SceneInstance: {
      const std::optional<base::Vec2> size = node.data.stored_size();
      if (!size) return std::nullopt;
      return domain::Bounds{0, 0, size->x, size->y};
    }
    case K::Text: {
      const auto [width, height] = text::measure::measured_size(*node.data.get_if<domain::Text>());
      return domain::Bounds{0, 0, width, height};
    }
    case K::Path:
      return node.data.get_if<domain::Path>()->local_bounds();
    case K::Unknown:
    case K::Group:
    case K::Note:
    case K::Mesh:
    case K::Light:
    case K::Camera:
    case K::Environment:
      return std::nullopt;
  }
  // The switch has no default, so a new NodeKind needs its own case: running past it is undefined
  // behaviour.
  std::unreachable();
}

// The upright box around all four moved corners; two would not do, since a turn changes which
// corner is the smallest. A quarter turn takes (0, 0) to (10, 20) into (-20, 0) to (0, 10).
domain::Bounds transformed(const base::Affine2& t, const domain::Bounds& box) {
  const std::array<base::Vec2, 4> corners = {
      t.transform_point({box.min_x, box.min_y}), t.transform_point({box.max_x, box.min_y}),
      t.transform_point({box.min_x, box.max_y}), t.transform_point({box.max_x, box.max_y})};
  domain::Bounds out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const base::Vec2& p : corners) {
    out.min_x = std::min(out.min_x, p.x);
    out.min_y = std::min(out.min_y, p.y);
    out.max_x = std::max(out.max_x, p.x);
    out.max_y = std::max(out.max_y, p.y);
  }
  return out;
}

bool all_finite(const base::Affine2& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.e) && std::isfinite(t.f);
}

}  // namespace

// Composes the drawn transforms of the ancestors, then walks the subtree depth first with an
// explicit stack, carrying each parent's composed transform along.
std::optional<domain::Bounds> scalable_bounds(const domain::Scene& drawn, const domain::NodeId& node) {
  Placement placement(drawn);
  const domain::Node* start = drawn.node(node);
  if (start == nullptr) return std::nullopt;
  auto chain = ancestors_of(drawn, *start, nullptr);
  if (!chain) return std::nullopt;
  base::Affine2 parent = base::Affine2::identity();
  for (const domain::Node* ancestor : *chain) {
    // The root's own transform is left out, so the box is measured in the space the root's
    // children are placed in.
    if (ancestor->id == drawn.root()) continue;
    parent = parent * local_placed(*ancestor, drawn_translation(placement, *ancestor));
  }
  std::optional<domain::Bounds> united;
  std::vector<std::pair<domain::NodeId, base::Affine2>> stack = {{node, parent}};
  std::size_t visited = 0;
  const std::size_t bound = drawn.nodes().size();
  while (!stack.empty()) {
    // Copied out by value, because pop_back destroys the entry.
    auto [id, outer] = stack.back();
    stack.pop_back();
    // With a cycle among the children the walk stops here and the boxes united so far are the
    // answer, whereas a missing child below makes the whole answer none.
    if (++visited > bound) break;
    const domain::Node* at = drawn.node(id);
    if (at == nullptr) return std::nullopt;
    const std::optional<domain::layout::ResolvedFrame> frame = placement.placed(id);
    const base::Vec2 translation =
        frame ? base::Vec2{frame->x, frame->y} : base::Vec2{at->transform.translation.x, at->transform.translation.y};
    const base::Affine2 composed = outer * local_placed(*at, translation);
    if (const std::optional<domain::Bounds> box = own_box(frame, *at)) {
      const domain::Bounds world = transformed(composed, *box);
      // Only the starting node returns here, before its children are pushed. A descendant with a
      // box joins the union and its children are still visited, so content reaching outside a
      // nested frame widens the result.
      if (id == node) return world;
      united = united ? domain::Bounds{std::min(united->min_x, world.min_x), std::min(united->min_y, world.min_y),
                                       std::max(united->max_x, world.max_x), std::max(united->max_y, world.max_y)}
                      : world;
    }
    for (auto child = at->children.rbegin(); child != at->children.rend(); ++child) {
      stack.emplace_back(*child, composed);
    }
  }
  return united;
}

// Checks the handles, drops those that sit below another handle, maps the origin for each one left
// and builds the command. The document is only read.
std::variant<protocol::Reply, domain::command::Command> scale_nodes_command(
    const domain::Document& document, const domain::SceneId& scene_id, const std::vector<domain::NodeId>& handles,
    float sx, float sy, base::Vec2 origin) {
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr) return protocol::Reply::refused(edit_texts::kNoScene);
  if (handles.empty() || scene->kind() != domain::SceneKind::TwoD) return protocol::Reply::refused(kNeeds2d);
  std::vector<domain::NodeId> sorted = handles;
  // Ids order by their 16 bytes.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (const domain::NodeId& handle : sorted) {
    // All handles are checked before the next loop, which dereferences each one without a test.
    if (scene->node(handle) == nullptr) return refuse(edit_texts::kNoNode, handle);
  }
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  Placement placement(*drawn);
  std::vector<std::pair<domain::NodeId, base::Vec2>> kept;
  for (const domain::NodeId& handle : sorted) {
    domain::NodeId missing;
    auto chain = ancestors_of(*scene, *scene->node(handle), &missing);
    if (!chain) return refuse(edit_texts::kNoNode, missing);
    // A node below another handle already scales with it; scaling it again would turn a factor of
    // 2 into 4. The chain includes the root, so the root as a handle absorbs all the others.
    const bool under_handle = std::any_of(chain->begin(), chain->end(), [&](const domain::Node* ancestor) {
      return std::binary_search(sorted.begin(), sorted.end(), ancestor->id);
    });
    if (under_handle) continue;
    base::Affine2 drawn_parent = base::Affine2::identity();
    base::Affine2 stored_parent = base::Affine2::identity();
    for (const domain::Node* ancestor : *chain) {
      const base::Vec2 own{ancestor->transform.translation.x, ancestor->transform.translation.y};
      stored_parent = stored_parent * local_placed(*ancestor, own);
      // The stored chain takes in the root's transform and the drawn chain does not, as in
      // `scalable_bounds`, so the two can differ even without auto layout.
      if (ancestor->id == scene->root()) continue;
      drawn_parent = drawn_parent * local_placed(*ancestor, drawn_translation(placement, *ancestor));
    }
    base::Vec2 mapped = origin;
    // With equal chains the origin passes through unchanged: no rounding from an inverse, and no
    // refusal for a parent that cannot be inverted.
    if (!(drawn_parent == stored_parent)) {
      const base::Affine2 inverse = drawn_parent.inverse();
      if (!all_finite(inverse)) return refuse(kSingular, handle);
      // Into the parent's space by the drawn chain, back out by the stored one. With a parent
      // drawn at (55, 52) but stored at (99, 99), unturned and unscaled, origin (60, 60) becomes
      // (5, 8) and then (104, 107).
      mapped = stored_parent.transform_point(inverse.transform_point(origin));
    }
    kept.emplace_back(handle, mapped);
  }
  if (kept.empty()) return protocol::Reply::refused(kNeedsHandles);
  // One ScaleNodes carries a single origin, so the handles share a command only when their mapped
  // origins are exactly equal; otherwise each gets its own within one batch.
  const bool agree = std::all_of(kept.begin(), kept.end(), [&](const auto& entry) {
    return entry.second.x == kept.front().second.x && entry.second.y == kept.front().second.y;
  });
  if (agree) {
    std::vector<domain::NodeId> nodes;
    for (const auto& entry : kept) nodes.push_back(entry.first);
    return cmd::Command(cmd::ScaleNodes{scene_id, std::move(nodes), sx, sy, kept.front().second.x,
                                        kept.front().second.y});
  }
  std::vector<cmd::Command> each;
  for (const auto& [node, at] : kept) each.emplace_back(cmd::ScaleNodes{scene_id, {node}, sx, sy, at.x, at.y});
  return cmd::Command(cmd::Batch(std::move(each)));
}

}  // namespace florn::renderer::window
