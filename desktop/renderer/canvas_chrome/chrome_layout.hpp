#pragma once
// `ChromeLayout`: what the editor window hands the canvas chrome each frame:
// its size in device pixels, its scale and the widths of its side panels in
// points.

namespace florn::renderer::canvas_chrome {

struct ChromeLayout {
  float width = 0.0F;   // device pixels
  float height = 0.0F;  // device pixels
  float scale = 1.0F;   // device pixels per point
  float left_panel = 0.0F;   // points
  float right_panel = 0.0F;  // points

  friend bool operator==(const ChromeLayout&, const ChromeLayout&) = default;
};

}  // namespace florn::renderer::canvas_chrome
