#pragma once
// `converse`: one control connection from its auth line to its end. It
// authenticates the client, takes the controller slot of its role, relays
// each request line to the window and writes one reply line per request,
// and when the slot was taken posts the role's leave notice before freeing
// the slot. Both the editor's listener and `ControlService` serve their
// connections with it.

#include <atomic>
#include <cstddef>
#include <string_view>

#include "protocol/control/forward.hpp"
#include "protocol/control/user_event.hpp"

namespace florn::protocol::control {

inline constexpr std::size_t kAuthLineLimit = 256;
inline constexpr std::size_t kRequestLineLimit = 1048576;
inline constexpr std::string_view kAuthFailed = "authentication failed";
inline constexpr std::string_view kAnotherController = "another controller is active";

// What a connection shares with its listener and the other connections.
struct ConnectionContext {
  // The 64 hex digits clients must present; never logged.
  std::string_view token;
  // Cleared when the listener stops; checked before every request read.
  const std::atomic<bool>& running;
  // Held while a connection of that role is authenticated.
  std::atomic<bool>& standard_slot;
  std::atomic<bool>& omnibar_slot;
  // Carries requests and the omnibar role's leave notice.
  const EventLoopProxy& requests;
  // Carries the standard role's leave notice (`ControllerLeft`).
  const EventLoopProxy& leaves;
  ControlTimings timings;
};

// Serves the connected socket until the client leaves, a write fails, an
// outcome is unknown or the listener stops. The socket stays open: the
// caller closes it.
void converse(int fd, const ConnectionContext& context);

}  // namespace florn::protocol::control
