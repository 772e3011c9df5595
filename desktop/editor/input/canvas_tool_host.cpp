// The window's side of the canvas tools: how a drag snaps now, and the
// image tool's placement through the window's chooser.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

SnapSettings EditorWindow::snap_settings() const {
  return SnapSettings{modifiers_, camera_.zoom, scale_factor_, session_.document().snap_to_pixel()};
}

bool EditorWindow::tool_image_waiting() const {
  return image_imports_.image_waiting();
}

void EditorWindow::tool_place_image(const domain::SceneId& scene, base::Vec2 point) {
  image_imports_.place_image_from_chooser(scene, point.x, point.y);
}

}  // namespace florn::renderer::window
