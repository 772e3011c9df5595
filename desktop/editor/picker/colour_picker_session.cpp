// The colour picker session's pure pieces: the anchor swatch, the panel's
// rectangle beside the inspector and an overlay laid out in window points.

#include "editor/picker/colour_picker_session.hpp"

#include <algorithm>
#include <utility>

#include "renderer/canvas/overlays/bands_overlay.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kAnchorInset = 16.0F;
constexpr float kPanelWidth = 320.0F;

}  // namespace

// ------------------------------------------------------------ pure pieces

widgets::colour::RegionRect colour_picker_anchor(float anchor_y, float width) {
  // A square inset from the inspector's left edge; `colour_picker_rect` starts from the same x.
  return {width - kInspectorWidth + kAnchorInset, anchor_y, kAnchorSize, kAnchorSize};
}

widgets::colour::RegionRect colour_picker_rect(float full_height, float anchor_y, float width, float height) {
  // Negative sizes become zero, which keeps the upper bounds of the clamps below from falling
  // under their lower bound.
  width = std::max(width, 0.0F);
  height = std::max(height, 0.0F);
  const float w = std::min(kPanelWidth, width);
  const float h = std::min(std::max(full_height, 0.0F), height);
  const float anchor_x = width - kInspectorWidth + kAnchorInset;
  float x = anchor_x;
  float y = anchor_y + kAnchorSize;
  if (x + w > width) x = anchor_x - w;
  // In a window 600 high, a panel of 400 anchored at 500 does not fit below and goes to 100.
  // Anchored at 300 it would land at -100, and the clamp brings it to 0.
  if (y + h > height) y = anchor_y - h;
  x = std::clamp(x, 0.0F, width - w);
  y = std::clamp(y, 0.0F, height - h);
  return {x, y, w, h};
}

selection::Overlay window_points_overlay(selection::Overlay overlay, base::Vec2 viewport, float scale) {
  selection::Overlay out;
  // Written as a negation so that a NaN scale is refused too.
  if (overlay.empty() || !(scale > 0.0F)) return out;
  scene_draw::DrawList list;
  const auto op = [&](scene_draw::DrawOp::Kind kind, std::size_t count) {
    if (count > 0) list.ops.push_back(scene_draw::DrawOp{kind, 0, count});
  };
  // The overlay pass's own order: quads, then paths, then texts.
  op(scene_draw::DrawOp::Quads, overlay.quads.size());
  op(scene_draw::DrawOp::Paths, overlay.paths.size());
  op(scene_draw::DrawOp::Texts, overlay.texts.size());
  list.quads = std::move(overlay.quads);
  list.paths = std::move(overlay.paths);
  list.texts = std::move(overlay.texts);
  // Centres the camera so that window point (0, 0) falls in the top left corner: a viewport of 800
  // by 600 at scale 2 gives the centre (200, 150).
  const camera::Camera2d camera{{viewport.x / (2.0F * scale), viewport.y / (2.0F * scale)}, viewport, scale};
  out.recorded.push_back(selection::RecordedOverlay{base::Shared<scene_draw::DrawList>(std::move(list)), camera});
  return out;
}

}  // namespace florn::renderer::window
