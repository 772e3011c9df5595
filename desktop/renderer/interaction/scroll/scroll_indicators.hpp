#pragma once
// Scroll indicators of a scrolling frame in a prototype screen's draw list,
// registered in the list's `scroll_bars` so that playback can fade them,
// and the parent step of a screen walk that records spans.

#include "base/math/affine2.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::scroll {

// Indicator look: thickness, shortest length, corner radius, grey.
inline constexpr float indicator_thickness = 1.5F;
inline constexpr float indicator_radius = 0.75F;
inline constexpr float indicator_grey = 115.0F / 255.0F;

// Appends the frame's indicators (vertical first) as quads with a run
// each, and registers each quad with the frame's scroll-bar setting
// (1 always, 0 while scrolling). Nothing for a frame that does not scroll,
// whose scroll bars never show, that shows them while scrolling and was
// never scrolled, or whose content fits.
void push_scroll_indicators(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& frame,
                            const base::Affine2& frame_world, const ScrollOffsets& offsets,
                            scene_draw::DrawList& list);

// `push_scroll_indicators` under the name the screen walk uses.
inline void resolve_scroll_state(const domain::Scene& scene, const Resolved& layout, const domain::NodeId& node,
                                 const base::Affine2& node_world, const ScrollOffsets& offsets,
                                 scene_draw::DrawList& list) {
  push_scroll_indicators(scene, layout, node, node_world, offsets, list);
}

// The transform a child composes its local transform onto in a screen
// walk: `scrolled_parent_transform` with the child's parent as container.
// A child that is missing or has no parent keeps `parent_world`.
[[nodiscard]] base::Affine2 scrolled_world_bounds(const scene_draw::DrawList& list, const ScrollOffsets& offsets,
                                                  const domain::Scene& scene, const Resolved& layout,
                                                  const domain::NodeId& child, const base::Affine2& parent_world);

}  // namespace florn::renderer::scroll
