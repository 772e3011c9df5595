#pragma once
// `UserEvent`: what other threads hand to the editor window through the
// event loop's proxy (`EventProxy`), twelve kinds in a fixed order. The loop
// delivers them to `EditorWindow::user_event` on the main thread in the
// order they were sent; a send after the loop ended gives the event back.
// `control_proxy` lets the control transport post through the same loop.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "editor/events/capture_job.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/export_job.hpp"
#include "editor/events/image_job.hpp"
#include "editor/events/persistence_job.hpp"
#include "editor/events/recovery_job.hpp"
#include "editor/events/welcome_job.hpp"
#include "protocol/control/user_event.hpp"

namespace florn::renderer::window {

// 0: the preferences thread saved the theme (or the error text).
struct ThemeSavedEvent {
  std::expected<void, std::string> outcome;
};
// 1: `ControlEvent`, a control request with its reply channel and claim
// (event_proxy.hpp).
// 2: `PersistenceEvent` (persistence_job.hpp).
// 3: one image worker outcome.
struct ImageEvent {
  ImageOutcome outcome;
};
// 4: the colour sampler finished; the sample lies in the picker's cell.
struct ColourSampledEvent {};
// 5: an image file chosen for a canvas placement or the picker's fill.
struct ImageFileChosenEvent {
  std::optional<std::string> path;
  std::uint64_t token = 0;
};
// 6
struct CaptureEvent {
  CaptureOutcome outcome;
};
// 7
struct ExportEvent {
  ExportOutcome outcome;
};
// 8: `RecoveryEvent` (recovery_job.hpp).
// 9: a standard-role control connection ended.
using ControllerLeftEvent = protocol::ControllerLeft;
// 10
struct WelcomeEvent {
  WelcomeOutcome outcome;
};
// 11: `grant` is true for the folder-grant panel, false for the project panel.
struct WelcomeFileChosenEvent {
  std::optional<std::string> path;
  bool grant = false;
};

// A type of its own rather than an alias of the variant, so that a header
// that only holds the loop's proxy names it without the twelve kinds
// (events/event_proxy.hpp).
struct UserEvent
    : std::variant<ThemeSavedEvent, ControlEvent, PersistenceEvent, ImageEvent, ColourSampledEvent,
                   ImageFileChosenEvent, CaptureEvent, ExportEvent, RecoveryEvent, ControllerLeftEvent, WelcomeEvent,
                   WelcomeFileChosenEvent> {
  using variant::variant;
};

// A control-transport proxy that posts through `proxy`; an event the loop
// no longer takes comes back in its control form.
protocol::EventLoopProxy control_proxy(EventProxy proxy);

}  // namespace florn::renderer::window
