#pragma once
// `EventProxy`: the event loop's proxy through which other threads post a
// `UserEvent` to the window (user_event.hpp, which a header that only holds
// or hands on the proxy need not include), and the names of the posted
// kinds that headers take by value in declarations.

#include "protocol/control/user_event.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

struct UserEvent;
using EventProxy = shell::EventLoopProxy<UserEvent>;

// A control request with its reply channel and claim.
using ControlEvent = protocol::ControlRequestEvent;

struct ColourSampledEvent;
struct ImageFileChosenEvent;
struct WelcomeFileChosenEvent;

}  // namespace florn::renderer::window
