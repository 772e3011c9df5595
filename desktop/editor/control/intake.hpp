#pragma once
// The window's front door for control requests: the refusal texts of the
// intake and the rule for unsaved changes. The intake itself is
// `ControlRoad::handle_control_event` (intake.cpp): the wait while the
// window grows out of the welcome screen, the welcome gate, the recovery
// question, the open-gesture rule, then the road by kind.

#include <optional>
#include <string>
#include <string_view>

#include "protocol/codec/request.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::renderer::window {

inline constexpr std::string_view kChooseProjectFirst = "Choose a project in Welcome before controlling the editor";
inline constexpr std::string_view kRecoveryChoiceInProgress = "a recovery choice is in progress; try again";
inline constexpr std::string_view kGestureAlreadyOpen = "a gesture is already open";
inline constexpr std::string_view kStaleOrMissingVersion = "stale or missing project version";
inline constexpr std::string_view kAsyncOperationOrDrag = "another asynchronous operation or drag is in progress";
inline constexpr std::string_view kExportUnavailable = "export worker/store unavailable";
inline constexpr std::string_view kInvalidEnvelope = "invalid request envelope";
inline constexpr std::string_view kStaleProjectVersion = "stale project version";
inline constexpr std::string_view kGizmoDragInProgress = "a gizmo drag is in progress";
inline constexpr std::string_view kSaveCommitInProgress = "a save commit is in progress";
// Requests whose road this build does not have yet.
inline constexpr std::string_view kNotAvailable = "this request is not available in this build";

// Nothing when the document is clean or `discard` is set; otherwise the
// refusal that asks to save first.
[[nodiscard]] std::optional<std::string> unsaved_changes_refusal(bool dirty, bool discard);

// Whether the request passes the welcome gate while it is closed.
[[nodiscard]] bool passes_welcome_gate(const protocol::Request& request);

// The kinds that may change the document: comments, commands, edits,
// project requests and imports.
[[nodiscard]] bool changes_document(const protocol::Request& request);

// The envelope against the request's kind and the window's version:
// "invalid request envelope" when a mutation comes observed or a read comes
// versioned, "stale project version" when the versions differ in any part;
// nothing when it fits.
[[nodiscard]] std::optional<std::string_view> envelope_refusal(
    const protocol::Request& request, const std::optional<protocol::ProjectVersion>& envelope,
    const protocol::ProjectVersion& window);

}  // namespace florn::renderer::window
