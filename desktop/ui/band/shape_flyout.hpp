#pragma once
// `ShapeFlyout`: the list of alternatives behind a top bar tool button (the
// rectangle button's shapes, the select button's move and scale tools) and
// the logic of its trigger: a click on the button picks its current choice,
// a press on its chevron or with the option key opens the list, and a press
// dragged onto a row and released picks that row. The host keeps one of each
// for the window, passes them the top bar's input in top bar coordinates,
// and rebuilds and lays out the surface while shown.

#include <cstdint>
#include <vector>

#include "base/math/vec2.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::top_bar {

enum class FlyoutKind : std::uint8_t { Move = 0, Shape = 2 };

class ShapeFlyout {
 public:
  // The trigger button's size and where its chevron zone starts.
  static constexpr float kTriggerWidth = 36.0F;
  static constexpr float kTriggerHeight = 28.0F;
  static constexpr float kChevronX = 24.0F;
  // The list window's top in top bar coordinates.
  static constexpr float kListTop = 52.0F;

  // The rectangle button's shape flyout, anchored at the button's top-left.
  ShapeFlyout(float anchor_x, float anchor_y);
  // The select button's move flyout.
  [[nodiscard]] static ShapeFlyout for_move(float anchor_x, float anchor_y);

  // True when it rebuilt: the choice or theme changed, or a state change
  // marked it. A closed flyout's window is empty.
  bool rebuild(std::uint8_t choice, bool dark, const Resources& resources);
  // Pointer input in top bar coordinates; zero or one intent.
  std::vector<Intent> pointer(const PointerEvent& event);
  // Keys while open (Escape, the row letters, arrows, Tab, Enter, Space);
  // a closed flyout answers nothing.
  std::vector<Intent> key(const KeyEvent& event);
  // Hides the list; the next rebuild empties the window.
  void close();

  WindowSurface surface;
  IconCache icons;
  base::Vec2 anchor;
  bool open = false;
  bool armed = false;
  bool dirty = true;
  bool dark = false;
  FlyoutKind kind = FlyoutKind::Shape;
  std::uint8_t current = 0;

 private:
  ShapeFlyout(FlyoutKind flyout_kind, float anchor_x, float anchor_y);
  [[nodiscard]] bool in_trigger(float x, float y) const;
  [[nodiscard]] std::optional<Rect> list_bounds() const;
  // What a click on the button picks with the list closed.
  [[nodiscard]] Intent pick() const;
};

}  // namespace florn::ui::top_bar
