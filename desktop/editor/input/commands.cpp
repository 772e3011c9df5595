// Control commands carried out on the window: from the panels, the window's
// own keys and pointer, and control clients. Every refusal is logged.

#include <utility>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::execute_command(protocol::Command command) {
  const protocol::Reply reply = control(protocol::Request{std::move(command)});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
    spdlog::warn("command refused reason={}", refused->message);
  }
}

}  // namespace florn::renderer::window
