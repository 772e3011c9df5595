#pragma once
// `CanvasDrags`: what undo and redo ask of the canvas tools: whether a drag
// that holds the document runs, and to forget the press that may begin a
// double click. `CanvasTools` answers it.

namespace florn::renderer::window {

class CanvasDrags {
 public:
  // A transform, marquee, path point or mesh point drag runs.
  [[nodiscard]] virtual bool document_drag_running() const = 0;
  // The next press starts a run of clicks afresh.
  virtual void forget_repeat_click() = 0;

 protected:
  ~CanvasDrags() = default;
};

}  // namespace florn::renderer::window
