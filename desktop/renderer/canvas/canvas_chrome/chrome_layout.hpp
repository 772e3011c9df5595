#pragma once
// `ChromeLayout`: what the editor window hands the canvas chrome each frame:
// its size in device pixels, its scale and the widths of its side panels in
// points; `ChromePalette`: the window's seven chrome colours (encoded).

#include <array>

namespace florn::renderer::canvas_chrome {

struct ChromeLayout {
  float width = 0.0F;   // device pixels
  float height = 0.0F;  // device pixels
  float scale = 1.0F;   // device pixels per point
  float left_panel = 0.0F;   // points
  float right_panel = 0.0F;  // points

  friend bool operator==(const ChromeLayout&, const ChromeLayout&) = default;
};

// Entries 1 to 7 at indices 0 to 6: control fill, control border, primary
// text and icons, accent, text and icons on the accent, quiet fill,
// secondary text and icons (also the frame labels). Linear RGBA.
using ChromePalette = std::array<std::array<float, 4>, 7>;

}  // namespace florn::renderer::canvas_chrome
