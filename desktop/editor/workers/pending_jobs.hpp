#pragma once
// `PendingJobs`: the one pending record of each kind of job `BackgroundWork`
// holds (a save, open or import; a capture; an export; a recovery request;
// an image import; an image store being made). The areas that refuse or
// hold back while work is under way read them here, without the workers.

#include <optional>
#include <utility>

#include "editor/events/pending.hpp"
#include "editor/workers/image_work.hpp"

namespace florn::renderer::window {

class PendingJobs {
 public:
  // Whether the pending save is committing (its claim taken already).
  [[nodiscard]] bool save_commit_pending() const {
    return pending_persistence_ && pending_persistence_->stage == PersistenceStage::Commit;
  }

  [[nodiscard]] const std::optional<PendingPersistence>& pending_persistence() const { return pending_persistence_; }
  [[nodiscard]] const std::optional<PendingCapture>& pending_capture() const { return pending_capture_; }
  [[nodiscard]] const std::optional<PendingExport>& pending_export() const { return pending_export_; }
  [[nodiscard]] const std::optional<PendingRecovery>& pending_recovery() const { return pending_recovery_; }
  [[nodiscard]] const std::optional<PendingImageImport>& pending_image_import() const { return pending_image_import_; }
  [[nodiscard]] const std::optional<PendingImageStore>& pending_image_store() const { return pending_image_store_; }

  // The record of the job of its kind now under way, in place of any
  // before it.
  void hold(PendingPersistence record) { pending_persistence_ = std::move(record); }
  void hold(PendingCapture record) { pending_capture_ = std::move(record); }
  void hold(PendingExport record) { pending_export_ = std::move(record); }
  void hold(PendingRecovery record) { pending_recovery_ = std::move(record); }
  void hold(PendingImageImport record) { pending_image_import_ = std::move(record); }
  void hold(PendingImageStore record) { pending_image_store_ = std::move(record); }
  // The record, taken; none when there is none.
  [[nodiscard]] std::optional<PendingCapture> take_pending_capture() {
    return std::exchange(pending_capture_, std::nullopt);
  }
  [[nodiscard]] std::optional<PendingExport> take_pending_export() { return std::exchange(pending_export_, std::nullopt); }
  [[nodiscard]] std::optional<PendingImageImport> take_pending_image_import() {
    return std::exchange(pending_image_import_, std::nullopt);
  }
  [[nodiscard]] std::optional<PendingImageStore> take_pending_image_store() {
    return std::exchange(pending_image_store_, std::nullopt);
  }
  // An image the export being prepared waits for has come in.
  void export_image_ready(const domain::AssetId& id) {
    if (pending_export_ && pending_export_->phase == ExportPhase::Preparing && pending_export_->dependencies.contains(id)) {
      pending_export_->ready.insert(id);
    }
  }
  // The pending image import places its picture where the pointer chose.
  void image_import_at_pointer() {
    if (pending_image_import_) pending_image_import_->pointer = true;
  }

 protected:
  std::optional<PendingPersistence> pending_persistence_;
  std::optional<PendingCapture> pending_capture_;
  std::optional<PendingExport> pending_export_;
  std::optional<PendingRecovery> pending_recovery_;
  std::optional<PendingImageImport> pending_image_import_;
  std::optional<PendingImageStore> pending_image_store_;
};

}  // namespace florn::renderer::window
