// Stand-ins for the worker roads' dispatch points that other areas define.
// Each refuses its request the way a missing road does; delete this file
// once those areas are merged.

#include <string>
#include <utility>

#include "renderer/window/control/intake.hpp"
#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::start_persistence_request(ControlEvent event) {
  send_control_reply(PendingRequest{std::move(event.reply), event.claim},
                     protocol::Reply::refused(std::string(kNotAvailable)));
}

void EditorWindow::start_image_import(ControlEvent event) {
  send_control_reply(PendingRequest{std::move(event.reply), event.claim},
                     protocol::Reply::refused(std::string(kNotAvailable)));
}

}  // namespace florn::renderer::window
