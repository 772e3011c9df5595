// The window's side of an export: the "exporthtml" and "exportpng" roads,
// the driver that waits for the export's images and renders it on the
// GPU, the worker's results with the two-step commit, the surface resize
// put off while a capture or export holds the GPU, and the inspector's
// export answer.
//
// An export answers its request once. The request is claimed only when the
// worker has staged the artifact (the commit is then ours to finish) or
// when a refusal is sent; a requester that withdrew before that gets
// nothing, and any artifact nobody will commit is aborted off this thread.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "application/html/html_export.hpp"
#include "base/variant/overloaded.hpp"
#include "renderer/gpu/gpu.hpp"
#include "renderer/window/control/intake.hpp"
#include "renderer/window/editor_window.hpp"
#include "renderer/window/exports/export_dependencies.hpp"
#include "renderer/window/workers/export_worker.hpp"

namespace florn::renderer::window {
namespace {

// Carries an export from a checked request to its answer. A start method parks the request in
// `pending_export_` with an operation number and context, the worker stages an artifact, and
// `finish_export` claims the request before it sends the commit back to the same worker. A PNG
// first goes through `continue_pending_export`, which waits for images and renders on the GPU;
// HTML goes straight to the worker. `pending_export_` holds one export at a time: code that
// advances it moves it out and puts it back only if the export goes on. `finish_pending_export`
// also runs the surface work kept back meanwhile.
protocol::ProjectVersion version_of(const OperationContext& context) {
  return protocol::ProjectVersion{context.project, context.document, context.revision};
}

// The inverse of `version_of`, with the version's session kept as `project`. The round trip lets a
// reply name the version the export was made from, even if the project has moved on by then.
OperationContext context_of(const protocol::ProjectVersion& version) {
  return OperationContext{version.session, version.document, version.revision};
}

// One 8-bit channel of an opaque background: rounded half away from zero
// and clamped (a NaN counts as 0).
std::uint8_t background_channel(float value) {
  // Examples: 0.5 scales to 127.5 and rounds to 128; 1.2 scales to about 306 and is clamped to
  // 255.
  const double scaled = std::round(static_cast<double>(value) * 255.0);
  // The negated test catches NaN as well as zero and negatives, since a comparison with NaN is
  // false. It must come before the cast, which is undefined for values outside the target's range.
  if (!(scaled > 0.0)) return 0;
  if (scaled > 255.0) return 255;
  return static_cast<std::uint8_t>(scaled);
}

// Any background other than `Solid` gives nullopt, so the render request then carries no colour.
std::optional<std::array<std::uint8_t, 3>> background_of(const protocol::ExportBackground& background) {
  const auto* solid = std::get_if<protocol::ExportBackground::Solid>(&background.value);
  if (solid == nullptr) return std::nullopt;
  return std::array<std::uint8_t, 3>{background_channel(solid->red), background_channel(solid->green),
                                     background_channel(solid->blue)};
}

// `std::get` throws on any alternative but `Scene` once `Node` is ruled out, so a new kind of
// target needs its own branch here. The same conversion serves the early check and the render,
// which keeps both on one target.
ExportTarget clean_target(const protocol::PngExportTarget& target) {
  if (const auto* node = std::get_if<protocol::PngExportTarget::Node>(&target.value)) {
    return ExportTarget{node->scene, node->node};
  }
  return ExportTarget{std::get<protocol::PngExportTarget::Scene>(target.value).scene, std::nullopt};
}

// The staged artifact an outcome carries, if any.
std::unique_ptr<application::exports::PreparedPngExport> staged_of(ExportResult& result) {
  // Moves the artifact out and leaves a null pointer in the result, so a second call on the same
  // result returns null. The HTML warnings stay behind in the result.
  if (auto* html = std::get_if<ExportResult::HtmlPrepared>(&result.kind)) return std::move(html->prepared);
  if (auto* prepared = std::get_if<ExportResult::Prepared>(&result.kind)) return std::move(prepared->prepared);
  return nullptr;
}

// Null is accepted, so `finish_export` can pass on what `staged_of` returns even when the result
// carries no artifact.
void abort_staged(std::unique_ptr<application::exports::PreparedPngExport> prepared) {
  if (prepared != nullptr) spawn_export_abort(std::move(prepared));
}

// In both phases the request is already claimed, so a later failure must answer without claiming
// again.
bool committing(ExportPhase phase) {
  return phase == ExportPhase::Committing || phase == ExportPhase::CommittingWithDiagnostics;
}

}  // namespace

// ------------------------------------------------------------ HTML road

void EditorWindow::start_html_export(ControlEvent event) {
  PendingRequest request{std::move(event.reply), event.claim};
  // Gives the request away, so it may run once and the method must return right after it.
  const auto refuse = [&](std::string text) {
    send_control_reply(std::move(request), protocol::Reply::refused(std::move(text)));
  };
  const auto& html = std::get<protocol::HtmlExport>(event.envelope.request.value);
  // The worker is given `document_` as it is now, so the request must name exactly the current
  // version; a missing version is refused as well.
  if (!event.envelope.version || *event.envelope.version != project_version()) {
    return refuse(std::string(kStaleOrMissingVersion));
  }
  if (gizmo_drag_ || pending_capture_ || pending_export_ || pending_persistence_ || workspace_creating_ ||
      pending_image_import_) {
    return refuse(std::string(kAsyncOperationOrDrag));
  }
  if (!export_store_ || !export_worker_) return refuse(std::string(kExportUnavailable));
  if (auto valid = application::html::validate_folder_path(html.path); !valid) {
    return refuse(application::exports::ExportError(
                      application::exports::ExportErrorCases::InvalidPath{html.path, valid.error().message()})
                      .message());
  }
  // A withdrawn request ends here without a reply and before an operation number is used.
  if (request.claim->state() == ClaimState::Withdrawn) return;
  // Numbers must not wrap around: `finish_export` matches results by number, and a repeated one
  // could pair an old result with a new export.
  if (last_export_operation_ == std::numeric_limits<std::uint64_t>::max()) {
    return refuse("export operation id exhausted");
  }
  // Stored in `last_export_operation_` only after the worker takes the job, so a rejected
  // submission leaves the number free for the next export.
  const std::uint64_t operation = last_export_operation_ + 1;
  const OperationContext context = context_of(*event.envelope.version);
  auto submitted = ExportWorker::submit(
      export_worker_.get(),
      ExportJob{ExportJob::Html{document_, application::exports::ExportLocator{html.root, html.path}, export_store_,
                                request.claim, operation, context, html.node, asset_source_}});
  // A rejected submission hands the job back inside the error. The text is copied out first, then
  // the job is discarded and the request, still held here, is refused.
  if (!submitted) {
    std::string text(submitted.error().text);
    discard_export_job(std::move(submitted.error().job));
    return refuse(std::move(text));
  }
  last_export_operation_ = operation;
  // HTML has no image stage, so it starts in the phase where `finish_export` accepts a staged
  // artifact. `continue_pending_export` leaves this phase alone, and `gpu_stage_busy` does not
  // count it.
  pending_export_ = PendingExport{operation, context, std::move(request), ExportPhase::PreparedWithDiagnostics};
}

// ----------------------------------------------------------- raster road

void EditorWindow::start_png_export(const protocol::PngExport& png,
                                    const std::optional<protocol::ProjectVersion>& version, PendingRequest request) {
  const auto refuse = [&](std::string text) {
    send_control_reply(std::move(request), protocol::Reply::refused(std::move(text)));
  };
  if (!version) return refuse("invalid request envelope");
  if (*version != project_version()) return refuse("stale project version");
  if (gizmo_drag_) return refuse("a gizmo drag is in progress");
  if (pending_capture_ || pending_export_) return refuse("another capture or export is in progress");
  if (pending_persistence_ || workspace_creating_ || pending_image_import_) {
    return refuse("another asynchronous operation is in progress");
  }
  if (!gpu_) return refuse("no GPU surface is available for export");
  if (!export_worker_) return refuse("the export worker is unavailable");
  if (!export_store_) return refuse("the PNG export store is unavailable");
  if (!image_assets_ || !image_worker_) return refuse("the image asset workspace is unavailable");
  if (request.claim->state() == ClaimState::Withdrawn) return;
  // A trial run whose result is dropped: a bad target or size is refused now, before any image is
  // loaded.
  if (auto prepared = prepare_export(document_, clean_target(png.target), png.width, png.height); !prepared) {
    return refuse(prepared.error().message());
  }
  auto dependencies = export_dependencies(png.target, png.destination, document_);
  if (!dependencies) return refuse(std::move(dependencies.error()));
  if (last_export_operation_ == std::numeric_limits<std::uint64_t>::max()) {
    return refuse("the export operation id exhausted");
  }
  last_export_operation_ += 1;
  // The render reads the document stored here, not `document_`, so edits made while the images
  // load do not reach the picture.
  pending_export_ = PendingExport{last_export_operation_, context_of(*version), std::move(request),
                                  ExportPhase::Preparing, png, document_, std::move(*dependencies)};
  // Without images to wait for, this call already renders and submits the export.
  continue_pending_export();
}

// --------------------------------------------------------------- driver

void EditorWindow::continue_pending_export() {
  if (!pending_export_) return;
  // From here the export lives in the local `pending`. Paths that go on must put it back; paths
  // that end it leave `pending_export_` empty, which lets a new export start.
  PendingExport pending = std::move(*pending_export_);
  pending_export_.reset();
  // This applies in every phase. If the worker is still busy with the export, its result later
  // finds no matching `pending_export_`, and `finish_export` aborts the artifact.
  if (pending.request.claim->state() == ClaimState::Withdrawn) {
    export_images_.clear();
    restore_capture_surface();
    return;
  }
  if (pending.phase != ExportPhase::Preparing) {
    pending_export_ = std::move(pending);
    return;
  }
  // Passes false for `claimed`, because up to the submission the request is still unclaimed. It
  // moves `pending` away, so nothing may use it afterwards.
  const auto fail = [&](std::string text) {
    export_images_.clear();
    finish_pending_export(std::move(pending), protocol::Reply::refused(std::move(text)), false);
  };
  if (image_assets_) {
    for (const domain::AssetId& id : pending.dependencies) {
      const auto status = image_assets_->status(id);
      // One failed image refuses the whole export rather than leaving it waiting for an image that
      // will not arrive.
      if (const auto* failed = std::get_if<image_assets::ImageAssetStatus::Error>(&status.kind)) {
        return fail(fmt::format("image asset {} is unavailable: {}", id.to_string(), failed->error.message()));
      }
    }
  }
  // Every image is loaded again for the export, even one already shown.
  for (const domain::AssetId& id : pending.dependencies) {
    if (pending.ready.contains(id)) continue;
    export_images_.insert(id);
    // The image may already be queued, by an earlier pass of this loop for instance; the search
    // keeps it from being queued twice.
    if (std::find(image_requests_.begin(), image_requests_.end(), id) == image_requests_.end()) {
      image_requests_.push_back(id);
    }
  }
  // Comparing counts relies on `dependencies` naming no image twice and `ready` holding no others.
  // With 3 dependencies and 2 ready, the export is parked again, and the next call repeats the
  // checks.
  if (pending.ready.size() < pending.dependencies.size()) {
    pending_export_ = std::move(pending);
    drain_image_requests();
    return;
  }
  export_images_.clear();

  const protocol::PngExport& png = *pending.png;
  if (png.destination.format() == domain::ExportFormat::Pdf) {
    return fail(std::string(kNotAvailable));
  }
  // The GPU, the store and the worker were present at the start, but loading may have taken many
  // frames, so each is checked again before use.
  if (!gpu_) return fail("no GPU surface is available for export");
  CleanExportRequest render{background_of(png.background), png.width, png.height, clean_target(png.target)};
  auto readback = gpu_->render_clean_export(*pending.document, render);
  if (!readback) return fail(fmt::format("the clean export failed: {}", readback.error().message()));
  if (!export_store_) return fail("the PNG export store is unavailable");
  if (!export_worker_) return fail("the export worker is unavailable");
  auto submitted = ExportWorker::submit(
      export_worker_.get(), ExportJob{ExportJob::Raster{png.destination, std::move(*readback), export_store_,
                                                        pending.request.claim, pending.operation, pending.context,
                                                        png.overwrite}});
  if (!submitted) {
    std::string text(submitted.error().text);
    discard_export_job(std::move(submitted.error().job));
    return fail(std::move(text));
  }
  // `png` refers into `pending.png`, so this reset has to follow its last use in the submission.
  // The worker now has the pixels, and the images and document are no longer needed.
  pending.png.reset();
  pending.document.reset();
  pending.dependencies.clear();
  pending.ready.clear();
  // From this phase on `gpu_stage_busy` reports true, and `finish_export` accepts a staged PNG.
  pending.phase = ExportPhase::Submitted;
  pending_export_ = std::move(pending);
}

// -------------------------------------------------------------- results

void EditorWindow::finish_export(ExportOutcome outcome) {
  ExportResult& result = outcome.result;
  // Number and context must both match. Otherwise the result belongs to an export that was given
  // up, and its artifact, if any, is aborted without touching the current one.
  if (!pending_export_ || pending_export_->operation != outcome.operation ||
      pending_export_->context != outcome.context) {
    abort_staged(staged_of(result));
    return;
  }
  PendingExport pending = std::move(*pending_export_);
  pending_export_.reset();

  if (auto* html = std::get_if<ExportResult::HtmlPrepared>(&result.kind)) {
    pending.png.reset();
    pending.document.reset();
    // The warnings wait in `pending` during the commit, because the `Committed` result does not
    // supply them and the final reply needs them.
    pending.diagnostics = std::move(html->warnings);
    pending.phase = ExportPhase::PreparedWithDiagnostics;
  }
  if (auto prepared = staged_of(result)) {
    if (pending.phase != ExportPhase::PreparedWithDiagnostics && pending.phase != ExportPhase::Submitted) {
      abort_staged(std::move(prepared));
      restore_capture_surface();
      return;
    }
    // The move succeeds only from `Posted`, so a requester that withdrew first wins: the artifact
    // is aborted and nothing is committed or sent.
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) {
      abort_staged(std::move(prepared));
      restore_capture_surface();
      return;
    }
    auto submitted = ExportWorker::submit(
        export_worker_.get(), ExportJob{ExportJob::Commit{std::move(prepared), pending.operation, pending.context}});
    if (!submitted) {
      std::string text(submitted.error().text);
      discard_export_job(std::move(submitted.error().job));
      // The claim was taken just above, hence true. With false, `finish_pending_export` would try
      // to claim again, fail and send no reply.
      return finish_pending_export(std::move(pending), protocol::Reply::refused(std::move(text)), true);
    }
    // The phase remembers which road the export took, and the reply is chosen by it after the
    // commit.
    pending.phase = pending.phase == ExportPhase::PreparedWithDiagnostics ? ExportPhase::CommittingWithDiagnostics
                                                                          : ExportPhase::Committing;
    pending_export_ = std::move(pending);
    return;
  }
  std::visit(base::Overloaded{
                 [&](ExportResult::Committed& committed) {
                   const auto& artifact = committed.artifact;
                   protocol::Reply reply;
                   // An HTML export runs `PreparedWithDiagnostics`, `CommittingWithDiagnostics`,
                   // then `HtmlExported`; a PNG runs `Preparing`, `Submitted`, `Committing`, then
                   // `Exported`, which adds width and height.
                   if (pending.phase == ExportPhase::CommittingWithDiagnostics) {
                     reply = protocol::Reply{protocol::Reply::HtmlExported{
                         artifact.locator.root, artifact.locator.path, artifact.bytes, artifact.content_hash,
                         pending.diagnostics}};
                   } else {
                     reply = protocol::Reply{protocol::Reply::Exported{artifact.locator, artifact.width,
                                                                       artifact.height, artifact.bytes,
                                                                       artifact.content_hash}};
                   }
                   finish_pending_export(std::move(pending), std::move(reply), true);
                 },
                 [&](ExportResult::Failed& failed) {
                   // Read before `pending` is moved away. A failure while staging is still
                   // unclaimed; one during the commit is already claimed.
                   const bool claimed = committing(pending.phase);
                   finish_pending_export(std::move(pending), protocol::Reply::refused(std::move(failed.message)),
                                         claimed);
                 },
                 [&](ExportResult::Cancelled&) { restore_capture_surface(); },
                 [&](auto&) {},
             },
             result.kind);
}

// `claimed` says whether the caller already holds the claim. If not, it is taken here, and a
// request that can no longer be claimed gets no reply, though the put-off surface work still runs.
void EditorWindow::finish_pending_export(PendingExport pending, protocol::Reply reply, bool claimed) {
  if (!claimed && !pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) {
    restore_capture_surface();
    return;
  }
  auto sent = pending.request.reply.send(
      protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), version_of(pending.context)}});
  // A client that has gone is no error: the claim still moves to `Done` and the surface is still
  // restored.
  if (!sent) spdlog::debug("an export client left before its reply");
  pending.request.claim->move(ClaimState::Claimed, ClaimState::Done);
  restore_capture_surface();
}

// ------------------------------------------------------- deferred resize

bool EditorWindow::gpu_stage_busy() const {
  // An export still waiting for images, or HTML still being staged, does not count, so a resize
  // need not wait for them.
  return pending_capture_.has_value() ||
         (pending_export_ && (pending_export_->phase == ExportPhase::Submitted || committing(pending_export_->phase)));
}

void EditorWindow::restore_capture_surface() {
  // Both notes are cleared as they are read, so a second call finds nothing to do and asks for no
  // redraw.
  const std::optional<shell::PhysicalSize> size = std::exchange(pending_resize_, std::nullopt);
  const bool refresh = std::exchange(surface_refresh_pending_, false);
  if (!size && !refresh) return;
  if (gpu_) {
    const auto& configured = gpu_->configuration();
    // A surface set to 800 by 600 is resized for a put-off 1024 by 768. For a put-off 800 by 600,
    // or a refresh without a size, it is only reconfigured.
    if (size && (size->width != configured.width || size->height != configured.height)) {
      gpu_->resize(size->width, size->height);
    } else {
      gpu_->reconfigure();
    }
  }
  request_redraw();
}

// ------------------------------------------------------ inspector answer

// The inspector's export is answered on its own channel; its status line
// keeps the fingerprint of the moment it was started.

void EditorWindow::poll_export_worker() {
  if (!inspector_export_) return;
  auto answer = inspector_export_->answer.try_recv();
  std::string status;
  if (answer) {
    // The pointer refers into `answer`, which therefore has to outlive the checks below.
    const protocol::Reply* reply = std::visit([](const auto& outcome) { return &outcome.reply; }, answer->value);
    if (const auto* exported = std::get_if<protocol::Reply::Exported>(&reply->value)) {
      status = fmt::format("Exported {}", exported->locator.path);
      toast_.show(false, status, true, std::chrono::steady_clock::now());
      request_redraw();
    } else if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) {
      status = refused->message;
    } else {
      status = "export returned an unexpected reply";
    }
  } else if (answer.error() == base::RecvError::Empty) {
    // No answer yet: `inspector_export_` stays in place for the next poll. Any other receive error
    // ends the wait with a status line.
    return;
  } else {
    status = "export worker disconnected";
  }
  export_status_ = ExportStatus{inspector_export_->fingerprint, std::move(status)};
  inspector_export_.reset();
}

}  // namespace florn::renderer::window
