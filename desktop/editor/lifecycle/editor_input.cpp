// The editor window's input hook (the routing is input/input_routing.cpp)
// and the start of the welcome worker.

#include <utility>

#include "editor/editor_window.hpp"
#include "editor/workers/welcome_worker.hpp"

namespace florn::renderer::window {

void EditorWindow::start_welcome_worker() {
  if (!welcome_access_ || !proxy_) return;
  WelcomeAccessSlot slot = std::move(*welcome_access_);
  welcome_access_.reset();
  recents_access_ = slot.access;
  spawn_welcome_worker(std::move(slot.jobs), *proxy_,
                       WelcomePorts{std::move(slot.access), recovery_store_, document_store_});
}

void EditorWindow::handle_window_input(shell::ActiveEventLoop& /*loop*/, const shell::WindowEvent& event) {
  route_window_input(event);
}

}  // namespace florn::renderer::window
