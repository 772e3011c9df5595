#pragma once
// The font picker session: the one open `FontPicker`, opened from the
// inspector's text family row, bound to the selection it was opened for.
// `Pickers` drives it (opening, input, the pick as one inspector edit,
// closing when its selection moved on, drawing) in pickers.cpp;
// this header holds the record and its placement.

#include <optional>
#include <vector>

#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"
#include "editor/events/operation_context.hpp"
#include "renderer/canvas/widgets/font/font_picker.hpp"

namespace florn::renderer::window {

struct FontPickerSession {
  widgets::font::FontPicker picker;
  // What the picker edits: the project version it opened under, the open
  // scene, the selected nodes in order, and the family row's top (points).
  OperationContext context;
  std::optional<domain::SceneId> open_scene;
  std::vector<domain::NodeId> selected;
  float anchor_y = 0.0F;
};

// The picker's rectangle under the family row whose top is `anchor_y`, in a
// window `width` × `height` points: 320 × 360 (never larger than the
// window) at the inspector's left edge below the row; moved left to stay
// inside, or above the row when it would cross the bottom, then clamped.
[[nodiscard]] widgets::surface::Rect font_picker_rect(float anchor_y, float width, float height);

}  // namespace florn::renderer::window
