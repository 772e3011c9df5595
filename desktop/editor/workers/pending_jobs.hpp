#pragma once
// `PendingJobs`: the one pending record of each kind of job the work hub
// holds (a save, open or import; a capture; an export; a recovery request;
// an image import; an image store being made). The areas that refuse or
// hold back while work is under way read them here, without the workers.

#include <optional>

#include "editor/events/pending.hpp"
#include "editor/images/image_work.hpp"

namespace florn::renderer::window {

class PendingJobs {
 public:
  // Whether the pending save is committing (its claim taken already).
  [[nodiscard]] bool save_commit_pending() const {
    return pending_persistence_ && pending_persistence_->stage == PersistenceStage::Commit;
  }

  [[nodiscard]] std::optional<PendingPersistence>& pending_persistence() { return pending_persistence_; }
  [[nodiscard]] const std::optional<PendingPersistence>& pending_persistence() const { return pending_persistence_; }
  [[nodiscard]] std::optional<PendingCapture>& pending_capture() { return pending_capture_; }
  [[nodiscard]] const std::optional<PendingCapture>& pending_capture() const { return pending_capture_; }
  [[nodiscard]] std::optional<PendingExport>& pending_export() { return pending_export_; }
  [[nodiscard]] const std::optional<PendingExport>& pending_export() const { return pending_export_; }
  [[nodiscard]] std::optional<PendingRecovery>& pending_recovery() { return pending_recovery_; }
  [[nodiscard]] const std::optional<PendingRecovery>& pending_recovery() const { return pending_recovery_; }
  [[nodiscard]] std::optional<PendingImageImport>& pending_image_import() { return pending_image_import_; }
  [[nodiscard]] const std::optional<PendingImageImport>& pending_image_import() const { return pending_image_import_; }
  [[nodiscard]] std::optional<PendingImageStore>& pending_image_store() { return pending_image_store_; }
  [[nodiscard]] const std::optional<PendingImageStore>& pending_image_store() const { return pending_image_store_; }

 protected:
  std::optional<PendingPersistence> pending_persistence_;
  std::optional<PendingCapture> pending_capture_;
  std::optional<PendingExport> pending_export_;
  std::optional<PendingRecovery> pending_recovery_;
  std::optional<PendingImageImport> pending_image_import_;
  std::optional<PendingImageStore> pending_image_store_;
};

}  // namespace florn::renderer::window
