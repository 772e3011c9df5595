#pragma once
// Where a person clicks a row of a text field's Cut, Copy and Paste menu in
// the live editor: the menu laid out as the window lays it out for a
// secondary click at a point of a window of a given size (window points,
// scale 1); and whether a screenshot shows an open menu on its panel.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/text/format.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/input/text_menu.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "shell/testing/xvfb.hpp"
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

// Empty when `shot` shows a menu at `menu` (window pixels at scale 1, whole
// pixels) on its panel in the light or the dark theme: the card's fill in
// its bottom padding, under no label, and the one-pixel border at its left
// edge, each within 2 levels; else what was seen there.
[[nodiscard]] inline std::string menu_panel_missing(const shell::testing::Screenshot& shot, const ui::Rect& menu) {
  using Rgb = std::array<std::uint8_t, 3>;
  const auto px = [](float v) { return static_cast<std::uint32_t>(v); };
  const Rgb fill = shot.at(px(menu.x + menu.width / 2), px(menu.y + menu.height - 3));
  const Rgb border = shot.at(px(menu.x), px(menu.y + menu.height / 2));
  // A theme's card, and its border mixed into the card by its percentage.
  const auto panel = [](const renderer::Palette& palette) {
    const auto& b = palette.bytes;
    const Rgb card{b[23], b[24], b[25]};
    Rgb edge{};
    const unsigned p = std::min<unsigned>(b[3], 100);
    for (std::size_t c = 0; c < 3; ++c) edge[c] = static_cast<std::uint8_t>((b[c] * p + card[c] * (100 - p) + 50) / 100);
    return std::array{card, edge};
  };
  const auto near = [](const Rgb& seen, const Rgb& want) {
    return std::ranges::all_of(std::array{0, 1, 2}, [&](int c) { return std::abs(int(seen[c]) - int(want[c])) <= 2; });
  };
  for (const auto& colours : {panel(renderer::Palette::light()), panel(renderer::Palette::dark())}) {
    if (near(fill, colours[0]) && near(border, colours[1])) return {};
  }
  return fmt::format("fill {},{},{} border {},{},{}", fill[0], fill[1], fill[2], border[0], border[1], border[2]);
}

}  // namespace florn::app::testing
