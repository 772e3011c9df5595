#pragma once
// `CanvasHold`: whether the canvas holds the pointer, as the pickers floating
// over it ask before they open; `CanvasInput` answers it.

namespace florn::renderer::window {

class CanvasHold {
 public:
  // Playback, a move, a marquee, a create or gizmo drag and, with `path`, a
  // path being drawn or edited.
  [[nodiscard]] virtual bool canvas_held(bool path) const = 0;

 protected:
  ~CanvasHold() = default;
};

}  // namespace florn::renderer::window
