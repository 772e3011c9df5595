/*
 * Runs export jobs on a worker thread and answers each with one outcome event. HTML, raster and
 * PDF jobs build their content and stage it through the store, and their successful outcome
 * carries the staged artifact, still unpublished. A later commit job brings that artifact back and
 * publishes it. Between the slow steps the runners look at the request's claim and the stop flag.
 * Once something is staged, a runner that gives up must abort it before returning.
 */
#include "editor/workers/export_worker.hpp"

#include <array>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "application/html/html_export.hpp"
#include "application/pdf/pdf_export.hpp"
#include "base/variant/overloaded.hpp"
#include "editor/events/user_event.hpp"
#include "editor/workers/readback_pixels.hpp"
#include "editor/workers/workers.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/passes/text/pdf_resources.hpp"

namespace florn::renderer::window {

namespace {

using application::exports::PreparedPngExport;

// Each HTML asset is read with this bound (64 MiB).
constexpr std::uint64_t html_asset_limit = 67108864;

ExportResult failed(std::string message) { return ExportResult{ExportResult::Failed{std::move(message)}}; }
ExportResult cancelled() { return ExportResult{ExportResult::Cancelled{}}; }

// The request was withdrawn (its client stopped waiting) or the window is
// shutting down: the rest of the work would be thrown away.
bool abandoned(const SharedClaim& claim, const std::atomic<bool>& stop) {
  // A job without a claim can't be withdrawn, so only the stop flag abandons it.
  return (claim != nullptr && claim->state() == ClaimState::Withdrawn) || stop.load(std::memory_order_acquire);
}

// Does the file work on the calling thread, which suits the worker; `spawn_export_abort` is the
// counterpart for the main thread.
void abort_here(std::unique_ptr<PreparedPngExport> prepared) {
  if (prepared != nullptr) std::move(*prepared).abort();
}

// The words appear in the PDF warning log. The visitor has no catch-all, so a new kind of effect
// won't compile until it is given a word here.
std::string_view effect_word(const domain::Effect& effect) {
  return std::visit(base::Overloaded{
                        [](const domain::Effect::DropShadow&) { return std::string_view("dropShadow"); },
                        [](const domain::Effect::InnerShadow&) { return std::string_view("innerShadow"); },
                        [](const domain::Effect::LayerBlur&) { return std::string_view("layerBlur"); },
                        [](const domain::Effect::BackgroundBlur&) { return std::string_view("backgroundBlur"); },
                    },
                    effect.kind);
}

// Works in two passes: it first asks which assets the frame needs and loads them all, then exports
// with that map. No GPU readback is involved, so no finisher is passed.
ExportResult run_html(ExportJob::Html& job, const std::atomic<bool>& stop) {
  if (abandoned(job.claim, stop)) return cancelled();
  const domain::NodeId& frame = job.frame;
  auto required = application::html::required_assets(job.document, frame);
  if (!required) return failed(required.error().message());
  application::html::LoadedAssets assets;
  for (const domain::AssetId& id : *required) {
    // Tested inside the loop so that a frame needing no assets exports even without a source.
    if (job.assets == nullptr) return failed("HTML asset source unavailable");
    auto bytes = job.assets->load_bounded(id, html_asset_limit);
    if (!bytes) return failed(bytes.error().message());
    assets.emplace(id, std::move(*bytes));
  }
  layout::Shaper measure;
  auto exported = application::html::export_html(job.document, frame, measure, assets);
  if (!exported) return failed(exported.error().message());
  assets.clear();
  application::exports::HtmlFiles files{std::move(exported->files),
                                        {exported->frame_width, exported->frame_height}};
  auto prepared = job.store->prepare_html(job.locator, files);
  if (!prepared) return failed(prepared.error().message());
  // Only the claim counts here: a shutdown still hands the staging back.
  if (job.claim != nullptr && job.claim->state() == ClaimState::Withdrawn) {
    abort_here(std::move(*prepared));
    // A withdrawal seen this late is answered as Failed with this text, whereas the check at the
    // top answers Cancelled.
    return failed("HTML export cancelled");
  }
  return ExportResult{ExportResult::HtmlPrepared{std::move(exported->warnings), std::move(*prepared)}};
}

// Turns one readback into an image and stages it. The first check comes before the wait for the
// GPU, which can last the whole deadline.
ExportResult run_raster(ExportJob::Raster& job, const std::atomic<bool>& stop, const ReadbackFinisher& finish) {
  if (abandoned(job.claim, stop)) return cancelled();
  auto readback = finish(std::move(job.readback));
  if (!readback) return failed(prefixed_readback_message(readback.error()));
  auto image = export_image(std::move(*readback));
  if (!image) return failed(std::move(image.error()));
  auto prepared = job.store->prepare_raster(job.locator, *image, job.overwrite);
  if (!prepared) return failed(prepared.error().message());
  // The request may have been withdrawn during the wait or the staging. Nobody would commit the
  // artifact then, so it is aborted here.
  if (abandoned(job.claim, stop)) {
    abort_here(std::move(*prepared));
    return cancelled();
  }
  return ExportResult{ExportResult::Prepared{std::move(*prepared)}};
}

// Finishes the readback of each effect first, since the PDF export needs all the rasters at hand,
// then builds the document, and only then stages it.
ExportResult run_pdf(ExportJob::Pdf& job, const std::atomic<bool>& stop, const ReadbackFinisher& finish) {
  std::vector<EffectReadback> effects = std::move(job.effects);  // what is left unread drops with it
  if (abandoned(job.claim, stop)) return cancelled();
  std::vector<text::RendererPdfResources::Raster> rasters;
  rasters.reserve(effects.size());
  for (EffectReadback& effect : effects) {
    // Each readback has a deadline of its own, so three effects could wait three times as long.
    // Checking on each round limits the delay after a withdrawal to the readback in progress.
    if (abandoned(job.claim, stop)) return cancelled();
    auto readback = finish(std::move(effect.readback));
    if (!readback) return failed(readback_message(readback.error()));
    auto image = export_image(std::move(*readback));
    if (!image) return failed(std::move(image.error()));
    // The key ties the pixels to their effect. Position and size come from the job, not from the
    // image that was read back.
    rasters.emplace_back(effect.key, application::pdf::PdfRaster{std::move(*image), effect.x, effect.y,
                                                                 effect.width, effect.height});
  }
  effects.clear();
  text::RendererPdfResources resources(job.assets, std::move(rasters));
  // The exporter takes a list of targets; a job has just one.
  const std::array<application::pdf::PdfTarget, 1> targets{job.target};
  auto exported = application::pdf::export_pdf(job.document, targets, resources);
  if (!exported) return failed("PDF resource unavailable: " + exported.error().message());
  // Logged before the next check, so these warnings can appear for an export that then ends as
  // cancelled.
  for (const application::pdf::RasterisedEffect& effect : exported->rasterised_effects) {
    spdlog::warn("PDF rasterised effect at 2x node={} effect={} index={}", effect.node.to_string(),
                 effect_word(effect.effect), effect.index);
  }
  // The last exit before anything is staged, which is why it has nothing to abort.
  if (abandoned(job.claim, stop)) return cancelled();
  // Only the bytes are moved out of the export result; its page list is still read below.
  application::exports::PdfFile file{std::move(exported->bytes), {}};
  file.pages.reserve(exported->pages.size());
  for (const application::pdf::PageSize& page : exported->pages) file.pages.push_back({page.width, page.height});
  auto prepared = job.store->prepare_pdf(job.locator, file, job.overwrite);
  if (!prepared) return failed(prepared.error().message());
  if (abandoned(job.claim, stop)) {
    abort_here(std::move(*prepared));
    return cancelled();
  }
  return ExportResult{ExportResult::Prepared{std::move(*prepared)}};
}

// Takes neither the claim nor the stop flag, so once started a commit can't be called off.
// `job.prepared` must not be null, as it is dereferenced at once.
ExportResult run_commit(ExportJob::Commit& job) {
  auto committed = std::move(*job.prepared).commit();
  // The spent handle is destroyed here whether the commit worked or not, before the answer is
  // built.
  job.prepared.reset();
  if (!committed) return failed(committed.error().message());
  return ExportResult{ExportResult::Committed{std::move(*committed)}};
}

}  // namespace

// The deadline is copied into the callable, which can therefore outlive this call. Every readback
// gets the full duration; it isn't a budget shared between them.
ReadbackFinisher finish_within(std::chrono::nanoseconds deadline) {
  return [deadline](PendingReadback readback) { return std::move(readback).finish(deadline); };
}

ExportOutcome run_export_job(ExportJob job, const std::atomic<bool>& stop, const ReadbackFinisher& finish) {
  // The runners get the job by reference and may move parts out of it. Braced arguments are
  // evaluated left to right, so `operation` and `context` are read after the runner returns, and a
  // runner must leave those two intact.
  return std::visit(
      base::Overloaded{
          [&](ExportJob::Html& html) { return ExportOutcome{run_html(html, stop), html.operation, html.context}; },
          [&](ExportJob::Raster& raster) {
            return ExportOutcome{run_raster(raster, stop, finish), raster.operation, raster.context};
          },
          [&](ExportJob::Pdf& pdf) { return ExportOutcome{run_pdf(pdf, stop, finish), pdf.operation, pdf.context}; },
          [&](ExportJob::Commit& commit) {
            return ExportOutcome{run_commit(commit), commit.operation, commit.context};
          },
      },
      job.kind);
}

void post_export_outcome(const EventProxy& proxy, ExportOutcome outcome) {
  // A refused event comes back and drops here, releasing what it owns.
  (void)proxy.send_event(UserEvent{ExportEvent{std::move(outcome)}});
}

void spawn_export_abort(std::unique_ptr<PreparedPngExport> prepared) {
  if (prepared == nullptr) return;
  // Held raw until the thread owns it: a failed start must not drop it.
  PreparedPngExport* const raw = prepared.release();
  try {
    // The lambda captures the bare pointer. Had it held the unique_ptr, an exception from the
    // thread's constructor would destroy the artifact on the calling thread.
    std::thread([raw] {
      std::unique_ptr<PreparedPngExport> owned(raw);
      name_current_thread("florn-export-abort");
      std::move(*owned).abort();
    }).detach();
  } catch (const std::system_error& error) {
    spdlog::error(
        "could not start prepared-export cleanup; leaking staging handle to keep filesystem cleanup off the UI "
        "thread error={}",
        thread_start_error(error));
  }
}

void discard_export_job(ExportJob job) {
  // The artifact is taken out before `job` is destroyed at the end of this call, which would
  // otherwise drop it on the caller's thread. The other kinds have staged nothing yet.
  if (auto* commit = std::get_if<ExportJob::Commit>(&job.kind)) spawn_export_abort(std::move(commit->prepared));
}

void export_worker_body(WorkerInbox<ExportJob> inbox, EventProxy proxy) {
  const ReadbackFinisher finish = finish_within(readback_deadline);
  while (auto job = inbox.next()) {
    // There is no stop test here, so a job taken after the stop is still answered: a commit runs
    // in full, the other kinds return Cancelled at their first check.
    post_export_outcome(proxy, run_export_job(std::move(*job), *inbox.stop_flag(), finish));
  }
}

}  // namespace florn::renderer::window
