// Stand-ins for the band host's side of the canvas input until it lands:
// no panel covers the canvas and the panels take no event.

#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {

bool EditorWindow::panels_cover(float /*x*/, float /*y*/) const { return false; }
bool EditorWindow::panels_take_input(const shell::WindowEvent& /*event*/) { return false; }

}  // namespace florn::renderer::window
