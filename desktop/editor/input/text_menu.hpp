#pragma once
// The Cut, Copy and Paste menu a secondary press opens on a text field of
// the panels, the omnibar or the colour picker: its rows and where it
// opens. Which field, and the keys its rows send, are `WidgetInput`'s
// (text_menu_input.cpp).

#include <cstdint>
#include <vector>

#include "base/math/vec2.hpp"
#include "ui/widgets/menu.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::window {

// The text field a text menu's row goes to: the one the menu opened on.
enum class TextFocus : std::uint8_t {
  ColourPicker = 0,
  AgentThread = 1,
  FontFilter = 2,
  Omnibar = 3,
  Inspector = 4,
  LeftPanel = 5,
  Welcome = 6,
  Onboarding = 7,
  None = 8,
};

// "Cut" and "Copy", live only when the field's text has a selection, and
// "Paste", always live; each row sends its key ("x", "c", "v") as pressed
// with the command key.
[[nodiscard]] std::vector<ui::MenuItem> text_menu_rows(bool has_selection);

// The menu's rectangle for a press at `point` in a window of `width` ×
// `height` points: the floating menus' placement beside a zero-size anchor
// there.
[[nodiscard]] ui::Rect text_menu_rect(base::Vec2 point, float width, float height);

}  // namespace florn::renderer::window
