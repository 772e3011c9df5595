#pragma once
// `CanvasPointer`: the pointer's state as the canvas road (canvas_input.hpp)
// keeps it, read by the areas beside it, and the two changes they make to
// it: the pointer moved while a menu took it, and the pan key let go.

#include "editor/context/pointer_state.hpp"

namespace florn::renderer::window {

class CanvasPointer {
 public:
  [[nodiscard]] virtual const PointerState& pointer() const = 0;
  // The pointer moved to `at` (window pixels) on a road that is not the
  // canvas's.
  virtual void move_cursor(CursorPosition at) = 0;
  // Space is no longer held for panning (a field took the keys).
  virtual void release_pan_key() = 0;

 protected:
  ~CanvasPointer() = default;
};

}  // namespace florn::renderer::window
