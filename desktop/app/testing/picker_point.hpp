#pragma once
// Where a person clicks in the colour picker of the live editor: a region
// of the picker's panel as the window places it when a paint row whose
// swatch's top is `anchor_y` (window points) opens it, in a window of
// `size` points, for `paint`, in `document` (its colour styles are listed
// under the fields).

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/paint/paint.hpp"
#include "editor/picker/colour_picker_session.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::app::testing {

[[nodiscard]] inline ui::Rect picker_region(std::string_view region, const domain::Paint& paint, float anchor_y,
                                            std::pair<std::uint32_t, std::uint32_t> size,
                                            const domain::Document& document) {
  const auto w = static_cast<float>(size.first);
  const auto h = static_cast<float>(size.second);
  std::vector<renderer::widgets::colour::StyleChoice> styles;
  for (const auto& [id, style] : document.styles()) {
    if (std::holds_alternative<domain::StyleValue::Color>(style.value.kind)) {
      styles.push_back({style.name, style.id, domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}});
    }
  }
  auto picker = renderer::widgets::colour::ColourPicker::for_paint(
      renderer::window::colour_picker_anchor(anchor_y, w), -1, 0, 1, paint, w, h, std::move(styles), std::nullopt,
      nullptr);
  picker.set_rect(renderer::window::colour_picker_rect(picker.full_height(), anchor_y, w, h));
  const auto r = picker.region_rect(region);
  const auto origin = picker.surface().origin;
  return ui::Rect{origin.x + r.x, origin.y + r.y, r.width, r.height};
}

}  // namespace florn::app::testing
