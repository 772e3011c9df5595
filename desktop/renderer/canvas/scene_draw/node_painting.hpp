#pragma once
// Node painting: the items of one node's own appearance (fills, strokes,
// images, scene instances, text or its placeholder bars, paths) appended to
// a draw list. No children, effects, clips or blend modes: the walks decide
// those. Also the one-pixel-at-least bar and the text placeholder bars.
// Start with `paint_node`.

#include <array>
#include <vector>

#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/text_payload.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::scene_draw {

// A placeholder bar: a rect in local units and a colour (encoded RGB, alpha
// as stored in its span).
struct TextBar {
  Rect rect;
  std::array<float, 4> color{};

  friend bool operator==(const TextBar&, const TextBar&) = default;
};

// Appends the node's own items; `box` gives the size only. `opacity` is the
// effective opacity, already clamped by the caller.
void paint_node(const domain::NodeId& id, const domain::Node& node, const WorldAffine& affine, const Rect& box,
                DrawList& list, float opacity);
// A rect that never shrinks below one physical pixel at the bottom of the
// zoom's octave, keeping its centre and its total ink. Nothing at zoom ≤ 0
// or for an empty rect.
void push_min_pixel_bar(DrawList& list, const WorldAffine& affine, const Rect& rect, std::array<float, 4> color,
                        float zoom);
// One bar per run of glyphs on one baseline of one span, shaped by the
// measuring shaper (takes the measuring lock).
[[nodiscard]] std::vector<TextBar> text_bars(const domain::Text& text, float width, float height);
// The node drawn as bars at 40 % of `opacity`, the bars kept in the
// per-thread scene cache per node and box size.
void paint_text_bars(const domain::Scene& scene, const domain::NodeId& id, const domain::Text& text,
                     const WorldAffine& affine, DrawList& list, float width, float height, float opacity);

// sRGB with straight alpha to an item colour, still encoded (what 2D
// targets hold and blend); alpha times `opacity`.
[[nodiscard]] std::array<float, 4> item_color(const domain::Rgba& srgb, float opacity = 1.0F);

}  // namespace florn::renderer::scene_draw
