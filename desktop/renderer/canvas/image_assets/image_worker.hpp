#pragma once
// `ImageImportWorker`: the window's image worker thread and its job queue
// of capacity one. Jobs (SVG imports, image imports, asset-workspace
// creation and image loads) run with the shared decoder, import source and
// workspace factory; outcomes go back to the main thread over a channel.
// Submitting never waits.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "application/svg/import_svg.hpp"
#include "base/channel/bounded_queue.hpp"
#include "base/channel/channel.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"

namespace florn::renderer::image_assets {

// The largest SVG file an import reads (4 MiB).
inline constexpr std::uint64_t svg_read_limit = 4194304;

// An SVG file to import; its workspace share is only carried, an SVG
// import stores nothing in it.
struct SvgImportJob {
  ImportJob request;
};

// A temporary asset workspace for the project `context` at `generation`.
struct CreateWorkspaceJob {
  ProjectContext context;
  std::uint64_t generation = 0;
};

struct SvgOutcome {
  ProjectContext context;
  std::uint64_t generation = 0;
  std::expected<application::svg::ImportedSvg, std::string> imported;  // or the failure text
};

struct WorkspaceOutcome {
  ProjectContext context;
  std::uint64_t generation = 0;
  std::expected<std::shared_ptr<const application::assets::AssetWorkspace>, std::string> workspace;
};

using ImageJob = std::variant<SvgImportJob, ImportJob, CreateWorkspaceJob, LoadJob>;
using ImageOutcome = std::variant<ImportOutcome, SvgOutcome, WorkspaceOutcome, LoadOutcome>;

enum class SubmitRefusal { QueueFull, WorkerUnavailable };

struct RefusedJob {
  SubmitRefusal reason = SubmitRefusal::WorkerUnavailable;
  ImageJob job;
};

class ImageImportWorker {
 public:
  // No worker: every submission is refused as unavailable.
  ImageImportWorker() = default;
  // Starts the thread ("image worker"); outcomes go to `outcomes`. Without
  // a `factory` workspace creation fails with its text.
  ImageImportWorker(std::shared_ptr<const application::images::PngDecoder> decoder,
                    std::shared_ptr<const application::assets::AssetImportSource> import_source,
                    base::Sender<ImageOutcome> outcomes,
                    std::shared_ptr<const application::assets::AssetWorkspaceFactory> factory = nullptr);
  ImageImportWorker(const ImageImportWorker&) = delete;
  ImageImportWorker& operator=(const ImageImportWorker&) = delete;
  // Closes the queue, lets the queued job finish and joins the thread.
  ~ImageImportWorker();

  // Queued, or the very job handed back with why it was refused.
  [[nodiscard]] std::expected<void, RefusedJob> submit(ImageJob job);
  // Queued, or why not; a refused SVG job is dropped.
  [[nodiscard]] std::expected<void, SubmitRefusal> submit_svg(SvgImportJob job);

 private:
  std::shared_ptr<base::BoundedQueue<ImageJob>> queue_;
  std::thread thread_;
};

// One job as the worker runs it: an import that throws becomes
// `WorkerPanicked` (its text for an SVG import) with the job's context and
// generation. `factory` may be null.
[[nodiscard]] ImageOutcome run_image_job(ImageJob job, const application::images::PngDecoder& decoder,
                                         const application::assets::AssetImportSource& import_source,
                                         const application::assets::AssetWorkspaceFactory* factory);

// Reads and imports one SVG file: "SVG document size limit" past 4 MiB,
// "SVG source unavailable: …" for another read error, "SVG refused: …"
// for what the importer refuses.
[[nodiscard]] SvgOutcome execute_svg_import(SvgImportJob job,
                                            const application::assets::AssetImportSource& import_source);

}  // namespace florn::renderer::image_assets
