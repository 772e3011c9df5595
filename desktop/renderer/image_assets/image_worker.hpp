#pragma once
// `ImageImportWorker`: the window's image worker thread and its job queue
// of capacity one. Jobs (image loads and imports) run `execute_load` and
// `execute_import` with the shared decoder and import source; outcomes go
// back to the main thread over a channel. Submitting never waits.

#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "base/channel/bounded_queue.hpp"
#include "base/channel/channel.hpp"
#include "renderer/image_assets/image_assets.hpp"

namespace florn::renderer::image_assets {

using ImageJob = std::variant<LoadJob, ImportJob>;
using ImageOutcome = std::variant<LoadOutcome, ImportOutcome>;

enum class SubmitRefusal { QueueFull, WorkerUnavailable };

struct RefusedJob {
  SubmitRefusal reason = SubmitRefusal::WorkerUnavailable;
  ImageJob job;
};

class ImageImportWorker {
 public:
  // No worker: every submission is refused as unavailable.
  ImageImportWorker() = default;
  // Starts the thread ("image worker"); outcomes go to `outcomes`.
  ImageImportWorker(std::shared_ptr<const application::images::PngDecoder> decoder,
                    std::shared_ptr<const application::assets::AssetImportSource> import_source,
                    base::Sender<ImageOutcome> outcomes);
  ImageImportWorker(const ImageImportWorker&) = delete;
  ImageImportWorker& operator=(const ImageImportWorker&) = delete;
  // Closes the queue, lets the queued job finish and joins the thread.
  ~ImageImportWorker();

  // Queued, or the very job handed back with why it was refused.
  [[nodiscard]] std::expected<void, RefusedJob> submit(ImageJob job);

 private:
  std::shared_ptr<base::BoundedQueue<ImageJob>> queue_;
  std::thread thread_;
};

// One job as the worker runs it: an import that throws becomes
// `WorkerPanicked` with the job's context and generation.
[[nodiscard]] ImageOutcome run_image_job(ImageJob job, const application::images::PngDecoder& decoder,
                                         const application::assets::AssetImportSource& import_source);

}  // namespace florn::renderer::image_assets
