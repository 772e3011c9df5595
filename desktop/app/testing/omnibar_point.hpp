#pragma once
// Where a person clicks the omnibar's prompt field in the live editor: the
// field as the window lays it out for a status's viewport (scale 1, the
// inspector 280 points wide, the agent label "Agent"), clear of its buttons.

#include <optional>

#include "editor/panels/omnibar_geometry.hpp"
#include "protocol/codec/event.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

namespace florn::app::testing {

[[nodiscard]] inline std::optional<renderer::window::OmnibarFieldGeometry> omnibar_field(const protocol::Status& view) {
  const float label = renderer::canvas_chrome::measure_text("Agent", "Inter", 12.0F);
  return renderer::window::omnibar_field_geometry(view.viewport[0], view.viewport[1], 1.0F, 280.0F, label);
}

}  // namespace florn::app::testing
