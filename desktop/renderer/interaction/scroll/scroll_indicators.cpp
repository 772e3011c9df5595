/*
 * Turns a frame's scroll offset and remaining room into bar quads at the right and bottom edges of
 * its viewport, placed through the frame's world transform. Settings and the axis decide first
 * whether a bar is due; then one quad, one draw run and one registration are appended together, so
 * the indices in the list stay in step. The second function gives a screen walk the parent
 * transform for a child, with scrolling included.
 */
#include "renderer/interaction/scroll/scroll_indicators.hpp"

#include <algorithm>

namespace florn::renderer::scroll {

void push_scroll_indicators(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& frame,
                            const base::Affine2& frame_world, const ScrollOffsets& offsets,
                            scene_draw::DrawList& list) {
  const domain::Node* node = scene.node(frame);
  if (node == nullptr || !is_scrolling_frame(*node)) return;
  const auto& payload = *node->data.get_if<domain::Frame>();
  switch (payload.scrollbars) {
    case domain::ScrollbarMode::Never:
      return;
    case domain::ScrollbarMode::WhileScrolling:
      // Tests for an entry, not for a non-zero offset: a frame scrolled back to the top still has
      // its entry and keeps its bar.
      if (!offsets.contains(frame)) return;
      break;
    case domain::ScrollbarMode::Always:
      break;
  }
  const std::uint8_t setting = payload.scrollbars == domain::ScrollbarMode::Always ? 1 : 0;
  const base::Vec2 view = viewport_of(*node, layout);
  const float w = view.x;
  const float h = view.y;
  const base::Vec2 max = max_offset(scene, layout, frame, w, h);
  const base::Vec2 o = offsets.of(frame);
  const domain::ScrollAxis axis = *payload.scroll;

  const auto push = [&](base::Vec2 position, base::Vec2 size) {
    // Only the corner is mapped to world space. The size stays in frame units because the axes
    // carry the frame's scale and rotation.
    const base::Vec2 origin = frame_world.transform_point(position);
    scene_draw::QuadDraw quad;
    quad.axes = {frame_world.a, frame_world.b, frame_world.c, frame_world.d};
    quad.place = {origin.x, origin.y, size.x, size.y};
    quad.color = {indicator_grey, indicator_grey, indicator_grey, 1.0F};
    quad.radius = {indicator_radius, indicator_radius, indicator_radius, indicator_radius};
    // Read before the push, so that index to index + 1 spans just this quad.
    const auto index = static_cast<std::uint64_t>(list.quads.size());
    list.quads.push_back(quad);
    list.ops.push_back(scene_draw::DrawOp{scene_draw::DrawOp::Quads, index, index + 1});
    if (!list.scroll_bars.has_value()) list.scroll_bars.emplace();
    list.scroll_bars->make_mut().emplace_back(index, setting);
  };

  if (axis != domain::ScrollAxis::Horizontal && max.y > 0.0F) {
    // The bar takes the share of the viewport in the whole content: with h 400 and 700 of room,
    // 400 · 400 / 1100 ≈ 145. The outer min keeps it inside a frame shorter than the minimum
    // length.
    const float length = std::min(h, std::max(h * h / (h + max.y), indicator_thickness));
    // The clamp holds the bar on its track while the offset is rubber-banded past an end. Halfway,
    // at 350 of 700, it sits at about 255 / 2 ≈ 127.
    const float at = (h - length) * std::clamp(o.y, 0.0F, max.y) / max.y;
    push({std::max(w - indicator_thickness, 0.0F), at}, {indicator_thickness, length});
  }
  if (axis != domain::ScrollAxis::Vertical && max.x > 0.0F) {
    const float length = std::min(w, std::max(w * w / (w + max.x), indicator_thickness));
    const float at = (w - length) * std::clamp(o.x, 0.0F, max.x) / max.x;
    push({at, std::max(h - indicator_thickness, 0.0F)}, {length, indicator_thickness});
  }
}

base::Affine2 scrolled_world_bounds(const scene_draw::DrawList& /*list*/, const ScrollOffsets& offsets,
                                    const domain::Scene& scene, const Resolved& layout, const domain::NodeId& child,
                                    const base::Affine2& parent_world) {
  const domain::Node* node = scene.node(child);
  if (node == nullptr || !node->parent.has_value()) return parent_world;
  return scrolled_parent_transform(offsets, scene, layout, *node->parent, child, parent_world);
}

}  // namespace florn::renderer::scroll
