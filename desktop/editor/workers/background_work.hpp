#pragma once
// `BackgroundWork`: the window's worker area. It owns the worker owners (persistence,
// image, capture, export, recovery) and the preferences thread's queue,
// starts them in the run's order and stops them in the window's release
// order; it holds the one pending record of each kind of job, the ids the
// jobs carry, the image loads waiting for the image worker and the decoded
// images held for the GPU, and tells which pending record a worker's result
// answers. The pending records are kept in `PendingJobs`, which the areas
// that only read them are handed. Start at `start`, `submit` and the
// `take_…` functions.

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/preferences/preferences.hpp"
#include "application/raster/png_decoder.hpp"
#include "application/recovery/recovery_store.hpp"
#include "application/zqv/zqv_importer.hpp"
#include "base/channel/channel.hpp"
#include "domain/scene/asset_id.hpp"
#include "editor/context/window_error.hpp"
#include "editor/events/capture_job.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/export_job.hpp"
#include "editor/events/image_job.hpp"
#include "editor/events/pending.hpp"
#include "editor/events/persistence_job.hpp"
#include "editor/workers/image_jobs.hpp"
#include "editor/workers/image_work.hpp"
#include "editor/workers/import_ports.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "editor/workers/preferences_queue.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window {

// The ids one kind of job carries: each accepted job takes the next, from 1;
// none is handed out once `last` is the largest the type holds.
struct OperationIds {
  // The latest id a worker accepted; 0 at first.
  std::uint64_t last = 0;
  // The id the next job would carry; none once the ids are exhausted.
  [[nodiscard]] std::optional<std::uint64_t> next() const;
};

class BackgroundWork final : public PendingJobs, public PreferencesQueue, public ImageJobs {
 public:
  BackgroundWork() = default;
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  // Stops whatever still runs, in the order `close_preferences` and
  // `stop_workers` give.
  ~BackgroundWork();

  // ------------------------------------------------------- start and stop
  // Starts the workers in order: the preferences thread (with a port), the
  // persistence worker, the image worker (with import ports, which then is
  // asked for the asset workspace of `project` at the workspace generation),
  // the capture, export and recovery workers. A thread that cannot start
  // fails with its worker's error; the preferences thread ends the process
  // with "failed to spawn thread". Workers started before a failure keep
  // running until `stop_workers`.
  [[nodiscard]] std::expected<void, WindowError> start(
      const EventProxy& proxy, std::shared_ptr<const application::preferences::Preferences> preferences,
      const std::optional<ImportPorts>& ports, const OperationContext& project);
  // Closes the preferences queue; the detached thread ends when it sees it.
  void close_preferences();
  // Stops and joins the recovery, persistence, capture and export workers in
  // turn, then tells the image worker to stop without waiting for it.
  void stop_workers();

  // ------------------------------------------------------------ submitting
  bool save_theme(application::preferences::ThemeChoice choice) override;
  // Queues the job without waiting; a refusal gives it back with the
  // worker's text (see `WorkerOwner::submit`).
  [[nodiscard]] std::expected<void, RefusedJob<PersistenceJob>> submit(PersistenceJob job);
  [[nodiscard]] std::expected<void, RefusedJob<ImageJob>> submit(ImageJob job) override;
  [[nodiscard]] std::expected<void, RefusedJob<CaptureJob>> submit(CaptureJob job);
  [[nodiscard]] std::expected<void, RefusedJob<ExportJob>> submit(ExportJob job);
  [[nodiscard]] std::expected<void, RefusedJob<RecoveryJob>> submit(RecoveryJob job);
  // A recovery job under the next token, marked in flight; its token, or
  // "no recovery store", "the recovery operation id exhausted" or the
  // worker's refusal text.
  [[nodiscard]] std::expected<std::uint64_t, std::string> submit_recovery(
      RecoveryJob::Kind job, std::shared_ptr<const application::recovery::RecoveryStore> store,
      std::shared_ptr<const application::documents::DocumentStore> documents);
  // An abort job for `staged`; when the worker is absent or busy, the
  // emergency abort thread instead, never this thread.
  void abort_prepared_save(std::shared_ptr<const application::documents::DocumentStore> store,
                           std::uint64_t operation, const OperationContext& context, const PackageLocator& locator,
                           std::unique_ptr<application::documents::PreparedSave> staged);
  // A result that answers no pending operation: a staged save in it is
  // aborted; anything else is dropped.
  void discard_stale_persistence(PersistenceEvent event);

  // -------------------------------------------------------------- results
  // The stage of the pending persistence record `event` answers (same
  // operation, same context); none when it answers none.
  [[nodiscard]] std::optional<PersistenceStage> persistence_stage(const PersistenceEvent& event) const;
  // The pending persistence record, taken; none when there is none.
  [[nodiscard]] std::optional<PendingPersistence> take_persistence();
  // The pending capture `outcome` answers (same number, same context),
  // taken; none for a stale outcome.
  [[nodiscard]] std::optional<PendingCapture> take_capture(const CaptureOutcome& outcome);
  // A written capture's number: the next capture is numbered past it.
  void note_capture_written(std::uint64_t number);
  // The pending export `outcome` answers (same operation, same context),
  // taken; none for a stale outcome.
  [[nodiscard]] std::optional<PendingExport> take_export(const ExportOutcome& outcome);
  // A recovery result arrived: nothing is in flight any more. True when it
  // answers the pending recovery request (the record stays until taken).
  [[nodiscard]] bool recovery_finished(std::uint64_t token);
  // The pending recovery request, taken; none when there is none.
  [[nodiscard]] std::optional<PendingRecovery> take_recovery();

  // ------------------------------------------------ state the roads work on
  [[nodiscard]] const std::unique_ptr<PersistenceWorker>& persistence_worker() const { return persistence_worker_; }
  [[nodiscard]] const std::unique_ptr<ImageWorker>& image_worker() const { return image_worker_; }
  [[nodiscard]] bool has_image_worker() const override { return image_worker_ != nullptr; }
  [[nodiscard]] const std::unique_ptr<CaptureWorker>& capture_worker() const { return capture_worker_; }
  [[nodiscard]] const std::unique_ptr<ExportWorker>& export_worker() const { return export_worker_; }
  [[nodiscard]] const std::unique_ptr<RecoveryWorker>& recovery_worker() const { return recovery_worker_; }
  // Puts `worker` in the place of its kind (none empties it); the one
  // there before stops as it goes.
  void put_worker(std::unique_ptr<PersistenceWorker> worker) { persistence_worker_ = std::move(worker); }
  void put_worker(std::unique_ptr<ImageWorker> worker) { image_worker_ = std::move(worker); }
  void put_worker(std::unique_ptr<CaptureWorker> worker) { capture_worker_ = std::move(worker); }
  void put_worker(std::unique_ptr<ExportWorker> worker) { export_worker_ = std::move(worker); }
  void put_worker(std::unique_ptr<RecoveryWorker> worker) { recovery_worker_ = std::move(worker); }
  // The worker of `Worker`'s kind, taken out (none left in its place).
  template <typename Worker>
  [[nodiscard]] std::unique_ptr<Worker> take_worker() {
    if constexpr (std::is_same_v<Worker, PersistenceWorker>) return std::move(persistence_worker_);
    if constexpr (std::is_same_v<Worker, ImageWorker>) return std::move(image_worker_);
    if constexpr (std::is_same_v<Worker, CaptureWorker>) return std::move(capture_worker_);
    if constexpr (std::is_same_v<Worker, ExportWorker>) return std::move(export_worker_);
    if constexpr (std::is_same_v<Worker, RecoveryWorker>) return std::move(recovery_worker_);
  }
  [[nodiscard]] bool has_preferences_queue() const { return preferences_jobs_.has_value(); }

  // The ids each road's jobs carry; a job a worker accepted uses its id.
  [[nodiscard]] const OperationIds& persistence_ids() const { return persistence_ids_; }
  [[nodiscard]] const OperationIds& export_ids() const { return export_ids_; }
  [[nodiscard]] const OperationIds& capture_ids() const { return capture_ids_; }
  void use_persistence_id(std::uint64_t id) { persistence_ids_.last = id; }
  void use_export_id(std::uint64_t id) { export_ids_.last = id; }
  void use_capture_id(std::uint64_t id) { capture_ids_.last = id; }
  [[nodiscard]] bool recovery_job_in_flight() const { return recovery_job_in_flight_; }
  // Adopted recovery states whose discard waits for the worker, oldest first.
  [[nodiscard]] const std::deque<RecoveryId>& discard_queue() const { return discard_queue_; }
  void queue_discard(RecoveryId id) { discard_queue_.push_back(std::move(id)); }
  // The oldest waiting discard, taken; none when none waits.
  [[nodiscard]] std::optional<RecoveryId> take_discard();

  // The image workspace: its generation (each replacement takes the next),
  // whether its creation is in flight, and the refusal text when it failed.
  [[nodiscard]] std::uint64_t workspace_generation() const { return workspace_generation_; }
  [[nodiscard]] bool workspace_creating() const { return workspace_creating_; }
  // A creation is in flight, as the start asks for one.
  void begin_workspace_creation() { workspace_creating_ = true; }
  [[nodiscard]] const std::optional<std::string>& workspace_failure() const { return workspace_failure_; }
  // The workspace of `generation` is installed: no creation in flight, no
  // failure.
  void workspace_installed(std::uint64_t generation);
  // The creation in flight failed, saying why.
  void workspace_failed(std::string failure);
  // The store now reads through `generation` (another source in front).
  void workspace_rotated(std::uint64_t generation) { workspace_generation_ = generation; }
  // Loads waiting for the image worker, without duplicates, oldest first.
  [[nodiscard]] const std::deque<domain::AssetId>& image_requests() const { return image_requests_; }
  // Queues a load of `id` last, unless one waits already.
  void request_image(const domain::AssetId& id);
  // A load the worker could not take yet goes back to the front.
  void request_image_first(const domain::AssetId& id) { image_requests_.push_front(id); }
  // The oldest waiting load, taken; none when none waits.
  [[nodiscard]] std::optional<domain::AssetId> take_image_request();
  // The waiting loads `drop` says no longer matter go.
  void drop_image_requests_if(const std::function<bool(const domain::AssetId&)>& drop) {
    std::erase_if(image_requests_, drop);
  }
  void clear_image_requests() { image_requests_.clear(); }
  // Decoded images held while no device takes them, and their bytes.
  [[nodiscard]] const HeldImages& held_images() const { return held_images_; }
  // Holds `image` for `id` in place of any held before; `total` is every
  // held image's bytes with it.
  void hold_image(const domain::AssetId& id, HeldImage image, std::uint64_t total);
  // The image held for `id` goes, its bytes with it.
  void drop_held_image(const domain::AssetId& id);
  // Every held image, taken; none is held after.
  [[nodiscard]] std::map<domain::AssetId, HeldImage> take_held_images();
  // The images a waiting export still needs.
  [[nodiscard]] const std::set<domain::AssetId>& export_images() const { return export_images_; }
  void need_export_image(const domain::AssetId& id) { export_images_.insert(id); }
  void drop_export_image(const domain::AssetId& id) { export_images_.erase(id); }
  void clear_export_images() { export_images_.clear(); }

  // ------------------------------------------------ memory after the jobs
  // A replaced document leaves what its predecessor and the reading of the
  // new one freed in the allocator's arenas (the persistence worker's most
  // of all), resident until handed back; an export leaves its renders' and
  // its readbacks' memory. Asked for by a replacement or at an export's
  // end, that memory goes back to the system once, when no job is pending,
  // no image load waits and the window waits for nothing (`waiting`: its
  // images loading, its first picture not yet whole); whether it went back
  // now.
  void release_heap_when_done() { heap_release_due_ = true; }
  // Whether that memory was asked for and has not gone back yet.
  [[nodiscard]] bool heap_release_due() const { return heap_release_due_; }
  bool release_heap_if_done(bool waiting);

 private:
  std::optional<base::Sender<application::preferences::ThemeChoice>> preferences_jobs_;
  std::unique_ptr<RecoveryWorker> recovery_worker_;
  std::unique_ptr<PersistenceWorker> persistence_worker_;
  std::unique_ptr<CaptureWorker> capture_worker_;
  std::unique_ptr<ExportWorker> export_worker_;
  std::unique_ptr<ImageWorker> image_worker_;

  OperationIds persistence_ids_;
  OperationIds export_ids_;
  // The highest capture number written or handed out.
  OperationIds capture_ids_;
  OperationIds recovery_ids_;
  bool recovery_job_in_flight_ = false;
  std::deque<RecoveryId> discard_queue_;

  std::uint64_t workspace_generation_ = 1;
  bool workspace_creating_ = false;
  std::optional<std::string> workspace_failure_;
  std::deque<domain::AssetId> image_requests_;
  HeldImages held_images_;
  std::set<domain::AssetId> export_images_;
  bool heap_release_due_ = false;
};

}  // namespace florn::renderer::window
