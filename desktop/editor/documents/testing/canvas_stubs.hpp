#pragma once
// The canvas as the history steps and the edits see it without a window:
// the hovered node the test puts in place, and the canvas tools with no drag
// holding the document.

#include <optional>

#include "editor/documents/canvas_drags.hpp"
#include "editor/documents/canvas_hover.hpp"
#include "editor/documents/node_handle.hpp"

namespace florn::renderer::window {

// The canvas's hovered node, as the test puts it; how often it was
// forgotten.
struct HoverLog final : CanvasHover {
  std::optional<NodeHandle> hovered;
  int forgotten = 0;

  [[nodiscard]] const std::optional<NodeHandle>& hover() const override { return hovered; }
  void forget_hover() override {
    hovered.reset();
    ++forgotten;
  }
};

// The canvas tools as undo and redo see them: no drag holds the document.
struct NoCanvasDrags final : CanvasDrags {
  [[nodiscard]] bool document_drag_running() const override { return false; }
  void forget_repeat_click() override {}
};

}  // namespace florn::renderer::window
