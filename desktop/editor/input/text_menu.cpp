/*
 * Turns a selection flag into menu rows, and a press point into the rectangle that holds them,
 * keeping no state between calls.
 */
#include "editor/input/text_menu.hpp"

#include <string>

#include "editor/panels/bands_host.hpp"

namespace florn::renderer::window {

namespace {

ui::MenuItem text_menu_row(std::string label, std::string key, bool live) {
  // A dead row keeps its label and place, so the menu has the same height with or without a
  // selection.
  if (!live) return ui::MenuItem{std::move(label), ui::Intent::Unavailable{}};
  return ui::MenuItem{std::move(label), ui::Intent::MenuKey{ui::KeyName::Typed, std::move(key)}};
}

}  // namespace

std::vector<ui::MenuItem> text_menu_rows(bool has_selection) {
  std::vector<ui::MenuItem> rows;
  rows.push_back(text_menu_row("Cut \u2318X", "x", has_selection));
  rows.push_back(text_menu_row("Copy \u2318C", "c", has_selection));
  rows.push_back(text_menu_row("Paste \u2318V", "v", true));
  return rows;
}

ui::Rect text_menu_rect(base::Vec2 point, float width, float height) {
  // Must match the number of rows `text_menu_rows` pushes: a fourth row there needs 4 here.
  constexpr float kRows = 3.0F;
  return place_floating(ui::Rect{point.x, point.y, 0.0F, 0.0F}, Bands::kMenuWidth,
                        Bands::kMenuRowHeight * kRows + Bands::kMenuPadding, width, height);
}

}  // namespace florn::renderer::window
