#pragma once
// The window's front door for control requests: the welcome gate (the
// intake's refusal texts, the envelope's and its rules are
// `ControlConnection`'s, the rule for unsaved changes `DocumentEdits`'). The intake itself is
// `RequestDispatcher::handle_control_event` (intake.cpp): the wait while the
// window grows out of the welcome screen, the welcome gate, the recovery
// question, the open-gesture rule, then the road by kind.

#include <optional>
#include <string>
#include <string_view>

#include "editor/control/control_connection.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::renderer::window {

// Requests whose road this build does not have yet.
inline constexpr std::string_view kNotAvailable = "this request is not available in this build";

// Whether the request passes the welcome gate while it is closed.
[[nodiscard]] bool passes_welcome_gate(const protocol::Request& request);

}  // namespace florn::renderer::window
