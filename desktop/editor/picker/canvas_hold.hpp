#pragma once
// `CanvasHold`: whether the canvas holds the pointer, as the pickers floating
// over it ask before they open, and `CanvasBusy`, what the widgets ask
// besides; `CanvasInput` answers both.

namespace florn::renderer::window {

class CanvasHold {
 public:
  // Playback, a move, a marquee, a create or gizmo drag and, with `path`, a
  // path being drawn or edited.
  [[nodiscard]] virtual bool canvas_held(bool path) const = 0;

 protected:
  ~CanvasHold() = default;
};

// Whether the canvas is busy with the pointer, as the widgets over it ask.
class CanvasBusy : public CanvasHold {
 public:
  // A canvas drag or gesture holds the pointer.
  [[nodiscard]] virtual bool canvas_busy() const = 0;
  // The canvas pans or is about to: the pan key held, or a pan drag under
  // way.
  [[nodiscard]] virtual bool canvas_panning() const = 0;

 protected:
  ~CanvasBusy() = default;
};

}  // namespace florn::renderer::window
