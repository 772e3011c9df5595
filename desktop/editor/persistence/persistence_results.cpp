// The desk's side of the persistence worker: starting a "save" (stage a
// snapshot of the document), taking a staged save on to its commit,
// answering the waiting requester exactly once, and aborting staging nobody
// wants any more, never on the main thread. Also the Save shortcut, which
// posts the same "save" request a control client would send.

#include <chrono>
#include <limits>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/events/control_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/persistence/project_storage.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/images/image_store.hpp"
#include "editor/screens/screens.hpp"
#include "editor/workers/persistence_worker.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/documents/document_edits.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {

namespace {

// The counter has no value after this one, so a document at this revision is refused both before
// staging and once its commit is done.
constexpr std::uint64_t kLastSavedRevision = std::numeric_limits<std::uint64_t>::max();

std::size_t snapshot_node_count(const domain::Document& document) {
  std::size_t nodes = 0;
  for (const auto& scene : document.scenes()) nodes += scene.nodes().size();
  return nodes;
}

}  // namespace

// ------------------------------------------------------------- starting

void ProjectStorage::refuse_unclaimed(PendingRequest request, std::string text) {
  // Moving the claim from Posted to Claimed decides who owns the answer. If it fails, for instance
  // because the requester withdrew, the request is dropped without a reply.
  if (!request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  control_.answer(std::move(request), protocol::Reply::refused(std::move(text)));
}

// Returns none when a save may start. The first failing check supplies the text, so the order
// decides what a requester sees when several apply. The answer holds only for this moment: the
// operation context and the gizmo drag are tested again when the staged save comes back.
std::optional<std::string> ProjectStorage::save_refusal(const std::optional<protocol::ProjectVersion>& version) const {
  if (context_.session.gesture()) return "a gesture is already open";
  if (gizmo_drag_) return MutationError::GizmoDrag{}.message();
  if (!version) return "invalid request envelope";
  if (*version != context_.session.project_version()) return "stale project version";
  if (context_.session.revision() == kLastSavedRevision) return MutationError::RevisionExhausted{}.message();
  // There is one slot for a pending operation, and it stays occupied from staging until the result
  // is taken.
  if (work_.pending_persistence()) return "another persistence operation is in progress";
  if (!work_.persistence_worker()) return "the persistence worker is unavailable";
  if (!documents_) return "this build has no document store, so nothing can be saved or opened";
  return std::nullopt;
}

void ProjectStorage::start_persistence_request(ControlEvent event) {
  // Takes the reply channel and the claim out of the event; the envelope is a separate member and
  // remains readable below.
  PendingRequest request{std::move(event.reply), std::move(event.claim)};
  const auto* project = std::get_if<protocol::Project>(&event.envelope.request.value);
  const auto* save = project != nullptr ? std::get_if<protocol::Project::Save>(&project->value) : nullptr;
  // Any request other than a project save goes to the replacement path, with the same version and
  // claim.
  if (save == nullptr) return start_replacement(event.envelope.request, event.envelope.version, std::move(request));
  start_save(*save, event.envelope.version, std::move(request));
}

void ProjectStorage::start_save(const protocol::Project::Save& save,
                              const std::optional<protocol::ProjectVersion>& version, PendingRequest request) {
  if (auto refusal = save_refusal(version)) return refuse_unclaimed(std::move(request), std::move(*refusal));

  const auto started = std::chrono::steady_clock::now();
  // The job works on this copy, so edits made while the worker stages do not reach the saved
  // package. The copy is made on the calling thread, which is why its duration is logged.
  domain::Document snapshot = context_.session.document();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  spdlog::info("captured persistence snapshot nodes={} elapsed_us={}", snapshot_node_count(snapshot), elapsed);

  // A requester that withdrew meanwhile gets nothing, and nothing is written.
  if (request.claim->state() == ClaimState::Withdrawn) return;
  // The id is only looked up here and marked as used after the worker has accepted the job, so a
  // rejected submission does not use it up.
  const std::optional<std::uint64_t> next = work_.persistence_ids().next();
  if (!next) return refuse_unclaimed(std::move(request), "the persistence operation id exhausted");
  const std::uint64_t operation = *next;
  const PackageLocator target{save.root, save.path};
  // Saving elsewhere keeps the work even when an asset the document uses
  // is damaged or gone; its own package is never written without one.
  const auto unreadable = context_.session.package() == target ? application::documents::UnreadableAssets::Refuse
                                                               : application::documents::UnreadableAssets::LeaveOut;
  // `request` stays out of the job, so it can still be answered if the submission is rejected.
  PersistenceJob job{PersistenceJob::Prepare{target, std::move(snapshot), assets_, save.overwrite, unreadable},
                     documents_, operation, context_.session.operation_context()};
  auto submitted = work_.submit(std::move(job));
  if (!submitted) return refuse_unclaimed(std::move(request), std::string(submitted.error().text));
  work_.use_persistence_id(operation);
  // The request is held with its claim still Posted, so the requester can withdraw during staging.
  // The operation context kept here is what later reveals that the project changed in between.
  work_.hold(PendingPersistence{PersistenceStage::Staging, operation,
                                                   context_.session.operation_context(), target, std::move(request)});
}

// -------------------------------------------------------------- results

void ProjectStorage::finish_save_staging(PendingPersistence pending, PersistenceEvent event) {
  auto& prepared = std::get<PersistenceOutcome::Prepared>(event.outcome.kind);
  // A failed staging left nothing to abort, so only the claim and the reply remain.
  if (!prepared.result) {
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    return send_persistence_reply(std::move(pending), protocol::Reply::refused(prepared.result.error().message()));
  }
  // From here on, each way out must pass `staged` either to the commit job or to an abort.
  std::unique_ptr<application::documents::PreparedSave> staged = std::move(*prepared.result);
  if (pending.context != context_.session.operation_context() || gizmo_drag_) {
    // When both reasons apply, the changed project is the one reported.
    const char* text = pending.context != context_.session.operation_context()
                           ? "project changed while the save was being staged"
                           : "a gizmo drag began while the save was being staged";
    // The claim decides only whether a reply goes out; the staged save is aborted either way.
    const bool claimed = pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed);
    work_.abort_prepared_save(event.store, event.operation, event.context, event.locator, std::move(staged));
    if (claimed) send_persistence_reply(std::move(pending), protocol::Reply::refused(text));
    return;
  }
  // A requester that withdrew while the worker staged gets nothing.
  if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) {
    return work_.abort_prepared_save(event.store, event.operation, event.context, event.locator, std::move(staged));
  }
  // The claim is now Claimed, so the requester can no longer withdraw. Whatever ends the commit
  // must therefore answer without claiming again.
  pending.stage = PersistenceStage::Commit;
  // Uses the store that came back with the event, the one that staged this save, not the current
  // `documents_`.
  PersistenceJob commit{PersistenceJob::Commit{event.locator, std::move(staged)}, event.store, pending.operation,
                        pending.context};
  auto submitted = work_.submit(std::move(commit));
  if (submitted) {
    work_.hold(std::move(pending));
    return;
  }
  // A rejected submission hands the job back inside the error, and the staged save is recovered
  // from there to be aborted.
  spawn_persistence_abort(std::move(std::get<PersistenceJob::Commit>(submitted.error().job.kind).prepared));
  send_persistence_reply(std::move(pending), protocol::Reply::refused(std::string(submitted.error().text)));
}

// Runs with the claim already taken by `finish_save_staging`, so each way out sends its reply
// directly.
void ProjectStorage::finish_save_commit(PendingPersistence pending, PersistenceEvent event) {
  auto& committed = std::get<PersistenceOutcome::Committed>(event.outcome.kind);
  if (!committed.result) {
    return send_persistence_reply(std::move(pending), protocol::Reply::refused(committed.result.error().message()));
  }
  // The snapshot reached the disk; only what the window makes of it can
  // still be refused.
  if (pending.context != context_.session.operation_context() || gizmo_drag_) {
    return send_persistence_reply(
        std::move(pending),
        protocol::Reply::refused("project changed after the save commit began; the saved snapshot is on disk"));
  }
  // The revision may have reached its limit while the commit ran, so the check made at the start
  // is repeated before the session is marked as saved.
  if (context_.session.revision() == kLastSavedRevision) {
    return send_persistence_reply(std::move(pending), protocol::Reply::refused(MutationError::RevisionExhausted{}.message()));
  }
  // A commit can succeed without delivering a package to load from; the image source then stays as
  // it is.
  if (*committed.result) {
    // The saved package goes in front of the packages images load from.
    if (images_.assets()) {
      // The package is added before the loader is requested, so the loader handed to the host is
      // obtained from the updated store.
      images_.prepend_committed_package(std::move(*committed.result));
      host_.set_asset_source(images_.assets()->loader());
    } else {
      host_.set_asset_source(std::move(*committed.result));
    }
  }
  // The session is updated before the event, the journal entry and the reply, so all three are
  // produced from the saved state.
  context_.session.saved_to(event.locator);
  context_.outbox.post(protocol::Event{document_.project_identity()});
  document_.journal_document();
  spdlog::info("document saved locator={}/{}", event.locator.root.value(), event.locator.relative);
  protocol::Reply reply = document_.project_context();
  auto* project = std::get_if<protocol::Reply::Project>(&reply.value);
  for (const auto& asset : committed.left_out) {
    spdlog::warn("the saved package goes without an asset that could not be read locator={}/{} asset={} reason={}",
                 event.locator.root.value(), event.locator.relative, asset.id, asset.reason);
    // If the context reply is of another kind, the omitted assets appear only in the log.
    if (project != nullptr) project->left_out_assets.push_back(asset.id);
  }
  send_persistence_reply(std::move(pending), std::move(reply));
}

void ProjectStorage::fail_persistence(protocol::Reply reply) {
  if (!work_.pending_persistence()) return;
  // The pending operation is taken out before the claim is tried, so the slot becomes free even if
  // the requester has withdrawn.
  PendingPersistence pending = std::move(*work_.take_persistence());
  // A requester that withdrew is released silently.
  if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  send_persistence_reply(std::move(pending), std::move(reply));
}

void ProjectStorage::fail_save_commit(protocol::Reply reply) {
  if (!work_.pending_persistence()) return;
  // Claimed when its commit was submitted.
  send_persistence_reply(std::move(*work_.take_persistence()), std::move(reply));
}

// Expects a claim that is already Claimed. The project version is read at sending time, so after a
// successful save it is the one that follows `saved_to`. A client that has left is only logged,
// and the claim still ends as Done.
void ProjectStorage::send_persistence_reply(PendingPersistence pending, protocol::Reply reply) {
  auto sent = pending.request.reply.send(protocol::ControlOutcome{
      protocol::ControlOutcome::Versioned{std::move(reply), context_.session.project_version()}});
  if (!sent) spdlog::debug("a control client left before its persistence reply");
  pending.request.claim->move(ClaimState::Claimed, ClaimState::Done);
}

// -------------------------------------------------------- Save shortcut

std::optional<std::string> ProjectStorage::save_shortcut() {
  // Only these two refusals are returned directly. Later ones travel through the channel, like the
  // result of the save, and are collected by `take_project_replies`.
  if (screens_.kind() == ScreenKind::Welcome) return "Save requires an open project";
  if (!context_.session.package()) return "Save requires a destination; the native Save as picker is unavailable";
  auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
  // The receiver is stored before the save starts, because `start_save` may refuse at once and
  // needs a live channel to answer into.
  project_replies_.push_back(std::move(receiver));
  // The target is the document's own package, so `start_save` chooses to refuse unreadable assets
  // instead of leaving them out.
  const protocol::Project::Save save{false, context_.session.package()->root, context_.session.package()->relative};
  start_save(save, context_.session.project_version(), PendingRequest{std::move(sender), RequestClaim::posted()});
  return std::nullopt;
}

bool ProjectStorage::save_shortcut_key(const shell::LogicalKey& key, shell::Modifiers modifiers) {
  // The first row of the shortcut table that the key matches decides:
  // Command+S (Ctrl+S here) is "Save"; with Shift it is "Save as…".
  for (const auto& binding : shortcuts::bindings()) {
    if (!binding.matches(key, modifiers)) continue;
    // A matching row for another action ends the search and leaves the key unhandled, so a later
    // Save row cannot catch it.
    if (binding.action.kind != shortcuts::Action::Kind::Save) return false;
    if (auto refusal = save_shortcut()) project_refusals_.push_back(std::move(*refusal));
    shown_.moved();
    // The key counts as handled even when the save was refused; the refusal waits in the queue.
    return true;
  }
  return false;
}

// Refusals recorded by the shortcut come first, followed by the outcomes that have arrived. Both
// are handed out once.
std::vector<protocol::Reply> ProjectStorage::take_project_replies() {
  std::vector<protocol::Reply> replies;
  for (auto& refusal : project_refusals_) replies.push_back(protocol::Reply::refused(std::move(refusal)));
  project_refusals_.clear();
  std::erase_if(project_replies_, [&](base::Receiver<protocol::ControlOutcome>& receiver) {
    auto outcome = receiver.try_recv();
    // An empty channel is kept for the next call. A disconnected one is erased, since its sender
    // went away without an answer and nothing more can arrive.
    if (!outcome) return outcome.error() == base::RecvError::Disconnected;
    if (auto* versioned = std::get_if<protocol::ControlOutcome::Versioned>(&outcome->value)) {
      replies.push_back(std::move(versioned->reply));
    }
    // Each channel carries one outcome, so it is erased after delivery; an outcome that is not
    // versioned is dropped without a reply.
    return true;
  });
  return replies;
}

}  // namespace florn::renderer::window
