// What the main thread does with each event another thread posted: which
// pending record a result answers (a result that matches none is stale),
// what changes, what the waiting client is answered, and the common tail
// (a redraw, and the loop's end when a fatal error was recorded).

#include <algorithm>
#include <limits>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/variant/overloaded.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

protocol::Reply ok() { return protocol::Reply{protocol::Reply::Ok{}}; }

}  // namespace

void EditorWindow::user_event(shell::ActiveEventLoop& loop, UserEvent event) {
  if (handle_user_event(std::move(event))) loop.exit();
}

bool EditorWindow::handle_user_event(UserEvent event) {
  std::visit(base::Overloaded{
                 [&](ThemeSavedEvent& saved) { receive_theme_saved(std::move(saved.outcome)); },
                 [&](ControlEvent& control) {
                   control_road_.handle_control_event(std::move(control));
                   frame_waits_.client_served(std::chrono::steady_clock::now());
                 },
                 [&](PersistenceEvent& persistence) { persistence_.handle_persistence(std::move(persistence)); },
                 [&](ImageEvent& image) { image_imports_.handle_image_event(std::move(image.outcome)); },
                 [&](ColourSampledEvent&) { pickers_.handle_colour_sampled(); },
                 [&](ImageFileChosenEvent& chosen) { image_imports_.handle_image_file_chosen(std::move(chosen)); },
                 [&](CaptureEvent& capture) { handle_capture(std::move(capture.outcome)); },
                 [&](ExportEvent& exported) {
                   exports_.finish_export(std::move(exported.outcome));
                   exports_.poll_export_worker();
                 },
                 [&](RecoveryEvent& recovery) { persistence_.handle_recovery(std::move(recovery)); },
                 [&](ControllerLeftEvent&) { handle_controller_left(); },
                 [&](WelcomeEvent& welcome) { welcome_.apply_outcome(std::move(welcome.outcome)); },
                 [&](WelcomeFileChosenEvent& chosen) { welcome_.file_chosen(std::move(chosen)); },
             },
             event);
  request_redraw();
  return pending_error_.has_value();
}

// ---------------------------------------------------------------- 1. theme

void EditorWindow::receive_theme_saved(std::expected<void, std::string> outcome) {
  if (screens_.kind() == ScreenKind::Settings)
    screens_.set_preference_status(outcome ? std::string() : outcome.error());
  upkeep_.rebuild_overlay_bands();
}

// -------------------------------------------------------------- 7. capture

void EditorWindow::handle_capture(CaptureOutcome outcome) {
  std::optional<PendingCapture> answered = work_.take_capture(outcome);
  if (!answered) return;
  PendingCapture pending = std::move(*answered);
  const bool claimed = pending.request.claim && pending.request.claim->state() == ClaimState::Claimed;
  if (!claimed || std::holds_alternative<CaptureResult::Cancelled>(outcome.result.kind)) {
    exports_.restore_capture_surface();
    return;
  }
  protocol::Reply reply = ok();
  if (auto* failed = std::get_if<CaptureResult::Failed>(&outcome.result.kind)) {
    reply = protocol::Reply::refused(std::move(failed->message));
  } else if (auto* written = std::get_if<CaptureResult::Written>(&outcome.result.kind)) {
    work_.note_capture_written(written->number);
    protocol::Reply::Shot shot;
    shot.path = written->path.string();
    shot.width = written->width;
    shot.height = written->height;
    shot.capture = std::move(pending.report);
    reply = protocol::Reply{std::move(shot)};
  }
  auto sent = pending.request.reply.send(
      protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), project_version()}});
  if (!sent) spdlog::debug("a control client left before its capture reply");
  pending.request.claim->move(ClaimState::Claimed, ClaimState::Done);
  exports_.restore_capture_surface();
}

// ------------------------------------------------------ 10. controller left

void EditorWindow::handle_controller_left() {
  document_changes_.abandon_gesture();
  if (!controller_drag_) return;
  ControllerDrag drag = std::move(*controller_drag_);
  controller_drag_.reset();
  if (drag.gesture) {
    document_changes_.abandon_gesture();
  } else if (domain::Scene* scene = session_.document().scene_mut(drag.scene)) {
    bool changed = false;
    for (const auto& [node, transform] : drag.transforms) {
      auto restored = domain::set_transform(*scene, node, transform);
      if (!restored) {
        spdlog::warn("could not rewind an abandoned controller drag error={} node={}", restored.error().message(),
                     node.to_string());
        continue;
      }
      changed = true;
    }
    // The rewind changes the document like any edit, so it is journalled.
    if (changed) {
      if (session_.revision() != std::numeric_limits<std::uint64_t>::max()) session_.advance_revision();
      document_changes_.mark_dirty();
      document_changes_.document_changed();
    }
  }
  spdlog::info("abandoned a disconnected controller's drag nodes={}", drag.transforms.size());
  request_redraw();
}

}  // namespace florn::renderer::window
