// Stand-ins for what the frame drawing calls in other areas of the window;
// delete once those areas are merged.

#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {

const domain::Scene* EditorWindow::full_window_scene() const { return nullptr; }

}  // namespace florn::renderer::window
