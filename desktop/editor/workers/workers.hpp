#pragma once
// The window's worker owners, in the order the run starts them, with their
// thread names and refusal texts. Bodies: persistence_worker.cpp,
// image worker (image_assets), capture_worker.cpp, export_worker.cpp,
// recovery_worker.cpp; each posts its outcomes through an `EventProxy`.

#include <chrono>
#include <memory>
#include <string_view>

#include "application/assets/asset_source.hpp"
#include "application/preferences/preferences.hpp"
#include "application/raster/png_decoder.hpp"
#include "base/channel/channel.hpp"

#include "editor/events/capture_job.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/export_job.hpp"
#include "editor/events/image_job.hpp"
#include "editor/events/persistence_job.hpp"
#include "editor/events/recovery_job.hpp"
#include "editor/workers/worker_owner.hpp"

namespace florn::renderer::window {

struct PersistenceTraits {
  static constexpr std::string_view thread_name = "florn-persistence";
  static constexpr std::string_view queue_full = "the persistence worker queue is full";
  static constexpr std::string_view unavailable = "the persistence worker is unavailable";
  static constexpr bool join_on_drop = true;
};
struct ImageTraits {
  static constexpr std::string_view thread_name = "florn-png-import";
  static constexpr std::string_view queue_full = "the image worker queue is full";
  static constexpr std::string_view unavailable = "the image worker is unavailable";
  // A decode in flight is not waited for.
  static constexpr bool join_on_drop = false;
};
struct CaptureTraits {
  static constexpr std::string_view thread_name = "florn-capture";
  static constexpr std::string_view queue_full = "another capture is in progress";
  static constexpr std::string_view unavailable = "the capture worker is unavailable";
  static constexpr bool join_on_drop = true;
};
struct ExportTraits {
  static constexpr std::string_view thread_name = "florn-export";
  static constexpr std::string_view queue_full = "the export worker queue is full";
  static constexpr std::string_view unavailable = "the export worker is unavailable";
  static constexpr bool join_on_drop = true;
};
struct RecoveryTraits {
  static constexpr std::string_view thread_name = "florn-recovery";
  static constexpr std::string_view queue_full = "the recovery worker queue is full";
  static constexpr std::string_view unavailable = "the recovery worker is unavailable";
  static constexpr bool join_on_drop = true;
};

using PersistenceWorker = WorkerOwner<PersistenceJob, PersistenceTraits>;
using ImageWorker = WorkerOwner<ImageJob, ImageTraits>;
using CaptureWorker = WorkerOwner<CaptureJob, CaptureTraits>;
using ExportWorker = WorkerOwner<ExportJob, ExportTraits>;
using RecoveryWorker = WorkerOwner<RecoveryJob, RecoveryTraits>;

// The capture worker's readback deadline.
inline constexpr std::chrono::seconds kCaptureReadbackDeadline{8};

// The worker bodies the run starts; each runs until its queue closes.
void persistence_worker_body(WorkerInbox<PersistenceJob> inbox, EventProxy proxy);
void image_worker_body(WorkerInbox<ImageJob> inbox, EventProxy proxy,
                       std::shared_ptr<const application::assets::AssetImportSource> import_source,
                       std::shared_ptr<const application::assets::AssetWorkspaceFactory> workspaces,
                       std::shared_ptr<const application::images::PngDecoder> decoder);
void capture_worker_body(WorkerInbox<CaptureJob> inbox, EventProxy proxy, std::chrono::nanoseconds deadline);
void export_worker_body(WorkerInbox<ExportJob> inbox, EventProxy proxy);
void recovery_worker_body(WorkerInbox<RecoveryJob> inbox, EventProxy proxy);
// The preferences thread: saves each theme choice and posts the outcome.
void preferences_thread_body(std::shared_ptr<const application::preferences::Preferences> preferences,
                             base::Receiver<application::preferences::ThemeChoice> jobs, EventProxy proxy);

}  // namespace florn::renderer::window
