/*
 * Runs image loads and imports one at a time on a background thread and sends each result over a
 * channel. `submit` offers a job to a queue shared with the thread, which pops it, passes it to
 * `run_image_job` and sends the outcome. Closing the queue ends the loop, as does a channel that
 * no longer accepts outcomes.
 */
#include "renderer/image_assets/image_worker.hpp"

#include <pthread.h>

#include <exception>
#include <utility>

namespace florn::renderer::image_assets {

ImageOutcome run_image_job(ImageJob job, const application::images::PngDecoder& decoder,
                           const application::assets::AssetImportSource& import_source) {
  if (auto* load = std::get_if<LoadJob>(&job)) return execute_load(std::move(*load), decoder);
  auto& import = std::get<ImportJob>(job);
  // Copied before the job is moved into `execute_import`, because the handler below still needs
  // both to label the failed outcome.
  const ProjectContext context = import.context;
  const std::uint64_t generation = import.generation;
  try {
    return execute_import(std::move(import), import_source, decoder);
  } catch (const std::exception&) {
    return ImportOutcome{context, generation, std::unexpected(ImageImportError{ImageImportError::WorkerPanicked{}})};
  }
}

ImageImportWorker::ImageImportWorker(std::shared_ptr<const application::images::PngDecoder> decoder,
                                     std::shared_ptr<const application::assets::AssetImportSource> import_source,
                                     base::Sender<ImageOutcome> outcomes)
    : queue_(std::make_shared<base::BoundedQueue<ImageJob>>(1)) {
  // The thread owns its share of the queue, decoder and source and captures no `this`, so it reads
  // no member of the worker object.
  thread_ = std::thread([queue = queue_, decoder = std::move(decoder), import_source = std::move(import_source),
                         outcomes = std::move(outcomes)] {
    pthread_setname_np(pthread_self(), "image worker");
    while (auto job = queue->pop()) {
      if (!outcomes.send(run_image_job(std::move(*job), *decoder, *import_source))) return;  // the window is gone
    }
  });
}

ImageImportWorker::~ImageImportWorker() {
  // Closing must come before joining: a thread waiting in `pop` would otherwise never wake and the
  // join would hang.
  if (queue_) queue_->close();
  if (thread_.joinable()) thread_.join();
}

std::expected<void, RefusedJob> ImageImportWorker::submit(ImageJob job) {
  if (!queue_) return std::unexpected(RefusedJob{SubmitRefusal::WorkerUnavailable, std::move(job)});
  auto pushed = queue_->try_push(std::move(job));
  if (pushed) return {};
  const SubmitRefusal reason =
      pushed.error().first == base::PushRefusal::Full ? SubmitRefusal::QueueFull : SubmitRefusal::WorkerUnavailable;
  // The refused push gives the job back, so the caller receives it intact and can submit it again.
  return std::unexpected(RefusedJob{reason, std::move(pushed.error().second)});
}

}  // namespace florn::renderer::image_assets
