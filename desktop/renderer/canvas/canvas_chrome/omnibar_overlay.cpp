/*
 * Lays the prompt strip out in window points and converts it to scene units as each quad and text
 * is added. Text widths come first, since they decide the strip's width; the same widths then
 * place the text and the caret. Quads are added from the shadow up to the caret.
 */
#include "renderer/canvas/canvas_chrome/omnibar_overlay.hpp"

#include <algorithm>
#include <string_view>

#include "base/text/unicode.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"

namespace florn::renderer::canvas_chrome {

namespace omnibar_detail {

constexpr float margin = 16.0F;
constexpr float bottom = 30.0F;
constexpr float height = 36.0F;
constexpr float bare_width = 108.0F;
constexpr float padding = 12.0F;
constexpr float label_gap = 20.0F;
constexpr float font_size = 12.0F;
// Half of `height`, so the strip's ends are half circles.
constexpr float radius = 18.0F;
constexpr float shadow_drop = 4.0F;
constexpr float shadow_blur = 16.0F;
constexpr std::array<float, 4> shadow_colour{0.0F, 0.0F, 0.0F, 0.18F};

// Window points to scene units of the view.
struct Mapping {
  const camera::Camera2d& view;
  float scale;

  // Points become device pixels through `scale` before the view maps them. A length skips the
  // view's offset: 12 points at scale 2 and zoom 2 are 24 pixels, or 12 scene units.
  [[nodiscard]] base::Vec2 point(base::Vec2 p) const { return view.screen_to_scene(p * scale); }
  [[nodiscard]] float length(float l) const { return l * scale / view.zoom; }
};

scene_draw::QuadDraw rounded(const Mapping& map, base::Vec2 origin, base::Vec2 size, float corner,
                             const std::array<float, 4>& colour) {
  scene_draw::QuadDraw quad;
  quad.axes = {1.0F, 0.0F, 0.0F, 1.0F};
  const base::Vec2 at = map.point(origin);
  quad.place = {at.x, at.y, map.length(size.x), map.length(size.y)};
  quad.color = colour;
  const float r = map.length(corner);
  quad.radius = {r, r, r, r};
  return quad;
}

// Turns a caret counted in characters into a byte offset: 2 characters into "aéb" is byte 3. A
// count past the end gives the text's size, which keeps the caller's `substr` in range.
std::size_t byte_of_char(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < chars && at < text.size(); ++i) at += base::decode_at(text, at).length;
  return std::min(at, text.size());
}

}  // namespace omnibar_detail

using namespace omnibar_detail;

// The frame's size is in device pixels but its panels are in points, so only the size is divided
// by the scale. For a frame 800 wide at scale 1 with panels of 200, the limit is 400 - 32 = 368: a
// label of 40 and a text of 100 give 108 + 60 + 100 = 268, while a text of 300 is held to 368.
OmnibarStrip omnibar_strip(const ChromeLayout& frame, float label_width, float text_width) {
  const float scale = frame.scale > 0.0F ? frame.scale : 1.0F;
  const float canvas = frame.width / scale - frame.left_panel - frame.right_panel;
  const float chip = label_width > 0.0F ? label_width + label_gap : 0.0F;
  const float widest = std::max(canvas - 2.0F * margin, 0.0F);
  const float width = std::min(bare_width + chip + std::max(text_width, 0.0F), widest);
  return OmnibarStrip{frame.left_panel + margin, frame.height / scale - bottom - height, width, height};
}

selection::Overlay omnibar_overlay(const camera::Camera2d& view, const ChromeLayout& frame, const OmnibarState& state,
                                   const ChromePalette& palette, const TextMeasure& measure) {
  // Must match the fallback in `omnibar_strip`, or the strip and its contents would be laid out at
  // different scales.
  const float scale = frame.scale > 0.0F ? frame.scale : 1.0F;
  const auto width_of = [&](std::string_view text) {
    // Measured at the device pixel size, then divided back to points, the unit of the layout.
    return text.empty() ? 0.0F : measure(text, "Inter", font_size * scale) / scale;
  };
  const float label_width = width_of(state.label);
  const float text_width = width_of(state.text);
  const OmnibarStrip strip = omnibar_strip(frame, label_width, text_width);
  const Mapping map{view, scale};
  selection::Overlay out;
  // The width is 0 when the panels leave 32 points or less; nothing is drawn then, not even the
  // caret.
  if (!(strip.width > 0.0F)) return out;

  scene_draw::QuadDraw shadow =
      rounded(map, {strip.x, strip.y + shadow_drop}, {strip.width, strip.height}, radius, shadow_colour);
  shadow.softness = map.length(shadow_blur);
  out.quads.push_back(shadow);
  out.quads.push_back(rounded(map, {strip.x, strip.y}, {strip.width, strip.height}, radius, palette[1]));
  // Inset by one point on each side, so the quad beneath shows as a border; the radius shrinks by
  // the same point to keep the curves concentric.
  out.quads.push_back(
      rounded(map, {strip.x + 1.0F, strip.y + 1.0F}, {strip.width - 2.0F, strip.height - 2.0F}, radius - 1.0F,
              palette[0]));

  const float text_y = strip.y + (strip.height - font_size) * 0.5F;
  float text_x = strip.x + padding;
  if (!state.label.empty()) {
    out.texts.push_back(selection::overlay_text(single_line(state.label), "Inter", map.point({text_x, text_y}),
                                                map.length(font_size), palette[6]));
    // The same advance that `omnibar_strip` reserves for the label.
    text_x += label_width + label_gap;
  }
  if (!state.text.empty()) {
    out.texts.push_back(selection::overlay_text(single_line(state.text), "Inter", map.point({text_x, text_y}),
                                                map.length(font_size), palette[2]));
  }
  if (state.focused) {
    const std::string_view before = std::string_view(state.text).substr(0, byte_of_char(state.text, state.caret));
    // With an empty text or a caret at 0 the width is 0, so the caret stands where the text would
    // start.
    const float caret_x = text_x + width_of(before);
    out.quads.push_back(rounded(map, {caret_x, text_y}, {1.0F, font_size + 4.0F}, 0.0F, palette[2]));
  }
  return out;
}

}  // namespace florn::renderer::canvas_chrome
