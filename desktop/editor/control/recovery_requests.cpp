// The recovery requests: the "recovery" listing, "adoptrecovery" and
// "discardrecovery". Each is checked, then handed to the recovery worker as
// one job, leaving the pending record that the recovery results answer;
// while the welcome screen shows, its own recovery question takes part.

#include <chrono>
#include <limits>
#include <utility>
#include <variant>

#include "editor/control/intake.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {
namespace {

// Turns a recovery request into one worker job or an immediate answer. `handle_recovery_request`
// lets the welcome screen answer a listing itself, then makes sure the store and worker exist and
// are idle, and has `check_recovery_request` test an adoption or discard against the editor's
// state. After a successful submission the client's reply is parked in `work_.pending_recovery()`,
// and while that is set further requests reaching the worker checks are refused.
std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point at) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  return since < 0 ? 0 : static_cast<std::uint64_t>(since);
}

protocol::RecoveryRow offer_row(const RecoveryOffer& offer) {
  const auto& summary = offer.state.summary;
  protocol::RecoveryRow row;
  row.id = summary.session;
  if (summary.locator) row.locator = protocol::PackageLocator{summary.locator->root, summary.locator->relative};
  row.scenes = summary.scenes;
  // A time before the epoch becomes 0, because casting a negative count to unsigned would give a
  // huge one.
  row.written_at_millis = millis_since_epoch(summary.written);
  row.saved_at_millis = offer.saved_at_millis;
  // Stale needs a known save time strictly later than the journal's: saved at 2000 and written at
  // 1500 is stale, equal times are not.
  row.stale = offer.saved_at_millis && *offer.saved_at_millis > row.written_at_millis;
  row.name = summary.name;
  return row;
}

}  // namespace

// Returns the first refusal that applies, or none when the request may go on. An empty `discard`
// means the request carries no such flag, and the unsaved-changes test is skipped.
std::optional<std::string> EditorWindow::check_recovery_request(
    std::optional<bool> discard, const std::optional<protocol::ProjectVersion>& envelope) const {
  if (screens_.playback().running || screens_.playback().saved_view)
    return "recovery is disabled during prototype playback";
  if (gizmo_drag_) return std::string(kGizmoDragInProgress);
  if (!envelope) return std::string(kInvalidEnvelope);
  if (*envelope != project_version()) return std::string(kStaleProjectVersion);
  // At the largest value the revision has no next number to move to.
  if (session_.revision() == std::numeric_limits<std::uint64_t>::max()) return MutationError::RevisionExhausted{}.message();
  if (work_.pending_persistence() || work_.pending_image_store() || work_.pending_image_import()) {
    return "another asynchronous operation is in progress";
  }
  if (discard) return unsaved_changes_refusal(session_.dirty(), *discard);
  return std::nullopt;
}

void EditorWindow::handle_recovery_request(ControlEvent event) {
  PendingRequest request{std::move(event.reply), event.claim};
  // Sending moves `request` away, so every use of this returns at once.
  const auto refuse = [&](std::string text) { control_.send_reply(std::move(request), protocol::Reply::refused(std::move(text))); };
  const protocol::Request& asked = event.envelope.request;
  const auto* project = std::get_if<protocol::Project>(&asked.value);
  const auto* adopt = project ? std::get_if<protocol::Project::AdoptRecovery>(&project->value) : nullptr;
  const auto* discard = project ? std::get_if<protocol::Project::DiscardRecovery>(&project->value) : nullptr;

  if (screens_.fit()) return refuse("The editor is preparing its surfaces; try again");
  // The welcome screen knows of one offer at most, so its listing has one row or none and needs no
  // worker.
  if (screens_.welcome() && adopt == nullptr && discard == nullptr) {
    if (screens_.welcome()->busy) return refuse("Welcome is preparing recovery; try again");
    protocol::Reply::Recovery rows;
    if (screens_.welcome()->offer) rows.rows.push_back(offer_row(*screens_.welcome()->offer));
    return control_.send_reply(std::move(request), protocol::Reply{std::move(rows)});
  }
  if (!recovery_store_) return refuse("this build has no recovery journal, so no unsaved work is kept across a crash");
  if (!work_.recovery_worker()) return refuse("the recovery worker is unavailable");
  if (work_.pending_recovery()) return refuse("another recovery operation is in progress");
  if (work_.recovery_job_in_flight()) return refuse("a recovery journal write is in progress; try again");

  std::optional<RecoveryOffer> welcome_choice;
  if (adopt != nullptr || discard != nullptr) {
    const std::optional<bool> discard_flag = adopt ? std::optional<bool>(adopt->discard) : std::nullopt;
    if (auto refusal = check_recovery_request(discard_flag, event.envelope.version)) return refuse(*refusal);
    if (screens_.welcome()) {
      // The welcome screen resolves the id to an offer first, so its adoption job carries that
      // offer; in the editor the job starts as a check of the id.
      auto choice = screens_.recovery_choice(adopt ? adopt->recovery : discard->recovery);
      if (!choice) return refuse(choice.error());
      welcome_choice = std::move(*choice);
    }
  }

  RecoveryJob::Kind job = RecoveryJob::List{};
  if (adopt != nullptr) {
    if (welcome_choice) {
      job = RecoveryJob::Adopt{std::move(*welcome_choice), adopt->detached};
    } else {
      job = RecoveryJob::Check{adopt->recovery, adopt->detached};
    }
  } else if (discard != nullptr) {
    job = RecoveryJob::Discard{discard->recovery};
  } else if (project != nullptr) {
    return refuse("invalid recovery request");
  }

  // Looked at last before submitting, so a withdrawn request starts no job.
  if (request.claim->state() == ClaimState::Withdrawn) return;
  auto submitted = submit_recovery_job(std::move(job));
  if (!submitted) return refuse(submitted.error());
  if (screens_.welcome()) {
    // Set after the submission succeeded, so a failed one does not leave the screen busy.
    screens_.welcome()->busy = true;
    screens_.refresh_welcome();
  }
  std::optional<OperationContext> context;
  // A listing records no context; adopting and discarding do.
  if (adopt != nullptr || discard != nullptr) context = operation_context();
  work_.pending_recovery() = PendingRecovery{*submitted, std::move(context), std::move(request)};
}

}  // namespace florn::renderer::window
