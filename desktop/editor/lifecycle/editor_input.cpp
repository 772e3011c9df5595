// The editor window's input hook (the routing is input/input_routing.cpp).

#include <utility>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::handle_window_input(shell::ActiveEventLoop& /*loop*/, const shell::WindowEvent& event) {
  route_window_input(event);
}

}  // namespace florn::renderer::window
