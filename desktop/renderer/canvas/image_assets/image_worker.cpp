/*
 * Runs image jobs one at a time on a background thread. submit puts a job in the queue, the thread
 * pops it, run_image_job chooses the work by the job's type, and the outcome leaves through the
 * sender. Import, SVG and workspace outcomes repeat the context and generation of their job, so
 * the receiver can tell which project state they belong to. Shutting down closes the queue and
 * then joins the thread.
 */
#include "renderer/canvas/image_assets/image_worker.hpp"

#include <pthread.h>

#include <exception>
#include <utility>

#include "platform/memory/memory_pressure.hpp"

namespace florn::renderer::image_assets {

SvgOutcome execute_svg_import(SvgImportJob job, const application::assets::AssetImportSource& import_source) {
  // Context and generation are copied before the request is moved from. The empty error is a
  // placeholder that each return below replaces.
  SvgOutcome outcome{job.request.context, job.request.generation, std::unexpected(std::string())};
  const ImportJob request = std::move(job.request);  // the workspace share goes with it
  // The limit is applied by the read, so an oversized file never reaches the SVG importer.
  auto bytes = import_source.read_bounded(request.root, request.relative, svg_read_limit);
  if (!bytes) {
    outcome.imported = std::unexpected(bytes.error().is<application::assets::AssetImportError::TooLarge>()
                                           ? std::string("SVG document size limit")
                                           : "SVG source unavailable: " + bytes.error().message());
    return outcome;
  }
  auto imported = application::svg::import_svg(*bytes);
  if (!imported) {
    // The importer's text already reads "SVG refused: " and the reason.
    outcome.imported = std::unexpected(imported.error().message());
    return outcome;
  }
  outcome.imported = std::move(*imported);
  return outcome;
}

ImageOutcome run_image_job(ImageJob job, const application::images::PngDecoder& decoder,
                           const application::assets::AssetImportSource& import_source,
                           const application::assets::AssetWorkspaceFactory* factory) {
  if (auto* load = std::get_if<LoadJob>(&job)) return execute_load(std::move(*load), decoder);
  if (auto* create = std::get_if<CreateWorkspaceJob>(&job)) {
    // Starts out as the failure for a null factory, so that case returns it unchanged.
    WorkspaceOutcome outcome{create->context, create->generation,
                             std::unexpected(std::string("the asset workspace factory is unavailable"))};
    if (factory == nullptr) return outcome;
    auto made = factory->create_workspace();
    if (made) {
      outcome.workspace = std::move(*made);
    } else {
      outcome.workspace = std::unexpected(made.error().message());
    }
    return outcome;
  }
  if (auto* svg = std::get_if<SvgImportJob>(&job)) {
    // Copied out first, because the job is moved into the call and the handler must not read it
    // afterwards.
    const ProjectContext context = svg->request.context;
    const std::uint64_t generation = svg->request.generation;
    try {
      return execute_svg_import(std::move(*svg), import_source);
    } catch (const std::exception&) {
      return SvgOutcome{context, generation,
                        std::unexpected(ImageImportError{ImageImportError::WorkerPanicked{}}.message())};
    }
  }
  // The one type left, as the other three have returned above. A new job type needs its own branch
  // before this line, or std::get throws.
  auto& import = std::get<ImportJob>(job);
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
                                     base::Sender<ImageOutcome> outcomes,
                                     std::shared_ptr<const application::assets::AssetWorkspaceFactory> factory)
    : queue_(std::make_shared<base::BoundedQueue<ImageJob>>(1)) {
  // The thread holds shares of the queue and its helpers and never touches the worker object
  // itself. It starts in the constructor's body, when queue_ already exists.
  thread_ = std::thread([queue = queue_, decoder = std::move(decoder), import_source = std::move(import_source),
                         outcomes = std::move(outcomes), factory = std::move(factory)] {
    pthread_setname_np(pthread_self(), "image worker");
    // About to wait, it hands back what its heap holds free (the last
    // image's decoded pixels among it).
    while (auto job = queue->pop(platform::release_thread_heap)) {
      if (!outcomes.send(run_image_job(std::move(*job), *decoder, *import_source, factory.get()))) {
        return;  // the window is gone
      }
    }
  });
}

ImageImportWorker::~ImageImportWorker() {
  // Closing comes before the join: a thread waiting in pop would otherwise never wake, and the
  // join would never return. A default worker has neither, hence both checks.
  if (queue_) queue_->close();
  if (thread_.joinable()) thread_.join();
}

std::expected<void, RefusedJob> ImageImportWorker::submit(ImageJob job) {
  if (!queue_) return std::unexpected(RefusedJob{SubmitRefusal::WorkerUnavailable, std::move(job)});
  auto pushed = queue_->try_push(std::move(job));
  if (pushed) return {};
  // Full passes once the thread takes the queued job; a closed queue does not reopen by waiting,
  // so it counts as no worker.
  const SubmitRefusal reason =
      pushed.error().first == base::PushRefusal::Full ? SubmitRefusal::QueueFull : SubmitRefusal::WorkerUnavailable;
  // try_push gives the refused job back, and it moves on to the caller, who can submit it again.
  return std::unexpected(RefusedJob{reason, std::move(pushed.error().second)});
}

std::expected<void, SubmitRefusal> ImageImportWorker::submit_svg(SvgImportJob job) {
  auto refused = submit(ImageJob{std::move(job)});
  if (refused) return {};
  return std::unexpected(refused.error().reason);
}

}  // namespace florn::renderer::image_assets
