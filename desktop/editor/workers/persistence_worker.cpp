/*
 * Runs document file jobs one after another on the worker's thread and posts one event for each
 * job it runs. A save takes two jobs: a prepare, which inspects the target and stages, then a
 * commit or an abort that consumes the staged handle. The guarded runner wraps the plain one, so a
 * throwing job still produces an event. The emergency abort bypasses the inbox and works on a
 * thread of its own.
 */
#include "editor/workers/persistence_worker.hpp"

#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "base/variant/overloaded.hpp"
#include "editor/events/user_event.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::string_view kPersistenceAbortThread = "florn-persistence-abort";

using application::documents::DocumentStore;

// A save over a package that holds another document.
std::string different_document_refusal(std::string_view relative, const domain::DocumentId& other) {
  return fmt::format(
      "{} already holds a different document ({}), which is not the one that is open; saving would replace work "
      "this editor cannot undo. Pass overwrite to replace it, or save to another path",
      base::quoted_debug(relative), other.to_string());
}

// A save over a package whose document cannot be identified.
std::string unidentified_document_refusal(std::string_view relative) {
  return fmt::format(
      "{} already holds a document this build cannot identify, so it may not be the one that is open; saving would "
      "replace work this editor cannot undo. Pass overwrite to replace it, or save to another path",
      base::quoted_debug(relative));
}

// Inspection before staging: a refusal text, or nothing when the save may
// be staged.
std::optional<std::string> overwrite_refusal(const DocumentStore& store, const PersistenceJob::Prepare& job) {
  // Overwrite skips the inspection entirely, so not even a target that cannot be inspected refuses
  // the save here.
  if (job.overwrite) return std::nullopt;
  auto inspected = store.inspect(job.target);
  if (!inspected) return inspected.error().message();
  // Nothing is stored at the target, so there is nothing to lose.
  if (!inspected->has_value()) return std::nullopt;
  const auto& held = (*inspected)->document;
  if (!held) return unidentified_document_refusal(job.target.relative);
  // Saving document A over a package that holds A passes; over one that holds B it is refused with
  // B's id in the text.
  if (*held == job.document.id()) return std::nullopt;
  return different_document_refusal(job.target.relative, *held);
}

// Moves the assets out of the job, so a job can be prepared only once. A refusal returns before
// anything is staged.
PersistenceOutcome run_prepare(const DocumentStore& store, PersistenceJob::Prepare& job) {
  if (auto refusal = overwrite_refusal(store, job)) return {PersistenceOutcome::Refused{std::move(*refusal)}};
  return {PersistenceOutcome::Prepared{
      store.prepare_save(job.target, job.document, std::move(job.assets), job.unreadable)}};
}

}  // namespace

static PackageLocator job_locator(const PersistenceJob& job) {
  return std::visit(
      base::Overloaded{
          [](const PersistenceJob::Import& import) { return import.request.source; },
          [](const PersistenceJob::Prepare& prepare) { return prepare.target; },
          [](const PersistenceJob::Commit& commit) { return commit.target; },
          [](const PersistenceJob::Abort& abort) { return abort.target; },
          [](const PersistenceJob::Open& open) { return open.locator; },
      },
      job.kind);
}

PersistenceEvent run_persistence_job(PersistenceJob job) {
  // Copied out before the visit, because the handlers move parts out of the job and the event
  // still needs the locator.
  PackageLocator locator = job_locator(job);
  PersistenceOutcome outcome = std::visit(
      base::Overloaded{
          [&](PersistenceJob::Import& import) -> PersistenceOutcome {
            return {PersistenceOutcome::Imported{run_zqv_import(import.request)}};
          },
          [&](PersistenceJob::Prepare& prepare) -> PersistenceOutcome { return run_prepare(*job.store, prepare); },
          [&](PersistenceJob::Commit& commit) -> PersistenceOutcome {
            // Read before the commit, which consumes the prepared handle.
            auto left_out = commit.prepared->left_out_assets();
            return {PersistenceOutcome::Committed{std::move(*commit.prepared).commit_with_assets(),
                                                  std::move(left_out)}};
          },
          [&](PersistenceJob::Abort& abort) -> PersistenceOutcome {
            std::move(*abort.prepared).abort();
            return {PersistenceOutcome::Aborted{}};
          },
          [&](PersistenceJob::Open& open) -> PersistenceOutcome {
            return {PersistenceOutcome::Opened{job.store->open(open.locator)}};
          },
      },
      job.kind);
  // The store is moved only here, after the handlers that dereference it have finished. Prepare
  // and open need it to be non-null.
  return PersistenceEvent{std::move(outcome), std::move(locator), job.operation, job.context, std::move(job.store)};
}

// A job that throws still answers, as panicked, so the request that waits
// for it is not left hanging.
PersistenceEvent run_persistence_job_guarded(PersistenceJob job) {
  // These copies are made before the job is moved into the runner; once it has thrown, the job can
  // no longer supply them for the panicked event.
  const std::uint64_t operation = job.operation;
  const OperationContext context = job.context;
  PackageLocator locator = job_locator(job);
  auto store = job.store;
  try {
    return run_persistence_job(std::move(job));
  } catch (const std::exception& error) {
    spdlog::error("the persistence worker panicked error={}", error.what());
  } catch (...) {
    spdlog::error("the persistence worker panicked");
  }
  return PersistenceEvent{{PersistenceOutcome::Panicked{}}, std::move(locator), operation, context, std::move(store)};
}

void persistence_worker_body(WorkerInbox<PersistenceJob> inbox, EventProxy proxy) {
  while (auto job = inbox.next()) {
    // Checked after the wait, so a job that arrives once shutdown has begun is dropped without
    // being run.
    if (inbox.stopping()) return;
    // A post after the loop ended comes back and is dropped here, with any
    // staged handle in it (its own destruction removes the staging).
    (void)proxy.send_event(UserEvent(run_persistence_job_guarded(std::move(*job))));
  }
}

void persistence_abort_thread(const std::shared_ptr<PreparedSaveSlot>& slot) {
  std::unique_ptr<application::documents::PreparedSave> handle;
  {
    // The lock covers only the taking of the handle; the slow file removal runs after it is
    // released. A slot already emptied gives null, and nothing is aborted.
    std::lock_guard lock(slot->lock);
    handle = std::move(slot->handle);
  }
  if (handle) std::move(*handle).abort();
}

void spawn_persistence_abort(std::unique_ptr<application::documents::PreparedSave> handle) {
  if (!handle) return;
  // The handle sits in a shared slot rather than in the lambda itself: if the thread cannot start,
  // the lambda is destroyed, but this function's `slot` still holds the handle for the branch
  // below.
  auto slot = std::make_shared<PreparedSaveSlot>();
  slot->handle = std::move(handle);
  try {
    std::thread([slot] {
      name_current_thread(kPersistenceAbortThread);
      persistence_abort_thread(slot);
    }).detach();
  } catch (const std::system_error& error) {
    spdlog::error(
        "could not start emergency prepared-save cleanup; leaking the staging handle to keep filesystem cleanup off "
        "the UI thread error={}",
        thread_start_error(error));
    // Kept for ever: neither aborted nor dropped on this thread.
    static auto* leaked = new std::vector<std::shared_ptr<PreparedSaveSlot>>();
    // Allocated and never deleted, so no destructor runs at process exit either, which would drop
    // the kept handles. The lock guards the list against several callers failing at once.
    static auto* leaked_lock = new std::mutex();
    std::lock_guard lock(*leaked_lock);
    leaked->push_back(std::move(slot));
  }
}

}  // namespace florn::renderer::window
