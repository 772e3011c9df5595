// The window's half of the control listener: the inputs `run` prepared,
// turned into the listener's state on the window's event loop.

#include <utility>

#include "editor/control/control_slot.hpp"
#include "editor/control/listener.hpp"
#include "editor/events/user_event.hpp"
#include "editor/workers/worker_owner.hpp"

namespace florn::renderer::window {

std::expected<void, std::string> start_control_listener(ListenerInputs inputs) {
  control::ListenerState state{inputs.socket,
                               std::move(inputs.running),
                               std::move(inputs.connections),
                               std::move(inputs.standard_slot),
                               std::move(inputs.omnibar_slot),
                               control_proxy(std::move(inputs.requests)),
                               control_proxy(std::move(inputs.leaves)),
                               std::move(inputs.token)};
  auto started = control::start_listener(std::move(state));
  if (!started) return std::unexpected(thread_start_error(started.error()));
  return {};
}

}  // namespace florn::renderer::window
