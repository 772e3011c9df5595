#pragma once
// The persistence worker "florn-persistence": every file-system job on
// documents (stage a save, commit or abort it, open a package, import an
// outside-tool document) runs here and is posted back as a
// `PersistenceEvent`. Also the emergency clean-up of a staged save that
// cannot be handed back to the worker: `spawn_persistence_abort`.
// The loop is `persistence_worker_body` (declared in workers.hpp).

#include <memory>
#include <mutex>
#include <string>

#include "application/documents/document_store.hpp"
#include "editor/events/persistence_job.hpp"

namespace florn::renderer::window {

// Runs one job on the calling thread and gives the event to post: the
// outcome with the job's locator, operation id, context and store.
PersistenceEvent run_persistence_job(PersistenceJob job);
// As `run_persistence_job`, but a job that throws answers `Panicked`.
PersistenceEvent run_persistence_job_guarded(PersistenceJob job);

// The outside-tool import of a `.zqv` document (workers/zqv_import.cpp):
// the imported document with its workspace and warnings, or the refusal
// text.
std::expected<ZqvImported, std::string> run_zqv_import(const ZqvImportRequest& request);

// Where the emergency abort finds its handle.
struct PreparedSaveSlot {
  std::mutex lock;
  std::unique_ptr<application::documents::PreparedSave> handle;
};

// Aborts `handle` on a short-lived detached thread "florn-persistence-abort",
// so that removing the staging never runs on the caller's thread. When that
// thread cannot start, the failure is logged and the handle is leaked on
// purpose: the staging stays on disk. A null handle does nothing.
void spawn_persistence_abort(std::unique_ptr<application::documents::PreparedSave> handle);

// The body of "florn-persistence-abort": takes the handle out of the slot
// and aborts it.
void persistence_abort_thread(const std::shared_ptr<PreparedSaveSlot>& slot);

}  // namespace florn::renderer::window
