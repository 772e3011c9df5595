#include "protocol/control/user_event.hpp"

namespace florn::protocol {

std::expected<void, UserEvent> EventLoopProxy::send_event(UserEvent event) const { return send_(std::move(event)); }

}  // namespace florn::protocol
