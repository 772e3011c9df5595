/*
 * Places the zoom control and the prompt strip from the window layout and maps a pointer position
 * to the part under it. Nothing is stored: hit, hit_model and covers work out the rectangles anew
 * from the layout, so they agree with the drawing as long as both get the same one. Constants are
 * points and are multiplied by the scale, while results are device pixels.
 */
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"

namespace florn::renderer::canvas_chrome {

namespace canvas_controls_detail {
constexpr float min_scale = 1.19209e-7F;
}

std::optional<ChromeRect> zoom_control(const ChromeLayout& layout) {
  const float s = layout.scale;
  // Written as a negated comparison so that a NaN scale is refused too.
  if (!(s > canvas_controls_detail::min_scale)) return std::nullopt;
  const ChromeRect rect{(16.0F + layout.left_panel) * s, layout.height - 30.0F * s - 36.0F * s, 108.0F * s, 36.0F * s};
  if (rect.x + rect.w > layout.width || rect.x < 0.0F || rect.y < 0.0F) return std::nullopt;
  return rect;
}

std::optional<ChromeRect> prompt_strip(const ChromeLayout& layout) {
  const float s = layout.scale;
  if (!(s > canvas_controls_detail::min_scale)) return std::nullopt;
  const float left = layout.left_panel * s;
  const float d = layout.width - layout.right_panel * s - left;
  // From here on d - 32 is at least 452 points, the narrowest strip.
  if (d < 484.0F * s) return std::nullopt;
  float w = 560.0F * s;
  float l = left + (d - w) / 2.0F;
  float m = 72.0F * s;
  // 136 points clear the zoom control, which ends at 16 + 108 = 124.
  if (l < left + 136.0F * s) {
    const float a = layout.width - layout.right_panel * s - 16.0F * s - (left + 136.0F * s);
    if (a >= 452.0F * s) {
      w = std::min(560.0F * s, a);
      l = left + 136.0F * s + (a - w) / 2.0F;
    } else {
      // Too little room beside the zoom control, so the strip goes above it: its bottom is 126 -
      // 48 = 78 points up, the control's top 66.
      w = std::min(560.0F * s, std::max(452.0F * s, d - 32.0F * s));
      l = left + (d - w) / 2.0F;
      m = 126.0F * s;
    }
  }
  return ChromeRect{l, layout.height - m, w, 48.0F * s};
}

ChromeRect model_chip(const ChromeRect& strip, float scale, float label_width) {
  // Anchored on the right: a longer label moves the chip's left edge, never its right one.
  const float r = strip.x + strip.w - 64.0F * scale - (label_width + 30.0F * scale);
  return {r, strip.y + 10.0F * scale, label_width + 30.0F * scale, 28.0F * scale};
}

ChromeRect send_button(const ChromeRect& strip, float scale) {
  return {strip.x + strip.w - 56.0F * scale, strip.y + 10.0F * scale, 40.0F * scale, 28.0F * scale};
}

ChromeHit hit(base::Vec2 point, const ChromeLayout& layout) {
  const float s = layout.scale;
  if (const auto strip = prompt_strip(layout); strip && strip->contains(point)) {
    const float u = (point.x - strip->x) / s;
    const float v = (point.y - strip->y) / s;
    if (u >= 10.67F && u < 34.67F && v >= 8.67F && v < 36.67F) return ChromeHit::Assist;
    // Tested before the strip, which would otherwise claim the button's area.
    if (send_button(*strip, s).contains(point)) return ChromeHit::Nothing;
    return ChromeHit::Strip;
  }
  if (const auto zoom = zoom_control(layout); zoom && zoom->contains(point)) {
    const float x = point.x - zoom->x;
    if (x >= 4.0F * s && x < 30.0F * s) return ChromeHit::ZoomOut;
    if (x >= 78.0F * s && x < 104.0F * s) return ChromeHit::ZoomIn;
    if (x >= 32.0F * s && x < 76.0F * s) return ChromeHit::ZoomPercentage;
  }
  return ChromeHit::Nothing;
}

ChromeHit hit_model(base::Vec2 point, const ChromeLayout& layout, float label_width) {
  // The label width must be the one used for drawing, or the region and the visible chip drift
  // apart.
  if (const auto strip = prompt_strip(layout); strip && model_chip(*strip, layout.scale, label_width).contains(point)) {
    return ChromeHit::ModelChip;
  }
  return hit(point, layout);
}

bool covers(base::Vec2 point, const ChromeLayout& layout) {
  const auto zoom = zoom_control(layout);
  const auto strip = prompt_strip(layout);
  // Includes spots where hit answers Nothing, such as the send button.
  return (zoom && zoom->contains(point)) || (strip && strip->contains(point));
}

std::string zoom_percentage(float zoom, float scale) {
  return fmt::format("{}%", static_cast<long long>(std::round(static_cast<double>(zoom) / scale * 100.0)));
}

}  // namespace florn::renderer::canvas_chrome
