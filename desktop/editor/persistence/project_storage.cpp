// Where the persistence and recovery workers' results land: which pending
// record a result answers (a result that matches none is stale), what
// changes, and the one answer the waiting requester gets. Also the recovery
// requests: the "recovery" listing, "adoptrecovery" and "discardrecovery".
// Each is checked, then handed to the recovery worker as one job, leaving
// the pending record that the recovery results answer; while the welcome
// screen shows, its own recovery question takes part.

#include "editor/persistence/project_storage.hpp"

#include <chrono>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/screens.hpp"
#include "editor/welcome/welcome_outcomes.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"

namespace florn::renderer::window {
namespace {

protocol::Reply ok() { return protocol::Reply{protocol::Reply::Ok{}}; }

// Rows from the worker's listing already carry their stale flag, so it is copied here; offer_row
// below has to work it out from the two times.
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

// Text for the log line only: root "a" with relative path "b/c" gives "a:b/c", and a state without
// a package gives "none".
std::string locator_text(const std::optional<PackageLocator>& locator) {
  if (!locator) return "none";
  return fmt::format("{}:{}", locator->root.value(), locator->relative);
}

std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point at) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  // A time before 1970 counts as 0. Cast directly, -1 would wrap to 18446744073709551615 and look
  // like the newest state there is.
  return since < 0 ? 0 : static_cast<std::uint64_t>(since);
}

protocol::RecoveryRow offer_row(const RecoveryOffer& offer) {
  const auto& summary = offer.state.summary;
  protocol::RecoveryRow row;
  row.id = summary.session;
  if (summary.locator) row.locator = protocol::PackageLocator{summary.locator->root, summary.locator->relative};
  row.scenes = summary.scenes;
  row.written_at_millis = millis_since_epoch(summary.written);
  row.saved_at_millis = offer.saved_at_millis;
  // Stale means the package was saved after this state was written: written at 5000 and saved at
  // 5001 is stale, saved at 5000 is not. Without a known save time the row is never stale. The
  // line reads written_at_millis from the row, so it has to follow that assignment.
  row.stale = offer.saved_at_millis && *offer.saved_at_millis > row.written_at_millis;
  row.name = summary.name;
  return row;
}

}  // namespace

// --------------------------------------------------------- persistence

void ProjectStorage::handle_persistence(PersistenceEvent event) {
  // This only looks up which stage the event answers; the pending record stays where it is until a
  // branch below takes it.
  const std::optional<PersistenceStage> answered = work_.persistence_stage(event);
  if (!answered) {
    work_.discard_stale_persistence(std::move(event));
    return;
  }
  const PersistenceStage stage = *answered;
  auto& kind = event.outcome.kind;
  // Taking is put off until stage and outcome are known to match. An outcome that doesn't fit its
  // stage falls to the last branch, which drops the event and leaves the record pending.
  const auto take = [&] { return std::move(*work_.take_persistence()); };
  if (stage == PersistenceStage::Staging && std::holds_alternative<PersistenceOutcome::Prepared>(kind)) {
    finish_save_staging(take(), std::move(event));
  } else if (stage == PersistenceStage::Staging && std::holds_alternative<PersistenceOutcome::Refused>(kind)) {
    // No take() here or in the panic branch: fail_persistence and fail_save_commit take the record
    // themselves, so taking it first would leave them nothing to answer.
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

void ProjectStorage::finish_panicked_persistence(PersistenceStage stage) {
  switch (stage) {
    case PersistenceStage::Staging:
      return fail_persistence(protocol::Reply::refused("the persistence worker panicked while staging the save"));
    case PersistenceStage::Commit:
      // The commit stage has its own failure road because its request is already claimed, so it
      // must be answered without a second claim. The text says the outcome is unknown since the
      // package may or may not have been written when the job threw.
      return fail_save_commit(
          protocol::Reply::refused("the persistence worker panicked during the save commit; its outcome is unknown"));
    case PersistenceStage::OpenOrImport:
      return fail_persistence(protocol::Reply::refused("the persistence worker panicked while opening the project"));
  }
  // Reaching this is undefined behaviour, so a new PersistenceStage needs its own case above.
  std::unreachable();
}

// ------------------------------------------------------------ recovery

void ProjectStorage::handle_recovery(RecoveryEvent event) {
  // False means the token belongs to no waiting request. Such an event only raises or clears the
  // warning, and no reply is sent.
  if (!work_.recovery_finished(event.token)) {
    // A journal write (or a release or discard of the journal's own).
    if (const auto* done = std::get_if<RecoveryOutcome::Done>(&event.outcome.kind); done && !done->result) {
      spdlog::warn("the recovery journal could not be written reason={}", done->result.error());
      // The person's safety net is gone (a full disk, say): a warning that
      // stays up until the journal writes again, and that a client reads
      // in the window's status. The one line has room for the cause, which
      // the reason ends with.
      const std::string& reason = done->result.error();
      // The last ": " marks where the cause starts: "write failed: journal: disk full" becomes
      // "Unsaved work at risk: disk full". The 2 in the substr below skips the separator itself,
      // and a reason without one is shown whole.
      const std::size_t cause = reason.rfind(": ");
      std::string notice =
          "Unsaved work at risk: " + (cause == std::string::npos ? reason : reason.substr(cause + 2));
      // The cause is free text that the toast may not accept; the fixed sentence then takes its
      // place, so the warning still appears.
      if (!canvas_chrome::Toast::validate(notice)) notice = "Unsaved work at risk: the recovery journal could not be written";
      // The recovery event's own frame shows it, as every posted event's.
      (void)toast_.warn(std::move(notice));
    } else if (done != nullptr) {
      (void)toast_.clear_warning();
    }
    document_.journal_document();
    return;
  }
  // Set when a discard on the welcome screen has started a follow-up Refresh job; the code after
  // the visit then leaves the busy mark on.
  bool discarded = false;
  // The pending record stays in place during the whole visit, because adopt_checked reads the
  // operation context from it. It is taken only once the reply is settled.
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
            // Read before the result is moved into the welcome outcome on the next line.
            const bool refused = !adopted.result;
            welcome_.apply_outcome(WelcomeOutcome{WelcomeOutcome::Adopted{std::move(adopted.result)}});
            // The worker's success alone is not enough: if the welcome screen still shows after
            // the outcome was applied, no project replaced it and the requester is refused.
            if (refused || screens_.kind() == ScreenKind::Welcome) {
              return protocol::Reply::refused("Recovery choice could not be completed; the question is unchanged");
            }
            return document_.project_context();
          },
          [&](RecoveryOutcome::Checked& checked) { return adopt_checked(std::move(checked)); },
          [&](RecoveryOutcome::Discarded& done) {
            if (!done.result) return protocol::Reply::refused(done.result.error());
            if (screens_.kind() == ScreenKind::Welcome && screens_.welcome()) {
              screens_.drop_recovery_question();
              screens_.refresh_welcome();
              screens_.submit_welcome_job(WelcomeJob::Refresh{});
              discarded = true;
            }
            return ok();
          },
      },
      event.outcome.kind);
  // Asked again after the visit, since a successful adoption may have ended the welcome screen in
  // the meantime.
  if (screens_.kind() == ScreenKind::Welcome && screens_.welcome()) {
    if (!discarded) screens_.set_welcome_busy(false);
    screens_.refresh_welcome();
    // While the welcome screen shows, the requester gets this general text in place of the
    // specific refusal, such as the worker's own error.
    if (reply.refusal() != nullptr) reply = protocol::Reply::refused("Recovery choice is unavailable; the question is unchanged");
  }
  PendingRecovery pending = std::move(*work_.take_recovery());
  // A request handed over unclaimed is claimed only now (one that withdrew
  // meanwhile gets nothing); one claimed earlier is answered as it is.
  if (pending.request.claim && pending.request.claim->state() == ClaimState::Posted) {
    control_.send_reply(std::move(pending.request), std::move(reply));
  } else {
    control_.answer(std::move(pending.request), std::move(reply));
  }
  document_.journal_document();
}

protocol::Reply ProjectStorage::adopt_checked(RecoveryOutcome::Checked checked) {
  if (!checked.result) return protocol::Reply::refused(checked.result.error());
  // Relies on the pending record still being held, so this must run before take_recovery. The
  // context was captured when the job was submitted; a difference now means the project moved on
  // while the worker was reading.
  const auto& context = work_.pending_recovery()->context;
  if (!context || *context != context_.session.operation_context()) {
    return protocol::Reply::refused("project changed while the recovery state was being read; the state is untouched");
  }
  CheckedRecovery state = std::move(*checked.result);
  const RecoveryId adopted = state.state.summary.session;
  std::optional<PackageLocator> locator = state.state.summary.locator;
  // The step that can still fail comes first. On refusal the function returns with the asset
  // source and dirty mark untouched and the recovered state not queued for discarding.
  auto replaced = document_.replace_document(std::move(state.state.document), locator, state.assets);
  if (!replaced) return protocol::Reply::refused(replaced.error().message());
  host_.set_asset_source(state.assets);
  context_.session.mark_recovered();
  document_.mark_dirty();
  // Queued only now that the document is installed; discarding earlier could lose the work if the
  // replacement were refused.
  work_.queue_discard(adopted);
  document_.journal_document();
  spdlog::info("adopted recovered work recovery={} locator={}", adopted.to_string(), locator_text(locator));
  return document_.project_context();
}

// ------------------------------------------------------- recovery requests

std::optional<std::string> ProjectStorage::check_recovery_request(
    std::optional<bool> discard, const std::optional<protocol::ProjectVersion>& envelope) const {
  // A saved view refuses too, even when playback is no longer running.
  if (playback_.running || playback_.saved_view)
    return "recovery is disabled during prototype playback";
  if (gizmo_drag_) return std::string(kGizmoDragInProgress);
  if (!envelope) return std::string(kInvalidEnvelope);
  if (*envelope != context_.session.project_version()) return std::string(kStaleProjectVersion);
  // A revision at the maximum has no successor: one more step would wrap to 0, and version
  // comparisons could no longer tell old from new.
  if (context_.session.revision() == std::numeric_limits<std::uint64_t>::max()) {
    return MutationError::RevisionExhausted{}.message();
  }
  if (work_.pending_persistence() || work_.pending_image_store() || work_.pending_image_import()) {
    return "another asynchronous operation is in progress";
  }
  // Tests whether the flag was given, not its value: an adoption with discard false still enters
  // and is refused over unsaved changes. A discard request passes nullopt and skips this, as it
  // doesn't replace the open document.
  if (discard) return unsaved_changes_refusal(context_.session.dirty(), *discard);
  return std::nullopt;
}

void ProjectStorage::handle_recovery_request(ControlEvent event) {
  PendingRequest request{std::move(event.reply), event.claim};
  // Moves the request away, so it can be called once at most and each use must return straight
  // after.
  const auto refuse = [&](std::string text) { control_.send_reply(std::move(request), protocol::Reply::refused(std::move(text))); };
  const protocol::Request& asked = event.envelope.request;
  const auto* project = std::get_if<protocol::Project>(&asked.value);
  // These pointers look into event.envelope, which stays intact because only event.reply was moved
  // out; they are null for other kinds of request.
  const auto* adopt = project ? std::get_if<protocol::Project::AdoptRecovery>(&project->value) : nullptr;
  const auto* discard = project ? std::get_if<protocol::Project::DiscardRecovery>(&project->value) : nullptr;

  if (screens_.fit()) return refuse("The editor is preparing its surfaces; try again");
  // A plain listing on the welcome screen is answered at once with the offer on show, one row or
  // none. It needs neither journal nor worker, so it comes before those checks.
  if (screens_.welcome() && adopt == nullptr && discard == nullptr) {
    if (screens_.welcome()->busy) return refuse("Welcome is preparing recovery; try again");
    protocol::Reply::Recovery rows;
    if (screens_.welcome()->offer) rows.rows.push_back(offer_row(*screens_.welcome()->offer));
    return control_.send_reply(std::move(request), protocol::Reply{std::move(rows)});
  }
  if (!recovery_) return refuse("this build has no recovery journal, so no unsaved work is kept across a crash");
  if (!work_.recovery_worker()) return refuse("the recovery worker is unavailable");
  if (work_.pending_recovery()) return refuse("another recovery operation is in progress");
  if (work_.recovery_job_in_flight()) return refuse("a recovery journal write is in progress; try again");

  std::optional<RecoveryOffer> welcome_choice;
  if (adopt != nullptr || discard != nullptr) {
    const std::optional<bool> discard_flag = adopt ? std::optional<bool>(adopt->discard) : std::nullopt;
    if (auto refusal = check_recovery_request(discard_flag, event.envelope.version)) return refuse(*refusal);
    // With the welcome screen up, the id asked for has to match what that screen offers; its
    // refusal text goes back as it is.
    if (screens_.welcome()) {
      auto choice = screens_.recovery_choice(adopt ? adopt->recovery : discard->recovery);
      if (!choice) return refuse(choice.error());
      welcome_choice = std::move(*choice);
    }
  }

  // List stands for a request that is not a project request; a project request that is neither
  // adoption nor discard is refused below.
  RecoveryJob::Kind job = RecoveryJob::List{};
  if (adopt != nullptr) {
    if (welcome_choice) {
      // The welcome choice already holds the offered state, so it is handed over whole. Otherwise
      // only the id goes out as a Check, and adopt_checked installs what comes back.
      job = RecoveryJob::Adopt{std::move(*welcome_choice), adopt->detached};
    } else {
      job = RecoveryJob::Check{adopt->recovery, adopt->detached};
    }
  } else if (discard != nullptr) {
    job = RecoveryJob::Discard{discard->recovery};
  } else if (project != nullptr) {
    return refuse("invalid recovery request");
  }

  // A requester that withdrew gets no reply and starts no job. This has to come before the
  // submission, which could not be taken back here.
  if (request.claim->state() == ClaimState::Withdrawn) return;
  auto submitted = work_.submit_recovery(std::move(job), recovery_, documents_);
  if (!submitted) return refuse(submitted.error());
  if (screens_.welcome()) {
    // Marked only after the submission succeeded, so a refused job doesn't leave the screen busy;
    // handle_recovery clears it when the result arrives.
    screens_.set_welcome_busy(true);
    screens_.refresh_welcome();
  }
  // A listing changes nothing and keeps no context; adopt_checked would refuse a record without
  // one.
  std::optional<OperationContext> context;
  if (adopt != nullptr || discard != nullptr) context = context_.session.operation_context();
  // The token from the submission ties the record to its result: recovery_finished is asked about
  // it when the event comes back.
  work_.hold(PendingRecovery{*submitted, std::move(context), std::move(request)});
}

}  // namespace florn::renderer::window
