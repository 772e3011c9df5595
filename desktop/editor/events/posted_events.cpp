// What the main thread does with each event another thread posted: which
// pending record a result answers (a result that matches none is stale),
// what changes, what the waiting client is answered, and the common tail
// (a redraw, and the loop's end when a fatal error was recorded).

#include <algorithm>
#include <limits>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/approved_root_paths.hpp"

namespace florn::renderer::window {

namespace {

protocol::Reply ok() { return protocol::Reply{protocol::Reply::Ok{}}; }

bool is_refusal(const protocol::Reply& reply) { return std::holds_alternative<protocol::Reply::Refused>(reply.value); }

protocol::RecoveryRow reply_row(const RecoveryRow& row) {
  protocol::RecoveryRow out;
  out.id = row.recovery;
  if (row.locator) out.locator = protocol::PackageLocator{row.locator->root, row.locator->relative};
  out.scenes = row.scenes;
  out.written_at_millis = row.written_at_millis;
  out.saved_at_millis = row.saved_at_millis;
  out.stale = row.stale;
  out.name = row.name;
  return out;
}

std::string locator_text(const std::optional<PackageLocator>& locator) {
  if (!locator) return "none";
  return fmt::format("{}:{}", locator->root.value(), locator->relative);
}

}  // namespace

void EditorWindow::user_event(shell::ActiveEventLoop& loop, UserEvent event) {
  if (handle_user_event(std::move(event))) loop.exit();
}

bool EditorWindow::handle_user_event(UserEvent event) {
  std::visit(base::Overloaded{
                 [&](ThemeSavedEvent& saved) { receive_theme_saved(std::move(saved.outcome)); },
                 [&](ControlEvent& control) {
                   handle_control_event(std::move(control));
                   client_request_served_ = std::chrono::steady_clock::now();
                 },
                 [&](PersistenceEvent& persistence) { handle_persistence(std::move(persistence)); },
                 [&](ImageEvent& image) { handle_image_event(std::move(image.outcome)); },
                 [&](ColourSampledEvent&) { pickers_.handle_colour_sampled(); },
                 [&](ImageFileChosenEvent& chosen) { handle_image_file_chosen(std::move(chosen)); },
                 [&](CaptureEvent& capture) { handle_capture(std::move(capture.outcome)); },
                 [&](ExportEvent& exported) {
                   exports_.finish_export(std::move(exported.outcome));
                   exports_.poll_export_worker();
                 },
                 [&](RecoveryEvent& recovery) { handle_recovery(std::move(recovery)); },
                 [&](ControllerLeftEvent&) { handle_controller_left(); },
                 [&](WelcomeEvent& welcome) { apply_welcome_outcome(std::move(welcome.outcome)); },
                 [&](WelcomeFileChosenEvent& chosen) { handle_welcome_file_chosen(std::move(chosen)); },
             },
             event);
  request_redraw();
  return pending_error_.has_value();
}

// ---------------------------------------------------------------- 1. theme

void EditorWindow::receive_theme_saved(std::expected<void, std::string> outcome) {
  if (screens_.kind() == ScreenKind::Settings)
    screens_.set_preference_status(outcome ? std::string() : outcome.error());
  rebuild_overlay_bands();
}

// ---------------------------------------------------------- 3. persistence

void EditorWindow::handle_persistence(PersistenceEvent event) {
  const std::optional<PersistenceStage> answered = work_.persistence_stage(event);
  if (!answered) {
    work_.discard_stale_persistence(std::move(event));
    return;
  }
  const PersistenceStage stage = *answered;
  auto& kind = event.outcome.kind;
  const auto take = [&] { return std::move(*work_.take_persistence()); };
  if (stage == PersistenceStage::Staging && std::holds_alternative<PersistenceOutcome::Prepared>(kind)) {
    finish_save_staging(take(), std::move(event));
  } else if (stage == PersistenceStage::Staging && std::holds_alternative<PersistenceOutcome::Refused>(kind)) {
    fail_persistence(protocol::Reply::refused(std::get<PersistenceOutcome::Refused>(kind).message));
  } else if (stage == PersistenceStage::Commit && std::holds_alternative<PersistenceOutcome::Committed>(kind)) {
    finish_save_commit(take(), std::move(event));
  } else if (stage == PersistenceStage::OpenOrImport && std::holds_alternative<PersistenceOutcome::Opened>(kind)) {
    finish_open(take(), std::move(event));
  } else if (stage == PersistenceStage::OpenOrImport && std::holds_alternative<PersistenceOutcome::Imported>(kind)) {
    finish_import(take(), std::move(event));
  } else if (std::holds_alternative<PersistenceOutcome::Panicked>(kind)) {
    finish_panicked_persistence(stage);
  } else {
    work_.discard_stale_persistence(std::move(event));
  }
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

// ------------------------------------------------------------- 9. recovery

void EditorWindow::handle_recovery(RecoveryEvent event) {
  if (!work_.recovery_finished(event.token)) {
    // A journal write (or a release or discard of the journal's own).
    if (const auto* done = std::get_if<RecoveryOutcome::Done>(&event.outcome.kind); done && !done->result) {
      spdlog::warn("the recovery journal could not be written reason={}", done->result.error());
      // The person's safety net is gone (a full disk, say): they are told,
      // as of a failed save, with each write that fails while they work.
      // The one line has room for the cause, which the reason ends with.
      const std::string& reason = done->result.error();
      const std::size_t cause = reason.rfind(": ");
      std::string notice =
          "Unsaved work at risk: " + (cause == std::string::npos ? reason : reason.substr(cause + 2));
      if (!canvas_chrome::Toast::validate(notice)) notice = "Unsaved work at risk: the recovery journal could not be written";
      toast_.show(true, std::move(notice), true, std::chrono::steady_clock::now());
      request_redraw();
    }
    journal_document();
    return;
  }
  bool discarded = false;
  protocol::Reply reply = std::visit(
      base::Overloaded{
          [&](RecoveryOutcome::Done&) {
            return protocol::Reply::refused("the recovery worker answered a journal write to a verb");
          },
          [&](RecoveryOutcome::Listed& listed) {
            if (!listed.result) return protocol::Reply::refused(listed.result.error());
            protocol::Reply::Recovery rows;
            for (const auto& row : *listed.result) rows.rows.push_back(reply_row(row));
            return protocol::Reply{std::move(rows)};
          },
          [&](RecoveryOutcome::Adopted& adopted) {
            const bool refused = !adopted.result;
            apply_welcome_outcome(WelcomeOutcome{WelcomeOutcome::Adopted{std::move(adopted.result)}});
            if (refused || screens_.kind() == ScreenKind::Welcome) {
              return protocol::Reply::refused("Recovery choice could not be completed; the question is unchanged");
            }
            return project_context();
          },
          [&](RecoveryOutcome::Checked& checked) { return adopt_checked(std::move(checked)); },
          [&](RecoveryOutcome::Discarded& done) {
            if (!done.result) return protocol::Reply::refused(done.result.error());
            if (screens_.kind() == ScreenKind::Welcome && screens_.welcome()) {
              screens_.welcome()->question.reset();
              screens_.welcome()->offer.reset();
              screens_.refresh_welcome();
              screens_.submit_welcome_job(WelcomeJob::Refresh{});
              discarded = true;
            }
            return ok();
          },
      },
      event.outcome.kind);
  if (screens_.kind() == ScreenKind::Welcome && screens_.welcome()) {
    if (!discarded) screens_.welcome()->busy = false;
    screens_.refresh_welcome();
    if (is_refusal(reply)) reply = protocol::Reply::refused("Recovery choice is unavailable; the question is unchanged");
  }
  PendingRecovery pending = std::move(*work_.take_recovery());
  // A request handed over unclaimed is claimed only now (one that withdrew
  // meanwhile gets nothing); one claimed earlier is answered as it is.
  if (pending.request.claim && pending.request.claim->state() == ClaimState::Posted) {
    control_.send_reply(std::move(pending.request), std::move(reply));
  } else {
    control_.answer(std::move(pending.request), std::move(reply));
  }
  journal_document();
}

protocol::Reply EditorWindow::adopt_checked(RecoveryOutcome::Checked checked) {
  if (!checked.result) return protocol::Reply::refused(checked.result.error());
  const auto& context = work_.pending_recovery()->context;
  if (!context || *context != operation_context()) {
    return protocol::Reply::refused("project changed while the recovery state was being read; the state is untouched");
  }
  CheckedRecovery state = std::move(*checked.result);
  const RecoveryId adopted = state.state.summary.session;
  std::optional<PackageLocator> locator = state.state.summary.locator;
  auto replaced = replace_document(std::move(state.state.document), locator, state.assets);
  if (!replaced) return protocol::Reply::refused(replaced.error().message());
  set_asset_source(state.assets);
  session_.mark_recovered();
  mark_dirty();
  work_.discard_queue().push_back(adopted);
  journal_document();
  spdlog::info("adopted recovered work recovery={} locator={}", adopted.to_string(), locator_text(locator));
  return project_context();
}

// ------------------------------------------------------ 10. controller left

void EditorWindow::handle_controller_left() {
  abandon_gesture();
  if (!controller_drag_) return;
  ControllerDrag drag = std::move(*controller_drag_);
  controller_drag_.reset();
  if (drag.gesture) {
    abandon_gesture();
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
      mark_dirty();
      document_changed();
    }
  }
  spdlog::info("abandoned a disconnected controller's drag nodes={}", drag.transforms.size());
  request_redraw();
}

// --------------------------------------------------- 12. welcome file chosen

void EditorWindow::handle_welcome_file_chosen(WelcomeFileChosenEvent event) {
  if (screens_.kind() != ScreenKind::Welcome || !screens_.welcome() || !screens_.welcome()->busy) return;
  screens_.welcome()->busy = false;
  if (event.path) {
    const std::filesystem::path path(*event.path);
    if (event.grant) {
      screens_.welcome()->chosen_folder = *event.path;
    } else if (path.extension() == ".zqv") {
      std::optional<PackageLocator> located;
      if (document_store_) located = approved_root_relative(document_store_->roots(), *event.path);
      if (located && import_ports_ && import_ports_->import_source && import_ports_->zqv) {
        screens_.submit_welcome_job(WelcomeJob::Import{
            ZqvImportRequest{*located, import_ports_->zqv, import_ports_->import_source, import_ports_->workspaces}});
      } else {
        screens_.welcome()->message = "Tovrek source is not approved or unavailable";
      }
    } else {
      screens_.submit_welcome_job(WelcomeJob::Open{*event.path});
    }
  }
  screens_.refresh_welcome();
}

}  // namespace florn::renderer::window
