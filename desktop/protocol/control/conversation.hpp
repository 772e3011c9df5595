#pragma once
// `converse`: one control connection from its auth line to its end. It
// authenticates the client, takes the controller slot of its role, relays
// each request line to the window and writes one reply line per request,
// and when the slot was taken posts the role's leave notice before freeing
// the slot. Both the editor's listener and `ControlService` serve their
// connections with it; a listener that reads greetings itself judges them
// with `judge_greeting` and goes on with `serve_greeted`.

#include <atomic>
#include <cstddef>
#include <string_view>

#include "protocol/control/controller_slot.hpp"
#include "protocol/control/forward.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/control/user_event.hpp"

namespace florn::protocol::control {

inline constexpr std::size_t kAuthLineLimit = 256;
inline constexpr std::size_t kRequestLineLimit = 1048576;
inline constexpr std::string_view kAuthFailed = "authentication failed";
inline constexpr std::string_view kAnotherController = "another controller is active";
// A connection the listener cannot take in now: connections that have not
// signed in fill its room, or every connection thread is in use.
inline constexpr std::string_view kBusy = "the editor is busy with other connections; try again";

// What a connection shares with its listener and the other connections.
struct ConnectionContext {
  // The 64 hex digits clients must present; never logged.
  std::string_view token;
  // Cleared when the listener stops; checked before every request read.
  const std::atomic<bool>& running;
  // Held while a connection of that role is authenticated.
  ControllerSlot& standard_slot;
  ControllerSlot& omnibar_slot;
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

enum class Greeting { Refused, Standard, Omnibar };

// The role an auth line asks for when it carries the token; `Refused` for
// any other read outcome (time-out, end of stream, too long, not UTF-8).
[[nodiscard]] Greeting judge_greeting(const LineOutcome& auth, std::string_view token);

// A connection whose greeting passed, from taking its role's slot to its
// end; `reader` reads the socket from the line after the greeting on.
void serve_greeted(int fd, LineReader& reader, Greeting role, const ConnectionContext& context);

}  // namespace florn::protocol::control
