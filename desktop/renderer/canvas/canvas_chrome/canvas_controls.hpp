#pragma once
// The controls floating over the bottom of the canvas: the zoom control
// (zoom out, percentage, zoom in) at the bottom left and the agent prompt
// strip at the bottom centre. Their placement and the regions that answer
// the pointer, in device pixels. Start with `zoom_control` and `prompt_strip`.

#include <cstdint>
#include <optional>
#include <string>

#include "base/math/vec2.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"

namespace florn::renderer::canvas_chrome {

// A rectangle in device pixels: [x, x + w) by [y, y + h).
struct ChromeRect {
  float x = 0.0F;
  float y = 0.0F;
  float w = 0.0F;
  float h = 0.0F;

  [[nodiscard]] bool contains(base::Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  friend bool operator==(const ChromeRect&, const ChromeRect&) = default;
};

enum class ChromeHit : std::uint8_t {
  ZoomOut = 0,
  ZoomIn = 1,
  Strip = 2,
  ModelChip = 3,
  Assist = 4,
  ZoomPercentage = 5,
  Nothing = 6,  // also the send button's area
};

// The zoom control's rectangle; none when it does not fit the window.
[[nodiscard]] std::optional<ChromeRect> zoom_control(const ChromeLayout& layout);
// The prompt strip's rectangle (not raised); none when the panels leave
// less than 484 points between them.
[[nodiscard]] std::optional<ChromeRect> prompt_strip(const ChromeLayout& layout);
// The model chip for a label `label_width` device pixels wide.
[[nodiscard]] ChromeRect model_chip(const ChromeRect& strip, float scale, float label_width);
[[nodiscard]] ChromeRect send_button(const ChromeRect& strip, float scale);

[[nodiscard]] ChromeHit hit(base::Vec2 point, const ChromeLayout& layout);
// The model chip first, then `hit`.
[[nodiscard]] ChromeHit hit_model(base::Vec2 point, const ChromeLayout& layout, float label_width);
// Whether the point lies on the zoom control or the strip.
[[nodiscard]] bool covers(base::Vec2 point, const ChromeLayout& layout);
// "{}%" of zoom / scale × 100, halves rounded away from zero.
[[nodiscard]] std::string zoom_percentage(float zoom, float scale);

}  // namespace florn::renderer::canvas_chrome
