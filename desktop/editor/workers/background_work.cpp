/*
 * Starts the window's worker threads, passes jobs to them and keeps the records that tell which
 * results are still awaited. Each thread body gets a copy of the event proxy, and an outcome that
 * comes back is compared with its pending record before that record is taken. Persistence, capture
 * and export match on operation or capture number plus context, recovery on a token. Image
 * requests, held images and the workspace state live here too, and the heap is released only once
 * all of this is idle. The bookkeeping takes no lock of its own.
 */
#include "editor/workers/background_work.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "editor/workers/persistence_worker.hpp"
#include "platform/memory/memory_pressure.hpp"

namespace florn::renderer::window {

// Only proposes an id: `last` stays put until the caller stores the new value, so a refused job
// uses none up. With `last` at 41 this gives 42; at the maximum it gives nothing, since adding one
// would wrap to 0 and repeat old ids.
std::optional<std::uint64_t> OperationIds::next() const {
  if (last == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  return last + 1;
}

BackgroundWork::~BackgroundWork() {
  close_preferences();
  stop_workers();
}

// ------------------------------------------------------- start and stop

std::expected<void, WindowError> BackgroundWork::start(
    const EventProxy& proxy, std::shared_ptr<const application::preferences::Preferences> preferences,
    const std::optional<ImportPorts>& ports, const OperationContext& project) {
  // Without preferences no thread is started and `save_theme` returns false. From here on, the
  // first worker that fails to start ends the function with its error, while those already started
  // stay in their members until `stop_workers`.
  if (preferences) {
    auto [sender, receiver] = base::channel<application::preferences::ThemeChoice>();
    try {
      // The detached thread is never joined, so it owns what it uses: the preferences and receiver
      // are moved in and the proxy is copied.
      std::thread(preferences_thread_body, std::move(preferences), std::move(receiver), proxy).detach();
    } catch (const std::system_error&) {
      std::fputs("failed to spawn thread\n", stderr);
      std::abort();
    }
    // Stored only once the thread exists, so a sender held here always had a thread started for
    // its receiver.
    preferences_jobs_.emplace(std::move(sender));
  }

  // The lambda captures the proxy by copy because the worker goes on running after this call's
  // reference parameter is gone.
  auto persistence = PersistenceWorker::start(
      [proxy](WorkerInbox<PersistenceJob> inbox) { persistence_worker_body(std::move(inbox), proxy); });
  if (!persistence) return std::unexpected(WindowError::PersistenceWorker{persistence.error()});
  persistence_worker_ = std::move(*persistence);

  // Image work is optional: without ports there is neither an image worker nor a workspace to
  // create.
  if (ports) {
    auto image = ImageWorker::start([proxy, ports = *ports](WorkerInbox<ImageJob> inbox) {
      image_worker_body(std::move(inbox), proxy, ports.import_source, ports.workspaces, ports.decoder);
    });
    if (!image) return std::unexpected(WindowError::ImageWorker{image.error()});
    image_worker_ = std::move(*image);
    begin_workspace_creation();
    auto submitted =
        submit(ImageJob{image_assets::CreateWorkspaceJob{image_project_context(project), workspace_generation_}});
    // A refused workspace job does not fail the start. The flag must be cleared, or
    // `release_heap_if_done` would wait for a creation that is not coming, and the reason is kept
    // as text.
    if (!submitted) {
      workspace_creating_ = false;
      workspace_failure_ = std::string(submitted.error().text);
    }
  }

  auto capture = CaptureWorker::start([proxy](WorkerInbox<CaptureJob> inbox) {
    capture_worker_body(std::move(inbox), proxy, kCaptureReadbackDeadline);
  });
  if (!capture) return std::unexpected(WindowError::CaptureWorker{capture.error()});
  capture_worker_ = std::move(*capture);

  auto exports =
      ExportWorker::start([proxy](WorkerInbox<ExportJob> inbox) { export_worker_body(std::move(inbox), proxy); });
  if (!exports) return std::unexpected(WindowError::ExportWorker{exports.error()});
  export_worker_ = std::move(*exports);

  auto recovery =
      RecoveryWorker::start([proxy](WorkerInbox<RecoveryJob> inbox) { recovery_worker_body(std::move(inbox), proxy); });
  if (!recovery) return std::unexpected(WindowError::RecoveryWorker{recovery.error()});
  recovery_worker_ = std::move(*recovery);
  return {};
}

void BackgroundWork::close_preferences() { preferences_jobs_.reset(); }

// Resetting an empty pointer does nothing, so this may run after a start that failed halfway, and
// again from the destructor.
void BackgroundWork::stop_workers() {
  // Each stopped and joined in turn.
  recovery_worker_.reset();
  persistence_worker_.reset();
  capture_worker_.reset();
  export_worker_.reset();
  // Told to stop and let go.
  image_worker_.reset();
}

// ------------------------------------------------------------ submitting

bool BackgroundWork::save_theme(application::preferences::ThemeChoice choice) {
  // True means only that a sender was there to take the choice; the result of the send is dropped,
  // so it does not confirm a save.
  if (!preferences_jobs_) return false;
  (void)preferences_jobs_->send(choice);
  return true;
}

// A refusal hands the job back inside the error, so whatever the job owns is not lost.
// `abort_prepared_save` relies on this.
std::expected<void, RefusedJob<PersistenceJob>> BackgroundWork::submit(PersistenceJob job) {
  return PersistenceWorker::submit(persistence_worker_.get(), std::move(job));
}

std::expected<void, RefusedJob<ImageJob>> BackgroundWork::submit(ImageJob job) {
  return ImageWorker::submit(image_worker_.get(), std::move(job));
}

std::expected<void, RefusedJob<CaptureJob>> BackgroundWork::submit(CaptureJob job) {
  return CaptureWorker::submit(capture_worker_.get(), std::move(job));
}

std::expected<void, RefusedJob<ExportJob>> BackgroundWork::submit(ExportJob job) {
  return ExportWorker::submit(export_worker_.get(), std::move(job));
}

std::expected<void, RefusedJob<RecoveryJob>> BackgroundWork::submit(RecoveryJob job) {
  return RecoveryWorker::submit(recovery_worker_.get(), std::move(job));
}

std::expected<std::uint64_t, std::string> BackgroundWork::submit_recovery(
    RecoveryJob::Kind job, std::shared_ptr<const application::recovery::RecoveryStore> store,
    std::shared_ptr<const application::documents::DocumentStore> documents) {
  if (!store) return std::unexpected(std::string("no recovery store"));
  const std::optional<std::uint64_t> token = recovery_ids_.next();
  if (!token) return std::unexpected(std::string("the recovery operation id exhausted"));
  auto accepted = submit(RecoveryJob{std::move(job), std::move(store), std::move(documents), *token});
  if (!accepted) return std::unexpected(std::string(accepted.error().text));
  // The id and the in-flight flag change only after the job is accepted. If `last` is 4 and the
  // job is refused, the next attempt uses 5 again.
  recovery_ids_.last = *token;
  recovery_job_in_flight_ = true;
  return *token;
}

void BackgroundWork::abort_prepared_save(std::shared_ptr<const application::documents::DocumentStore> store,
                                  std::uint64_t operation, const OperationContext& context,
                                  const PackageLocator& locator,
                                  std::unique_ptr<application::documents::PreparedSave> staged) {
  // The staged save moves into the job. If the worker refuses, it is taken back out of the
  // returned job and handed to `spawn_persistence_abort`, so the staging is still removed.
  PersistenceJob abort{PersistenceJob::Abort{locator, std::move(staged)}, std::move(store), operation, context};
  auto submitted = submit(std::move(abort));
  if (submitted) return;
  // Removing the staging never runs on the main thread.
  spawn_persistence_abort(std::move(std::get<PersistenceJob::Abort>(submitted.error().job.kind).prepared));
}

void BackgroundWork::discard_stale_persistence(PersistenceEvent event) {
  // Only a successful prepare carries a staged save that has to be aborted; any other outcome is
  // simply dropped.
  auto* prepared = std::get_if<PersistenceOutcome::Prepared>(&event.outcome.kind);
  if (prepared == nullptr || !prepared->result) return;
  abort_prepared_save(std::move(event.store), event.operation, event.context, event.locator,
                      std::move(*prepared->result));
}

// -------------------------------------------------------------- results

std::optional<PersistenceStage> BackgroundWork::persistence_stage(const PersistenceEvent& event) const {
  // Both operation and context must match, so a late result from another context is not mistaken
  // for the pending one. This only looks; `take_persistence` clears the record.
  if (!pending_persistence_ || pending_persistence_->operation != event.operation ||
      pending_persistence_->context != event.context) {
    return std::nullopt;
  }
  return pending_persistence_->stage;
}

// An optional that is merely moved from still counts as holding a value, so the exchange is what
// marks nothing as pending. The other take methods for pending records do the same.
std::optional<PendingPersistence> BackgroundWork::take_persistence() { return std::exchange(pending_persistence_, std::nullopt); }

bool BackgroundWork::release_heap_if_done(bool waiting) {
  // The due flag survives a refusal here, so a later call tries again; it is cleared only when the
  // release really happens, once per time it was set.
  if (!heap_release_due_ || waiting) return false;
  if (pending_persistence_ || pending_capture_ || pending_export_ || pending_recovery_ || pending_image_import_ ||
      pending_image_store_ || recovery_job_in_flight_ || workspace_creating_ || !image_requests_.empty() ||
      !held_images_.images.empty()) {
    return false;
  }
  heap_release_due_ = false;
  platform::release_free_heap();
  return true;
}

std::optional<PendingCapture> BackgroundWork::take_capture(const CaptureOutcome& outcome) {
  // An outcome that does not match leaves the record in place for the one still to come.
  if (!pending_capture_ || pending_capture_->capture != outcome.capture || pending_capture_->context != outcome.context) {
    return std::nullopt;
  }
  return std::exchange(pending_capture_, std::nullopt);
}

void BackgroundWork::note_capture_written(std::uint64_t number) {
  // The counter never moves back: with `last` at 5, number 3 changes nothing, while 9 makes the
  // next id 10.
  capture_ids_.last = std::max(capture_ids_.last, number);
}

std::optional<PendingExport> BackgroundWork::take_export(const ExportOutcome& outcome) {
  if (!pending_export_ || pending_export_->operation != outcome.operation ||
      pending_export_->context != outcome.context) {
    return std::nullopt;
  }
  return std::exchange(pending_export_, std::nullopt);
}

bool BackgroundWork::recovery_finished(std::uint64_t token) {
  // Cleared whatever the token, because a job has ended even if nobody waits for its result. The
  // return value says whether it is the awaited one, and the record stays until `take_recovery`.
  recovery_job_in_flight_ = false;
  return pending_recovery_ && pending_recovery_->token == token;
}

std::optional<PendingRecovery> BackgroundWork::take_recovery() { return std::exchange(pending_recovery_, std::nullopt); }

void BackgroundWork::workspace_installed(std::uint64_t generation) {
  workspace_generation_ = generation;
  workspace_creating_ = false;
  workspace_failure_.reset();
}

void BackgroundWork::workspace_failed(std::string failure) {
  // The generation is left as it was; only `workspace_installed` takes a new one and clears the
  // failure.
  workspace_creating_ = false;
  workspace_failure_ = std::move(failure);
}

void BackgroundWork::request_image(const domain::AssetId& id) {
  // An id already queued is not added twice, but once taken it can be requested again.
  if (std::ranges::find(image_requests_, id) == image_requests_.end()) image_requests_.push_back(id);
}

std::optional<domain::AssetId> BackgroundWork::take_image_request() {
  if (image_requests_.empty()) return std::nullopt;
  domain::AssetId id = image_requests_.front();
  image_requests_.pop_front();
  return id;
}

void BackgroundWork::hold_image(const domain::AssetId& id, HeldImage image, std::uint64_t total) {
  held_images_.images.insert_or_assign(id, std::move(image));
  // The caller passes the new sum over all held images; it is stored as given, so a replaced image
  // must already be accounted for in it.
  held_images_.total = total;
}

void BackgroundWork::drop_held_image(const domain::AssetId& id) {
  if (auto held = held_images_.images.find(id); held != held_images_.images.end()) {
    // The subtraction is capped at the total, so an unsigned wrap cannot occur: a total of 100
    // less an image of 160 bytes gives 0. An unknown id changes nothing.
    held_images_.total -= std::min<std::uint64_t>(held_images_.total, held->second.pixels.size());
    held_images_.images.erase(held);
  }
}

std::map<domain::AssetId, HeldImage> BackgroundWork::take_held_images() {
  std::map<domain::AssetId, HeldImage> held = std::move(held_images_.images);
  // Resets the map and its total together, so the sum does not go on counting images that were
  // handed out.
  held_images_ = {};
  return held;
}

std::optional<RecoveryId> BackgroundWork::take_discard() {
  if (discard_queue_.empty()) return std::nullopt;
  RecoveryId id = std::move(discard_queue_.front());
  discard_queue_.pop_front();
  return id;
}

}  // namespace florn::renderer::window
