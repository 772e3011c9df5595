#pragma once
// `ZoomMenu`: the small floating menu of the canvas zoom control: zoom to
// fit, zoom to selection and actual size, each with its shortcut legend.
// The host places it, lays its surface out and carries out its intents.

#include <optional>
#include <vector>

#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::model_menu {

class ZoomMenu {
 public:
  static constexpr float kWidth = 168.0F;

  // Builds only when the theme differs from the last build's (the first
  // call always builds); answers whether it built.
  bool rebuild(bool dark);
  // Escape closes; Up and Down cycle the rows like Shift-Tab and Tab;
  // Return and Space choose the focused row.
  std::vector<Intent> key(const KeyEvent& event);
  // A press outside the menu's box closes it; a click on a row chooses it.
  std::vector<Intent> pointer(const PointerEvent& event);

  WindowSurface surface;
  std::optional<bool> dark;
};

}  // namespace florn::ui::model_menu
