#pragma once
// Where a person clicks a row of a text field's Cut, Copy and Paste menu in
// the live editor: the menu laid out as the window lays it out for a
// secondary click at a point of a window of a given size (window points,
// scale 1).

#include <cstddef>
#include <utility>

#include <fmt/format.h>

#include "editor/bands/bands_host.hpp"
#include "editor/input/text_menu.hpp"
#include "ui/roles.hpp"

namespace florn::app::testing {

// The menu a secondary click at (x, y) opens in a window of `width` ×
// `height` points.
[[nodiscard]] inline ui::Rect text_menu_box(float x, float y, float width, float height) {
  return renderer::window::text_menu_rect({x, y}, width, height);
}

// The middle of the menu's row `row` (0 Cut, 1 Copy, 2 Paste).
[[nodiscard]] inline std::pair<float, float> text_menu_row(std::size_t row, float x, float y, float width,
                                                           float height) {
  renderer::window::Bands bands;
  bands.open_text_menu(renderer::window::text_menu_rows(true), text_menu_box(x, y, width, height));
  const ui::Rect placed = bands.floating_rect().value_or(ui::Rect{});
  const ui::Rect box = bands.floating().bounds(ui::role_id(fmt::format("menu/item/{}", row))).value_or(ui::Rect{});
  return {placed.x + box.x + box.width / 2, placed.y + box.y + box.height / 2};
}

}  // namespace florn::app::testing
