#pragma once
// `CanvasPanels`: what lies beside and over the canvas and takes the
// pointer where it lies on it, as the canvas road (canvas_input.hpp) asks
// it: the floating widgets (the context menu's presses, the model button,
// the omnibar), the comments, the panels; where the canvas controls and the
// panels lie; and the control tooltips that follow the pointer. The
// composition root answers it from the widgets, the comments, the panels'
// input and the tooltips.

#include <cstdint>

#include "base/math/vec2.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class CanvasPanels {
 public:
  // The context menu and the omnibar field take their presses; false for
  // the rest.
  virtual bool route_widget_input(const shell::WindowEvent& event) = 0;
  // The comments panel, the open comment's popover and the pins take their
  // presses and scrolls; `cursor` in window pixels.
  virtual bool comment_pointer_event(const shell::WindowEvent& event, base::Vec2 cursor) = 0;
  // The panels take the pointer and held keys; false for the rest.
  virtual bool panels_take_input(const shell::WindowEvent& event) = 0;
  // Where the canvas controls are drawn.
  [[nodiscard]] virtual canvas_chrome::ChromeLayout canvas_controls_layout() const = 0;
  // Whether a panel covers the point (x, y), in points.
  [[nodiscard]] virtual bool panels_cover(float x, float y) const = 0;

  // The control tooltips: a button held or let go, the tooltip cleared,
  // or following the moved pointer at `now_ms` (the panels' clock).
  virtual void tooltip_button(bool pressed) = 0;
  virtual void clear_tooltip(std::uint64_t now_ms) = 0;
  virtual void tooltip_follows_pointer(std::uint64_t now_ms) = 0;

 protected:
  ~CanvasPanels() = default;
};

}  // namespace florn::renderer::window
