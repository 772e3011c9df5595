#pragma once
// Where a person clicks in the colour picker of the live editor: a region
// of the picker's panel as the window places it when a paint row whose
// swatch's top is `anchor_y` (window points) opens it, in a window of
// `size` points, for `paint`, with no colour styles in the document.

#include <cstdint>
#include <string_view>
#include <utility>

#include "domain/paint/paint.hpp"
#include "editor/picker/colour_picker_session.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::app::testing {

[[nodiscard]] inline ui::Rect picker_region(std::string_view region, const domain::Paint& paint, float anchor_y,
                                            std::pair<std::uint32_t, std::uint32_t> size) {
  const auto w = static_cast<float>(size.first);
  const auto h = static_cast<float>(size.second);
  auto picker = renderer::widgets::colour::ColourPicker::for_paint(renderer::window::colour_picker_anchor(anchor_y, w),
                                                                    -1, 0, 1, paint, w, h, {}, std::nullopt, nullptr);
  picker.set_rect(renderer::window::colour_picker_rect(picker.full_height(), anchor_y, w, h));
  const auto r = picker.region_rect(region);
  const auto origin = picker.surface().origin;
  return ui::Rect{origin.x + r.x, origin.y + r.y, r.width, r.height};
}

}  // namespace florn::app::testing
