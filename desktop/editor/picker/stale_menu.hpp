#pragma once
// `StaleMenu`: the canvas context menu as the pickers' follow-up of a change
// sees it, dropped when what it was opened on is no longer current.

namespace florn::renderer::window {

class StaleMenu {
 public:
  // Drops the open menu when its scene, selection or document changed.
  virtual void drop_if_stale() = 0;

 protected:
  ~StaleMenu() = default;
};

}  // namespace florn::renderer::window
