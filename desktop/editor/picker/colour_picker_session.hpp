#pragma once
// The colour picker session: the one open `ColourPicker` bound to the
// inspector paint row that opened it and to the selection it was opened
// for, with its sampler, sample cell and image request. `Pickers` drives it
// (opening, placement, running its commands, input, image fill and screen
// samples) in pickers.cpp and colour_picker_input.cpp; this
// header holds the records and the pure pieces those share.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "application/clipboard/clipboard.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/ids.hpp"
#include "editor/events/operation_context.hpp"
#include "platform/sampler/x11_colour_sampler.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::window {

// Both pickers open beside an inspector row: the inspector's column on the
// window's right edge is this wide, and the row's swatch this big.
inline constexpr float kInspectorWidth = 280.0F;
inline constexpr float kAnchorSize = 28.0F;

// What an inspector paint row asks for: paint `index` of the fill list
// (slot -1) or of stroke `slot`, the shadow colour of effect `index`
// (slot -2) or the open scene's prototype background (slot -3), opened from
// a row whose top is `row_y` (window points).
struct ColourPickerRequest {
  std::uint64_t index = 0;
  std::int32_t slot = -1;
  float row_y = 0.0F;
};

struct ColourPickerSession {
  widgets::colour::ColourPicker picker;
  // The image request the picker waits for.
  std::optional<std::uint64_t> awaiting_image;
  // The selection context at opening: the project version, the open scene
  // and the selected nodes in order. The version is moved on by the
  // picker's own steps; the rest stays as it was.
  OperationContext context;
  std::optional<domain::SceneId> open_scene;
  std::vector<domain::NodeId> selected;
  std::shared_ptr<const application::clipboard::ColourSampler> sampler;
  // Filled by the sampler's thread, emptied by the window.
  std::shared_ptr<platform::SampleCell> sample_slot;
  float anchor_y = 0.0F;
  // A screen sample is outstanding.
  bool sampling = false;
  // The picker edits the shadow colour of this effect of every selected
  // node, or the open scene's prototype background, instead of paints.
  std::optional<std::uint64_t> effect_index;
  bool prototype_background = false;
};

// The panel's rectangle for a panel `full_height` points high opened from a
// row whose top is `anchor_y`, in a window `width` × `height` points: below
// the row beside the inspector, above it when it would cross the bottom,
// left of the anchor when it would cross the right edge, then clamped into
// the window (a panel taller than the window is cut to it).
[[nodiscard]] widgets::colour::RegionRect colour_picker_rect(float full_height, float anchor_y, float width,
                                                             float height);

// The picker's anchor swatch: 28 points square, 16 points into the
// inspector's column.
[[nodiscard]] widgets::colour::RegionRect colour_picker_anchor(float anchor_y, float width);

// An overlay laid out in window points as a recorded list drawn one point
// to `scale` pixels over a target of `viewport` pixels, so it stays put
// whatever the canvas camera does.
[[nodiscard]] selection::Overlay window_points_overlay(selection::Overlay overlay, base::Vec2 viewport, float scale);

}  // namespace florn::renderer::window
