/*
 * Works out scroll offsets for playback from a scene and its resolved layout. Gesture and settle
 * offsets share one path: look up the frame's scroll room, clamp the request to it, then band or
 * snap the result and mask it to the frame's axes. Bringing a node into view instead composes
 * transforms from the scrolling frame down to that node. Starting offsets are built from that same
 * search, inner frames before outer ones, because an outer result can depend on offsets already
 * stored for frames inside it.
 */
#include "renderer/interaction/scroll/scroll_gestures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/text/format.hpp"
#include "domain/scene/overrides.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::scroll {

std::string ScrollTargetErrorCases::NotOnScreen::message() const {
  return fmt::format("scroll target {} is not on the current prototype screen", target.to_string());
}
std::string ScrollTargetErrorCases::NoScrollingFrame::message() const {
  return fmt::format(
      "scroll target {} has no scrolling frame above it on this screen; give one of its ancestor frames a scroll "
      "axis first",
      target.to_string());
}
std::string ScrollTargetErrorCases::NoBox::message() const {
  return fmt::format("scroll target {} has no box to bring into view", target.to_string());
}

namespace gestures_detail {

// NaN stays NaN, as the rubber band expects.
float clamp_room(float v, float max) { return std::min(std::max(v, 0.0F), max); }

// The scalar clamp passes NaN through only because the value is the first argument of std::max and
// std::min; with the arguments swapped, NaN would turn into 0.
base::Vec2 clamp_room(base::Vec2 v, base::Vec2 max) { return {clamp_room(v.x, max.x), clamp_room(v.y, max.y)}; }

struct Room {
  const domain::Node* node = nullptr;
  base::Vec2 viewport;
  base::Vec2 max;
};

// Empty for a missing node or one that does not scroll. Callers rely on this check when they
// dereference the Frame payload without testing it. The node pointer refers into the scene, so a
// Room must not outlive it.
std::optional<Room> room_of(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& frame) {
  const domain::Node* node = scene.node(frame);
  if (node == nullptr || !is_scrolling_frame(*node)) return std::nullopt;
  const base::Vec2 view = viewport_of(*node, layout);
  return Room{node, view, max_offset(scene, layout, frame, view.x, view.y)};
}

// Inside the room `over` is 0 and the clamped value comes back unchanged. Beyond it the overshoot
// grows ever more slowly and stays below `length`: a request of -100 with length 400 gives 0.55 *
// 100 / 400 = 0.1375, then 400 * (1 - 1 / 1.1375), so about -48.4 is shown. The divisor is at
// least 1, so a zero length does not divide by zero.
float banded(float requested, float clamped, float length) {
  const float over = requested - clamped;
  const float divisor = std::isnan(length) ? 1.0F : std::max(length, 1.0F);
  const float sign = over < 0.0F ? -1.0F : 1.0F;
  return clamped + sign * length * (1.0F - 1.0F / (1.0F + rubber_band * std::abs(over) / divisor));
}

base::Affine2 shift(base::Vec2 by) { return base::Affine2{1, 0, 0, 1, by.x, by.y}; }

}  // namespace gestures_detail

using namespace gestures_detail;

base::Vec2 gesture_offset(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& frame,
                          base::Vec2 requested) {
  const auto room = room_of(scene, layout, frame);
  if (!room.has_value()) return {};
  const base::Vec2 clamped = clamp_room(requested, room->max);
  const auto& payload = *room->node->data.get_if<domain::Frame>();
  if (!payload.bounce) return masked_offset(*room->node, clamped);
  return masked_offset(*room->node, {banded(requested.x, clamped.x, payload.size.x),
                                     banded(requested.y, clamped.y, payload.size.y)});
}

base::Vec2 settle_offset(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& frame,
                         base::Vec2 requested, domain::ScrollSnap snap) {
  const auto room = room_of(scene, layout, frame);
  if (!room.has_value()) return {};
  const base::Vec2 clamped = clamp_room(requested, room->max);
  base::Vec2 result = clamped;
  switch (snap) {
    case domain::ScrollSnap::Off:
      break;
    case domain::ScrollSnap::Children: {
      // Each axis picks its nearest child edge on its own, so x and y may come from different
      // children. Edges are clamped to the room first: with edges at 0, 300 and 700, room 600 and
      // a request of 480, the candidates are 0, 300 and 600, and 600 wins. On a tie the earlier
      // child stays, and without a usable child the clamped offset stands.
      float best_x = std::numeric_limits<float>::infinity();
      float best_y = best_x;
      for (const auto& id : room->node->children) {
        const domain::Node* child = scene.node(id);
        if (child == nullptr || !child->visible) continue;
        const auto box = node_box(scene, layout, id);
        if (!box.has_value()) continue;
        const Box mapped = map_box(layout::local_of(layout.get(id), *child), *box);
        const base::Vec2 candidate = clamp_room({mapped.min_x, mapped.min_y}, room->max);
        if (std::abs(candidate.x - requested.x) < best_x) {
          best_x = std::abs(candidate.x - requested.x);
          result.x = candidate.x;
        }
        if (std::abs(candidate.y - requested.y) < best_y) {
          best_y = std::abs(candidate.y - requested.y);
          result.y = candidate.y;
        }
      }
      break;
    }
    case domain::ScrollSnap::Page:
      // With a 400 viewport and 600 of room, 250 rounds to page 1 and rests at 400. At 600 the
      // ratio 1.5 rounds to page 2, or 800, which the clamp in the return brings back to 600.
      result = {std::round(clamped.x / std::max(room->viewport.x, 1.0F)) * room->viewport.x,
                std::round(clamped.y / std::max(room->viewport.y, 1.0F)) * room->viewport.y};
      break;
  }
  return masked_offset(*room->node, clamp_room(result, room->max));
}

base::Result<ScrollDestination, ScrollTargetError> destination(const domain::Scene& scene,
                                                               const domain::NodeId& root,
                                                               const domain::NodeId& target,
                                                               const ScrollOffsets& offsets, bool start_mode,
                                                               const std::optional<domain::NodeId>& designated) {
  const auto resolved = layout::of(scene);
  const auto path = path_from(scene, root, target);
  if (!path.has_value()) return std::unexpected(ScrollTargetError::NotOnScreen{target});
  std::optional<std::size_t> scroller;
  // Walks up from the target's parent, so the target itself is never chosen even if it scrolls. In
  // start mode other scrolling frames are passed over until the designated one is met.
  for (std::size_t i = path->size() - 1; i-- > 0;) {
    const domain::Node* n = scene.node((*path)[i]);
    if (n == nullptr || !is_scrolling_frame(*n)) continue;
    if (start_mode && (!designated.has_value() || *designated != n->id)) continue;
    scroller = i;
    break;
  }
  if (!scroller.has_value()) return std::unexpected(ScrollTargetError::NoScrollingFrame{target});
  // Starts below the chosen frame and leaves out that frame's own offset, so the result is an
  // absolute offset and not a change to the current one.
  base::Affine2 m;
  for (std::size_t i = *scroller + 1; i < path->size(); ++i) {
    const domain::Node* n = scene.node((*path)[i]);
    if (n == nullptr) return std::unexpected(ScrollTargetError::NotOnScreen{target});
    m = m * layout::local_of(resolved->get(n->id), *n);
    // Scrolling frames in between occur only in start mode, since otherwise the nearest one was
    // chosen. Their offsets move the target: an inner frame at y 300 scrolled by 50, with the
    // target at 100 inside it, puts the target at 350. The target's own scroll moves its content,
    // not its box, so it is left out.
    if (i + 1 < path->size() && is_scrolling_frame(*n)) {
      const base::Vec2 o = masked_offset(*n, offsets.of(n->id));
      m = m * shift({-o.x, -o.y});
    }
  }
  const auto box = node_box(scene, *resolved, target);
  if (!box.has_value()) return std::unexpected(ScrollTargetError::NoBox{target});
  const Box mapped = map_box(m, *box);
  const domain::Node& frame = *scene.node((*path)[*scroller]);
  const base::Vec2 corner = masked_offset(frame, {mapped.min_x, mapped.min_y});
  const base::Vec2 view = viewport_of(frame, *resolved);
  const base::Vec2 max = max_offset(scene, *resolved, frame.id, view.x, view.y);
  return ScrollDestination{frame.id, clamp_room(corner, max)};
}

void apply_start_offsets(const domain::Scene& scene, const domain::NodeId& root, const domain::NodeId& node,
                         ScrollOffsets& offsets) {
  // Post-order without recursion: a node's children before the node.
  struct Visit {
    const domain::Node* node;
    std::size_t next = 0;
  };
  std::vector<Visit> stack;
  const auto open = [&](const domain::NodeId& id) {
    const domain::Node* n = scene.node(id);
    if (n != nullptr && n->visible) stack.push_back(Visit{n});
  };
  open(node);
  // Every child step spends one unit. A proper tree never runs out, while a cycle among children
  // ends the walk here and keeps the offsets set so far.
  std::size_t budget = scene.nodes().size() + 1;
  while (!stack.empty()) {
    Visit& top = stack.back();
    if (top.next < top.node->children.size()) {
      if (budget-- == 0) return;
      // Pushing may reallocate the stack and leave `top` dangling, so the loop continues at once
      // and fetches it again.
      open(top.node->children[top.next++]);
      continue;
    }
    const domain::Node* n = top.node;
    stack.pop_back();
    if (!is_scrolling_frame(*n)) continue;
    const auto* layer = std::get_if<domain::ScrollStart::Layer>(&n->data.get_if<domain::Frame>()->start.kind);
    if (layer == nullptr) continue;
    // Passing this frame's id keeps a nearer scrolling frame above the layer from being moved in
    // its place. On failure the stored offset is left untouched.
    if (const auto found = destination(scene, root, layer->node, offsets, true, n->id)) {
      offsets.set(n->id, found->offset.x, found->offset.y);
    }
  }
}

ScrollOffsets initial_scroll_offsets(const domain::Document& document, const domain::SceneId& scene,
                                     const std::optional<domain::NodeId>& artboard) {
  ScrollOffsets offsets;
  const domain::Scene* stored = document.scene(scene);
  if (stored == nullptr) return offsets;
  const auto drawn = document.drawn(*stored, domain::Overrides{});
  const domain::NodeId root = artboard.value_or(drawn->root());
  apply_start_offsets(*drawn, root, root, offsets);
  return offsets;
}

}  // namespace florn::renderer::scroll
