/*
 * Wraps the window's event proxy for the control transport: each posted event is converted to the
 * window's `UserEvent`, sent, and converted back if the send fails.
 */
#include "editor/events/user_event.hpp"

#include <utility>

namespace florn::renderer::window {

protocol::EventLoopProxy control_proxy(EventProxy proxy) {
  return protocol::EventLoopProxy([proxy = std::move(proxy)](protocol::UserEvent event)
                                      -> std::expected<void, protocol::UserEvent> {
    UserEvent wrapped = std::visit([](auto&& held) -> UserEvent { return UserEvent(std::move(held)); },
                                   std::move(event));
    auto sent = proxy.send_event(std::move(wrapped));
    if (sent) return {};
    UserEvent back = std::move(sent.error());
    if (auto* control = std::get_if<ControlEvent>(&back)) return std::unexpected(protocol::UserEvent(std::move(*control)));
    // The window's variant has kinds the transport lacks, so whatever is not a control request
    // returns as `ControllerLeft`.
    return std::unexpected(protocol::UserEvent(protocol::ControllerLeft{}));
  });
}

}  // namespace florn::renderer::window
