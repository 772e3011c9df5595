/*
 * Works out where nodes of a prototype view appear once scrolling is applied, how far a frame can
 * scroll, and which scrolling frame lies under a point. Offsets are kept per frame as given, and
 * the axis mask is applied when they are used. World transforms are built parent first, since a
 * child's step needs its container's world; fixed and sticky children look up further ancestors
 * through world_of, which in turn uses the same step. Extents are measured in the frame's own
 * space and ignore offsets, so scroll room does not change while scrolling. Upward and downward
 * walks are bounded by the node count, so a cyclic scene ends them.
 */
#include "renderer/interaction/scroll/scroll_offsets.hpp"

#include <algorithm>
#include <utility>

#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::scroll {

namespace offsets_detail {

base::Affine2 translation(float x, float y) { return base::Affine2{1.0F, 0.0F, 0.0F, 1.0F, x, y}; }

Box frame_rect(const domain::layout::ResolvedFrame& frame) {
  return Box{frame.origin.x, frame.origin.y, frame.origin.x + frame.width, frame.origin.y + frame.height};
}

// An empty accumulator means no content so far. The first box is taken as it is; joining it with a
// zero box would wrongly pull the origin into the bounds.
void extend(std::optional<Box>& acc, const Box& box) {
  if (!acc.has_value()) {
    acc = box;
    return;
  }
  acc->min_x = std::min(acc->min_x, box.min_x);
  acc->min_y = std::min(acc->min_y, box.min_y);
  acc->max_x = std::max(acc->max_x, box.max_x);
  acc->max_y = std::max(acc->max_y, box.max_y);
}

bool clips(const domain::Node& node) {
  const auto* frame = node.data.get_if<domain::Frame>();
  return frame != nullptr && frame->clips_content;
}

// The node's world transform from its parent's, scroll included.
std::optional<base::Affine2> child_world(const ScrollOffsets& offsets, const domain::Scene& scene,
                                         const Resolved& layout, const domain::NodeId& parent,
                                         const base::Affine2& parent_world, const domain::NodeId& child) {
  const domain::Node* node = scene.node(child);
  if (node == nullptr) return std::nullopt;
  // The parent step stands on the left: a point goes through the child's local transform first,
  // then through scrolling and the container's world.
  return scrolled_parent_transform(offsets, scene, layout, parent, child, parent_world) *
         layout::local_of(layout.get(child), *node);
}

}  // namespace offsets_detail

using namespace offsets_detail;

// ------------------------------------------------------------ ScrollOffsets

base::Vec2 ScrollOffsets::of(const domain::NodeId& frame) const {
  const auto found = entries_.find(frame);
  return found == entries_.end() ? base::Vec2{} : found->second;
}

void ScrollOffsets::set(const domain::NodeId& frame, float x, float y) { entries_[frame] = base::Vec2{x, y}; }

void ScrollOffsets::remove_under(const domain::Scene& scene, const domain::NodeId& root) {
  // An entry goes when a path leads from the root to its frame, the root itself included. A frame
  // the scene no longer holds has no path, so its entry stays. The scene passed in must therefore
  // still contain the frames to be dropped.
  std::erase_if(entries_, [&](const auto& entry) { return path_from(scene, root, entry.first).has_value(); });
}

std::optional<base::Affine2> ScrollOffsets::world_of(const domain::Scene& scene, const Resolved& layout,
                                                     const domain::NodeId& node) const {
  // The chain from the node up to the node without a parent.
  std::vector<domain::NodeId> chain{node};
  const std::size_t limit = scene.nodes().size();
  for (;;) {
    const domain::Node* current = scene.node(chain.back());
    if (current == nullptr) return std::nullopt;
    if (!current->parent.has_value()) break;
    // A chain of distinct ids cannot be longer than the node count, so a longer one has met the
    // same node twice.
    if (chain.size() > limit) return std::nullopt;
    chain.push_back(*current->parent);
  }
  const domain::Node* top = scene.node(chain.back());
  // The top node has no container, so no scroll step applies and its local transform is its world.
  base::Affine2 world = layout::local_of(layout.get(chain.back()), *top);
  // The chain runs from the node upwards, so it is read backwards: chain[i] is the parent and
  // chain[i − 1] the child to step into. The step may call world_of again for a fixed or sticky
  // child, but for the parent or something above it, so the recursion climbs and ends.
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    const auto next = child_world(*this, scene, layout, chain[i], world, chain[i - 1]);
    if (!next.has_value()) return std::nullopt;
    world = *next;
  }
  return world;
}

// ------------------------------------------------------------ frames

bool has_own_box(const domain::Node& node) {
  switch (node.data.node_kind()) {
    case domain::NodeKind::Frame:
    case domain::NodeKind::Text:
    case domain::NodeKind::Path:
    case domain::NodeKind::Image:
    case domain::NodeKind::Note:
    case domain::NodeKind::SceneInstance:
      return true;
    case domain::NodeKind::Unknown:
    case domain::NodeKind::Group:
    case domain::NodeKind::Mesh:
    case domain::NodeKind::Light:
    case domain::NodeKind::Camera:
    case domain::NodeKind::Environment:
      return false;
  }
  // Reaching this point is undefined behaviour. A new node kind needs a case above, where its
  // choice also decides whether it counts in content bounds and hit tests.
  std::unreachable();
}


bool is_scrolling_frame(const domain::Node& node) {
  const auto* frame = node.data.get_if<domain::Frame>();
  return frame != nullptr && frame->scroll.has_value();
}

// Stored offsets are not limited to the frame's axis, so callers mask them here: (30, 50) on a
// vertical frame becomes (0, 50).
base::Vec2 masked_offset(const domain::Node& node, base::Vec2 offset) {
  const auto* frame = node.data.get_if<domain::Frame>();
  if (frame == nullptr || !frame->scroll.has_value()) return {};
  switch (*frame->scroll) {
    case domain::ScrollAxis::Horizontal:
      return {offset.x, 0.0F};
    case domain::ScrollAxis::Vertical:
      return {0.0F, offset.y};
    case domain::ScrollAxis::Both:
      return offset;
  }
  std::unreachable();
}

base::Vec2 viewport_of(const domain::Node& node, const Resolved& layout) {
  // A node with neither a resolved frame nor a stored size gets a zero viewport.
  if (const auto frame = layout.get(node.id)) return {frame->width, frame->height};
  return node.data.stored_size().value_or(base::Vec2{});
}

// ------------------------------------------------------------ transforms

base::Affine2 scrolled_parent_transform(const ScrollOffsets& offsets, const domain::Scene& scene,
                                        const Resolved& layout, const domain::NodeId& container,
                                        const domain::NodeId& child, const base::Affine2& container_world) {
  // Scrolling comes first, and applies to any child; the rest computes an extra shift for fixed
  // and sticky children. Wherever something needed for that shift is missing, the function falls
  // back to the plain scrolled transform.
  const domain::Node* k = scene.node(container);
  if (k == nullptr) return container_world;
  base::Affine2 ct = container_world;
  if (is_scrolling_frame(*k)) {
    const base::Vec2 o = masked_offset(*k, offsets.of(container));
    // Content moves against the offset: at (0, 100) the children go up by 100. The translation is
    // on the right, so it is measured in the container's own units.
    ct = container_world * translation(-o.x, -o.y);
  }
  const domain::Node* n = scene.node(child);
  if (n == nullptr) return ct;
  const auto* sticky = std::get_if<domain::ScrollPosition::Sticky>(&n->scroll_position.kind);
  const bool fixed = std::holds_alternative<domain::ScrollPosition::Fixed>(n->scroll_position.kind);
  if (sticky == nullptr && !fixed) return ct;

  // The reference frame: the first scrolling frame from the container up.
  const domain::Node* f = k;
  const std::size_t limit = scene.nodes().size();
  // The container may be a plain group or frame inside the scrolling one, so the search climbs
  // until it meets a scroll axis. Without one there is nothing to be fixed or stuck to.
  for (std::size_t steps = 0; f != nullptr && !is_scrolling_frame(*f); ++steps) {
    if (steps > limit || !f->parent.has_value()) return ct;
    f = scene.node(*f->parent);
  }
  if (f == nullptr) return ct;
  const auto fw = offsets.world_of(scene, layout, f->id);
  if (!fw.has_value()) return ct;
  const auto& frame = *f->data.get_if<domain::Frame>();
  const domain::ScrollAxis axis = *frame.scroll;
  const bool horizontal = axis != domain::ScrollAxis::Vertical;
  const bool vertical = axis != domain::ScrollAxis::Horizontal;

  base::Affine2 fw_here = *fw;
  base::Vec2 adj{};
  if (fixed) {
    const base::Vec2 o = offsets.of(f->id);
    // Gives back what scrolling took away: content shifted by −100 gets +100 and stays put. The
    // mask matches the one used for scrolling, so an offset on the idle axis adds no shift.
    adj = {horizontal ? o.x : 0.0F, vertical ? o.y : 0.0F};
  } else {
    const auto kw = offsets.world_of(scene, layout, container);
    if (!kw.has_value()) return ct;
    // The caller's container_world need not be the one world_of computes. Going through the
    // inverse of kw carries the frame's world over into the caller's space; when the two agree,
    // the result is fw itself.
    fw_here = container_world * kw->inverse() * *fw;
    const auto nb = node_box(scene, layout, child);
    if (!nb.has_value()) return ct;
    const base::Affine2 nw = ct * layout::local_of(layout.get(child), *n);
    // The child's box where scrolling alone would put it, in the reference frame's space, so that
    // it can be compared with the viewport edges 0, w and h.
    const Box s = map_box(fw_here.inverse() * nw, *nb);
    std::optional<Box> limit_box;
    // The container's end is a limit only when the container is not the scrolling frame itself.
    if (sticky->until == domain::StickyUntil::ParentEnds && k != f) {
      if (const auto kb = node_box(scene, layout, container)) {
        limit_box = rect_between(fw_here, container_world, *kb);
      }
    }
    const float o = sticky->offset;
    const float w = frame.size.x;
    const float h = frame.size.y;
    switch (sticky->edge) {
      case domain::StickyEdge::Top:
        if (vertical) {
          // With offset 10 and the child scrolled to −40, the shift is 50; at 60 it is still below
          // the line and the max gives 0. The limit then stops the child at the container's end:
          // if it spans −40 to 0 and the container ends at 30, the shift is cut to 30.
          adj.y = std::max(o - s.min_y, 0.0F);
          if (limit_box) adj.y = std::min(adj.y, limit_box->max_y - s.max_y);
        }
        break;
      case domain::StickyEdge::Bottom:
        if (vertical) {
          // The mirror of Top, with shifts of zero or less: for h 400, offset 10 and a lower edge
          // at 420, the child moves by −30. The limit keeps its upper edge from passing the
          // container's start.
          adj.y = std::min(h - o - s.max_y, 0.0F);
          if (limit_box) adj.y = std::max(adj.y, limit_box->min_y - s.min_y);
        }
        break;
      case domain::StickyEdge::Left:
        if (horizontal) {
          adj.x = std::max(o - s.min_x, 0.0F);
          if (limit_box) adj.x = std::min(adj.x, limit_box->max_x - s.max_x);
        }
        break;
      case domain::StickyEdge::Right:
        if (horizontal) {
          adj.x = std::min(w - o - s.max_x, 0.0F);
          if (limit_box) adj.x = std::max(adj.x, limit_box->min_x - s.min_x);
        }
        break;
    }
  }
  // The shift was found in the frame's space, so it is turned and scaled into the space of ct as a
  // vector, without the frame's position. Adding it to e and f moves the child without changing
  // its orientation.
  const base::Vec2 moved = fw_here.transform_vector(adj);
  ct.e += moved.x;
  ct.f += moved.y;
  return ct;
}

// ------------------------------------------------------------ extents

Box map_box(const base::Affine2& transform, const Box& box) {
  // Under rotation any corner may become an extreme, so two opposite ones are not enough. A
  // quarter turn taking (x, y) to (−y, x) maps 0..10 by 0..20 to −20..0 by 0..10.
  const base::Vec2 corners[4] = {
      transform.transform_point({box.min_x, box.min_y}), transform.transform_point({box.max_x, box.min_y}),
      transform.transform_point({box.min_x, box.max_y}), transform.transform_point({box.max_x, box.max_y})};
  Box out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const auto& c : corners) {
    out.min_x = std::min(out.min_x, c.x);
    out.min_y = std::min(out.min_y, c.y);
    out.max_x = std::max(out.max_x, c.x);
    out.max_y = std::max(out.max_y, c.y);
  }
  return out;
}

void content_bounds(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& node,
                    const base::Affine2& parent, std::optional<Box>& accumulator) {
  // Iterative: a deep scene must not exhaust the stack. The union does not
  // depend on the visiting order.
  std::vector<std::pair<domain::NodeId, base::Affine2>> pending{{node, parent}};
  std::size_t budget = scene.nodes().size() + 1;
  while (!pending.empty()) {
    auto [id, p] = std::move(pending.back());
    pending.pop_back();
    const domain::Node* n = scene.node(id);
    if (n == nullptr || !n->visible || n->mask) continue;
    if (std::holds_alternative<domain::ScrollPosition::Fixed>(n->scroll_position.kind)) continue;
    if (n->data.node_kind() == domain::NodeKind::Note) continue;
    if (budget-- == 0) break;  // a node listed under two parents or a cycle
    const auto frame = layout.get(id);
    const base::Affine2 w = layout::world_of(frame, *n, p);
    // The resolved rectangle is in the node's own space and has to pass through its world before
    // joining. Groups add no box, but their children are still visited.
    if (has_own_box(*n) && frame.has_value()) extend(accumulator, map_box(w, frame_rect(*frame)));
    if (clips(*n)) continue;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) pending.emplace_back(*it, w);
  }
}

base::Vec2 max_offset(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& frame,
                      float viewport_width, float viewport_height) {
  const domain::Node* n = scene.node(frame);
  if (n == nullptr) return {};
  std::optional<Box> content;
  // The identity parent keeps the bounds in the frame's own coordinates, free of its position and
  // its current offset.
  for (const auto& child : n->children) content_bounds(scene, layout, child, base::Affine2{}, content);
  if (!content.has_value()) return {};
  // Content reaching 1100 in a viewport of 400 leaves 700 of room; content ending at 300 gives
  // −100, which becomes 0.
  return {std::max(content->max_x - viewport_width, 0.0F), std::max(content->max_y - viewport_height, 0.0F)};
}

std::optional<Box> node_box(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& node) {
  const domain::Node* n = scene.node(node);
  if (n == nullptr) return std::nullopt;
  if (has_own_box(*n)) {
    if (const auto frame = layout.get(node)) return frame_rect(*frame);
  }
  std::optional<Box> content;
  // Also reached by a kind with a box of its own when the layout has no entry for it.
  for (const auto& child : n->children) content_bounds(scene, layout, child, base::Affine2{}, content);
  return content;
}

Box rect_between(const base::Affine2& a, const base::Affine2& b, const Box& rect) {
  // Takes the rectangle from the space of b to that of a: if b lies 100 below a, a span of 0..50
  // in y becomes 100..150.
  return map_box(a.inverse() * b, rect);
}

std::optional<std::vector<domain::NodeId>> path_from(const domain::Scene& scene, const domain::NodeId& root,
                                                     const domain::NodeId& node) {
  std::vector<domain::NodeId> path{node};
  const std::size_t limit = scene.nodes().size();
  while (path.back() != root) {
    const domain::Node* current = scene.node(path.back());
    if (current == nullptr || !current->parent.has_value()) return std::nullopt;
    if (path.size() > limit) return std::nullopt;
    path.push_back(*current->parent);
  }
  // When the node is the root itself, the loop does not run and nothing has looked it up yet, so a
  // missing root is caught here.
  if (scene.node(node) == nullptr) return std::nullopt;
  std::reverse(path.begin(), path.end());
  return path;
}

// ------------------------------------------------------------ point lookup

std::optional<domain::NodeId> scrollable_at(const domain::Scene& scene, const Resolved& layout,
                                            const ScrollOffsets& offsets, const domain::NodeId& node, float x,
                                            float y) {
  // One level of a depth-first walk. The hit test is done on opening, but the node is considered
  // only after its children.
  struct Visit {
    domain::NodeId id;
    base::Affine2 world;
    bool inside = false;
    bool scrolling = false;
    std::size_t next = 0;  // children left to try, counted from the end
  };
  const base::Vec2 p{x, y};
  // Opens a node; false when it and everything below it cannot answer.
  const auto open = [&](const domain::NodeId& id, const base::Affine2& world, std::vector<Visit>& stack) {
    const domain::Node* n = scene.node(id);
    if (n == nullptr || !n->visible) return;
    const auto frame = layout.get(id);
    bool inside = false;
    if (has_own_box(*n) && frame.has_value()) {
      // The point is taken into the node's space, so the test also holds for rotated or scaled
      // nodes. The box edges count as inside.
      const base::Vec2 q = world.inverse().transform_point(p);
      const Box r = frame_rect(*frame);
      inside = r.min_x <= q.x && q.x <= r.max_x && r.min_y <= q.y && q.y <= r.max_y;
    }
    // Outside a clipping frame its children cannot be hit either. Without clipping the node is
    // still opened, because children may reach beyond its box.
    if (clips(*n) && !inside) return;
    // Starting at the child count makes the walk try the last child first, which is the topmost
    // one.
    stack.push_back(Visit{id, world, inside, is_scrolling_frame(*n), n->children.size()});
  };

  const auto root_world = offsets.world_of(scene, layout, node);
  if (!root_world.has_value()) return std::nullopt;
  std::vector<Visit> stack;
  open(node, *root_world, stack);
  std::size_t budget = scene.nodes().size() + 1;
  while (!stack.empty()) {
    Visit& top = stack.back();
    if (top.next == 0) {
      // The children have been tried by now, so an inner scrolling frame wins over the one around
      // it. A box that does not scroll is passed over, and the search goes on to whatever lies
      // behind it.
      if (top.inside && top.scrolling) return top.id;
      stack.pop_back();
      continue;
    }
    --top.next;
    // The budget counts child steps; running out means nodes are being met repeatedly, and the
    // lookup gives up without an answer.
    if (budget-- == 0) return std::nullopt;
    const domain::Node* n = scene.node(top.id);
    const domain::NodeId child = n->children[top.next];
    const auto world = child_world(offsets, scene, layout, top.id, top.world, child);
    // Opening may grow the stack and invalidate the reference top, so what is needed from it is
    // copied or computed before this call. A child missing from the scene is skipped.
    if (world.has_value()) open(child, *world, stack);
  }
  return std::nullopt;
}

}  // namespace florn::renderer::scroll
