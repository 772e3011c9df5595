#pragma once
// Frame labels: the name of every top-level frame drawn at the frame's
// top-left corner, 12 points high at every zoom, never two overlapping
// (the leftmost wins); and `single_line`, the one-line form every chrome
// text that shows a node name uses. Start with `frame_labels`.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/scene/scene.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::canvas_chrome {

struct FrameLabel {
  std::string_view name;  // borrowed from the scene
  base::Vec2 anchor;      // the frame's top-left corner in scene units

  friend bool operator==(const FrameLabel&, const FrameLabel&) = default;
};

// (text, font family, size in device pixels) → width in device pixels.
using TextMeasure = std::function<float(std::string_view, std::string_view, float)>;

// Control, line and direction characters become spaces; past 256
// characters the text ends in "…" within 256.
[[nodiscard]] std::string single_line(std::string_view text);
// One label per visible top-level frame; none for a 3D scene or a missing,
// hidden or childless root.
[[nodiscard]] std::vector<FrameLabel> frame_labels(const domain::Scene& scene);
// One text per placed label, in palette colour 7, converted to scene units.
[[nodiscard]] selection::Overlay label_overlay(const std::vector<FrameLabel>& labels, const camera::Camera2d& view,
                                               float scale, const ChromePalette& palette, const TextMeasure& measure);
// This thread's label overlay for the scene, rebuilt only when what it
// shows differs from the last call's: the scene's id, its labels (names and
// corners), the view, the chrome layout or the palette (floats by value).
// Otherwise the same shared overlay; an unchanged stamp skips even the walk.
[[nodiscard]] std::shared_ptr<const selection::Overlay> cached_label_overlay(const domain::Scene& scene,
                                                                            const camera::Camera2d& view,
                                                                            const ChromeLayout& layout,
                                                                            const ChromePalette& palette,
                                                                            const TextMeasure& measure);
// The measuring shaper's width of a one-run text.
[[nodiscard]] float measure_text(std::string_view text, std::string_view family, float size);

}  // namespace florn::renderer::canvas_chrome
