#pragma once
// What the zoom control and the agent prompt strip draw each frame: their
// shadows, backgrounds, icons, texts and the prompt's caret, laid out in
// device pixels and handed over in scene units. Geometry and hits live in
// `canvas_controls.hpp`.

#include <cstddef>
#include <string>

#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::canvas_chrome {

// The prompt strip as the window's agent panel left it this frame.
struct PromptStripState {
  std::string model_label;  // "Agent" when empty
  std::string prompt;
  std::size_t caret = 0;  // characters (not bytes) of `prompt` before the caret
  bool has_text = false;
  bool focused = false;
  bool caret_visible = false;
  bool assist_active = false;
  bool running = false;
  bool chip_muted = false;
  bool chip_open = false;
  bool raised = false;  // the strip grows 36 points upwards

  friend bool operator==(const PromptStripState&, const PromptStripState&) = default;
};

inline constexpr std::string_view prompt_placeholder = "Ask florn to design, edit or wire anything\u2026";

// Both controls; empty when the scale or the zoom is not above 1.19209e-7
// or when the zoom control does not fit. `measure` gives widths in device
// pixels.
[[nodiscard]] selection::Overlay canvas_controls_overlay(const ChromeLayout& layout, const PromptStripState& strip,
                                                         const ChromePalette& palette, const camera::Camera2d& view,
                                                         const TextMeasure& measure);

}  // namespace florn::renderer::canvas_chrome
