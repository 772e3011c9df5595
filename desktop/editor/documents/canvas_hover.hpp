#pragma once
// `CanvasHover`: the node the pointer hovers on the canvas, as the canvas
// road keeps it, and its forgetting where the edits and the history steps
// leave its outline stale.

#include <optional>

#include "editor/documents/node_handle.hpp"

namespace florn::renderer::window {

class CanvasHover {
 public:
  [[nodiscard]] virtual const std::optional<NodeHandle>& hover() const = 0;
  virtual void forget_hover() = 0;

 protected:
  ~CanvasHover() = default;
};

}  // namespace florn::renderer::window
