#pragma once
// `omnibar_overlay`: the agent prompt strip at the bottom left of the canvas
// as overlay quads and texts — its drop shadow (the first quad with a blur),
// border, background, the model label, the typed text and the caret. The
// floating surfaces take their shadow from it.

#include <cstddef>
#include <string>

#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::canvas_chrome {

struct OmnibarState {
  std::string label;  // the model's label; empty shows none
  std::string text;
  std::size_t caret = 0;  // in characters
  bool focused = false;
};

// The strip in window points: 16 right of the left panel, 30 above the
// bottom, 36 high and 108 wide plus the label and the text, never wider
// than the canvas between the panels less 32.
struct OmnibarStrip {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
};
[[nodiscard]] OmnibarStrip omnibar_strip(const ChromeLayout& frame, float label_width, float text_width);

// The strip's overlay in scene units of `view`.
[[nodiscard]] selection::Overlay omnibar_overlay(const camera::Camera2d& view, const ChromeLayout& frame,
                                                 const OmnibarState& state, const ChromePalette& palette,
                                                 const TextMeasure& measure);

}  // namespace florn::renderer::canvas_chrome
