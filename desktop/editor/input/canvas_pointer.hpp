#pragma once
// `CanvasPointer`: the pointer's state as the canvas road (canvas_input.hpp)
// keeps it, read by the areas beside it, and the changes they make to it:
// the pointer moved or the modifiers set while a panel or a menu took the
// event, and the pan key held or let go.

#include "editor/context/pointer_state.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class CanvasPointer : public PanKey {
 public:
  [[nodiscard]] virtual const PointerState& pointer() const = 0;
  // The pointer moved to `at` (window pixels) on a road that is not the
  // canvas's.
  virtual void move_cursor(CursorPosition at) = 0;
  virtual void set_modifiers(shell::Modifiers modifiers) = 0;

 protected:
  ~CanvasPointer() = default;
};

}  // namespace florn::renderer::window
