// `Exports`' roads: the "exporthtml", "exportpng" and
// "exportnode" roads, the driver that waits for the export's images and
// renders it on the GPU (for a PDF, one raster per effect snapshot), the
// worker's results with the two-step commit, the surface resize put off
// while a capture or export holds the GPU, and the inspector's export
// answer.
//
// An export answers its request once. The request is claimed only when the
// worker has staged the artifact (the commit is then ours to finish) or
// when a refusal is sent; a requester that withdrew before that gets
// nothing, and any artifact nobody will commit is aborted off this thread.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "application/html/html_export.hpp"
#include "application/pdf/pdf_export.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/exports/exports.hpp"
#include "editor/images/image_store.hpp"
#include "editor/exports/export_dependencies.hpp"
#include "editor/exports/export_roads.hpp"
#include "editor/exports/pdf_effect_snapshots.hpp"
#include "editor/context/mutation_error.hpp"
#include "editor/workers/export_worker.hpp"
#include "editor/workers/background_work.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {
namespace {

// Both conversions fill their result by position, and the first field goes by two names: `project`
// in the context and `session` in the version.
protocol::ProjectVersion version_of(const OperationContext& context) {
  return protocol::ProjectVersion{context.project, context.document, context.revision};
}

OperationContext context_of(const protocol::ProjectVersion& version) {
  return OperationContext{version.session, version.document, version.revision};
}

// One 8-bit channel of an opaque background: rounded half away from zero
// and clamped (a NaN counts as 0).
std::uint8_t background_channel(float value) {
  // For example 0.5 scales to 127.5 and becomes 128.
  const double scaled = std::round(static_cast<double>(value) * 255.0);
  // Written as a negated comparison so that NaN lands here too; casting NaN or an out-of-range
  // value to an integer would be undefined behaviour.
  if (!(scaled > 0.0)) return 0;
  if (scaled > 255.0) return 255;
  return static_cast<std::uint8_t>(scaled);
}

// Any background other than a solid one gives no colour, which is also what the PDF effect rasters
// pass to the renderer.
std::optional<std::array<std::uint8_t, 3>> background_of(const protocol::ExportBackground& background) {
  const auto* solid = std::get_if<protocol::ExportBackground::Solid>(&background.value);
  if (solid == nullptr) return std::nullopt;
  return std::array<std::uint8_t, 3>{background_channel(solid->red), background_channel(solid->green),
                                     background_channel(solid->blue)};
}

// A target that names no node exports the whole scene, expressed as an empty node.
ExportTarget clean_target(const protocol::PngExportTarget& target) {
  if (const auto* node = std::get_if<protocol::PngExportTarget::Node>(&target.value)) {
    return ExportTarget{node->scene, node->node};
  }
  return ExportTarget{std::get<protocol::PngExportTarget::Scene>(target.value).scene, std::nullopt};
}

// The staged artifact an outcome carries, if any.
std::unique_ptr<application::exports::PreparedPngExport> staged_of(ExportResult& result) {
  // The pointer is moved out of the result, so a second call on the same result returns null. The
  // caller must commit what it gets or pass it to `abort_staged`.
  if (auto* html = std::get_if<ExportResult::HtmlPrepared>(&result.kind)) return std::move(html->prepared);
  if (auto* prepared = std::get_if<ExportResult::Prepared>(&result.kind)) return std::move(prepared->prepared);
  return nullptr;
}

// Accepts null, so the caller can pass on whatever `staged_of` returned without looking first.
void abort_staged(std::unique_ptr<application::exports::PreparedPngExport> prepared) {
  if (prepared != nullptr) spawn_export_abort(std::move(prepared));
}

// In both of these phases the request has already been claimed, and `finish_export` relies on that
// when a failure arrives.
bool committing(ExportPhase phase) {
  return phase == ExportPhase::Committing || phase == ExportPhase::CommittingWithDiagnostics;
}

// Effect rasters are drawn at twice the page's resolution, no edge past the
// clean export's limit.
constexpr float kEffectRasterScale = 2.0F;
// Compared with effect raster sizes computed as doubles; `kRasterNodeEdge` carries the same figure
// for the node road and its message.
constexpr double kCleanExportEdge = 8192.0;
constexpr std::uint32_t kRasterNodeEdge = 8192;

// The node road also uses this as the required file ending, so a JPEG destination must end in
// ".jpeg" and "photo.jpg" is refused.
std::string_view extension_of(domain::ExportFormat format) {
  switch (format) {
    case domain::ExportFormat::Png: return "png";
    case domain::ExportFormat::Jpeg: return "jpeg";
    case domain::ExportFormat::Webp: return "webp";
    case domain::ExportFormat::Pdf: return "pdf";
  }
  std::unreachable();
}

// A PDF page edge in whole units: rounded up, a negative or NaN edge 0, the
// rest saturated.
std::uint32_t page_edge(float extent) {
  const float up = std::ceil(extent);
  if (!(up > 0.0F)) return 0;
  // 4294967040 is the largest float below 2^32, so anything above it, infinity included, would not
  // fit the cast. An ordinary edge such as 200.2 becomes 201.
  if (up > 4294967040.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(up);
}

}  // namespace

std::expected<application::exports::ExportLocator, application::exports::ExportError> validated_export_target(
    application::documents::ProjectRootId root, std::string path) {
  // Validation reads the path before it is moved into the locator, so a locator returned from here
  // always holds a path that passed.
  if (auto valid = application::exports::validate_export_path(path); !valid) return std::unexpected(valid.error());
  return application::exports::ExportLocator{root, std::move(path)};
}

// On failure the job comes back inside the error. Its text is copied out first, then the job goes
// to `discard_export_job` and only the text reaches the caller.
std::expected<void, std::string> submit_pdf_export(ExportWorker* worker, ExportJob::Pdf job) {
  if (worker == nullptr) return std::unexpected(std::string("export worker unavailable"));
  auto submitted = ExportWorker::submit(worker, ExportJob{std::move(job)});
  if (submitted) return {};
  std::string text(submitted.error().text);
  discard_export_job(std::move(submitted.error().job));
  return std::unexpected(std::move(text));
}

// ------------------------------------------------------------ HTML road

void Exports::start_html_export(ControlEvent event) {
  PendingRequest request{std::move(event.reply), event.claim};
  // Moves the request away, so each use must be followed by a return; nothing after it may touch
  // `request`.
  const auto refuse = [&](std::string text) {
    control_.send_reply(std::move(request), protocol::Reply::refused(std::move(text)));
  };
  const auto& html = std::get<protocol::HtmlExport>(event.envelope.request.value);
  // The version must be present and equal to the session's current one, so the request applies to
  // the document the requester last saw.
  if (!event.envelope.version || *event.envelope.version != context_.session.project_version()) {
    return refuse(std::string(kStaleOrMissingVersion));
  }
  if (window_.gizmo_drag || work_.pending_capture() || work_.pending_export() || work_.pending_persistence() ||
      work_.workspace_creating() || work_.pending_image_import()) {
    return refuse(std::string(kAsyncOperationOrDrag));
  }
  if (!store_ || !work_.export_worker()) return refuse(std::string(kExportUnavailable));
  if (auto valid = application::html::validate_folder_path(html.path); !valid) {
    return refuse(application::exports::ExportError(
                      application::exports::ExportErrorCases::InvalidPath{html.path, valid.error().message()})
                      .message());
  }
  // A requester that has withdrawn gets no reply. At this point nothing has been submitted and no
  // operation id used, so there is nothing to undo.
  if (request.claim->state() == ClaimState::Withdrawn) return;
  if (!work_.export_ids().next()) {
    return refuse("export operation id exhausted");
  }
  const std::uint64_t operation = *work_.export_ids().next();
  const OperationContext context = context_of(*event.envelope.version);
  // Submitting comes before `use_export_id` and `hold`. If the worker does not take the job, the
  // id stays unused and no pending export is left behind.
  auto submitted = work_.submit(
      ExportJob{ExportJob::Html{context_.session.document(), application::exports::ExportLocator{html.root, html.path},
                                store_, request.claim, operation, context, html.node, assets_}});
  if (!submitted) {
    std::string text(submitted.error().text);
    discard_export_job(std::move(submitted.error().job));
    return refuse(std::move(text));
  }
  work_.use_export_id(operation);
  // HTML needs no image wait and no render on this road, so it skips `Preparing`.
  // `continue_pending_export` puts an export in this phase back untouched, and `finish_export`
  // accepts its staged result.
  work_.hold(PendingExport{operation, context, std::move(request), ExportPhase::PreparedWithDiagnostics});
}

// ----------------------------------------------------------- raster road

void Exports::start_png_export(const protocol::PngExport& png,
                                    const std::optional<protocol::ProjectVersion>& version, PendingRequest request) {
  // As on the HTML road, this gives the request away and must end the function.
  const auto refuse = [&](std::string text) {
    control_.send_reply(std::move(request), protocol::Reply::refused(std::move(text)));
  };
  if (!version) return refuse("invalid request envelope");
  if (*version != context_.session.project_version()) return refuse("stale project version");
  if (window_.gizmo_drag) return refuse(MutationError::GizmoDrag{}.message());
  if (work_.pending_capture() || work_.pending_export()) return refuse("another capture or export is in progress");
  if (work_.pending_persistence() || work_.workspace_creating() || work_.pending_image_import()) {
    return refuse("another asynchronous operation is in progress");
  }
  if (!window_.gpu.get()) return refuse("no GPU surface is available for export");
  if (!work_.export_worker()) return refuse("the export worker is unavailable");
  if (!store_) return refuse("the PNG export store is unavailable");
  if (!images_.assets() || !work_.image_worker()) return refuse("the image asset workspace is unavailable");
  if (request.claim->state() == ClaimState::Withdrawn) return;
  // Only the check matters here: a target or size that cannot be rendered is refused now, before
  // any image is loaded for it.
  if (auto prepared = prepare_export(context_.session.document(), clean_target(png.target), png.width, png.height); !prepared) {
    return refuse(prepared.error().message());
  }
  // May refuse for content the clean renderer does not support; otherwise the set becomes the list
  // of images that the driver waits for.
  auto dependencies = export_dependencies(png.target, png.destination, context_.session.document());
  if (!dependencies) return refuse(std::move(dependencies.error()));
  if (!work_.export_ids().next()) {
    return refuse("the export operation id exhausted");
  }
  work_.use_export_id(work_.export_ids().last + 1);
  // The pending export carries its own document and dependency set, and later passes of the driver
  // work from those without asking the session again.
  work_.hold(PendingExport{work_.export_ids().last, context_of(*version),    std::move(request), ExportPhase::Preparing, png,
                    context_.session.document(),     std::move(*dependencies)});
  // Run at once, so an export that depends on no images is rendered and submitted within this
  // call.
  continue_pending_export();
}

// ------------------------------------------------------------ node road

void Exports::start_node_export(const protocol::NodeExport& request,
                                     const std::optional<protocol::ProjectVersion>& version,
                                     PendingRequest pending) {
  // Used for refusals found here; once `pending` is moved into `start_png_export` at the end, that
  // function answers.
  const auto refuse = [&](std::string text) {
    control_.send_reply(std::move(pending), protocol::Reply::refused(std::move(text)));
  };
  if (!version) return refuse("invalid request envelope");
  if (*version != context_.session.project_version()) return refuse("stale project version");
  const domain::Scene* scene = context_.session.document().scene(request.scene);
  if (scene == nullptr) return refuse(fmt::format("no scene {} exists", request.scene.to_string()));
  const domain::Node* node = scene->node(request.node);
  if (node == nullptr) {
    return refuse(fmt::format("no node {} in scene {}", request.node.to_string(), request.scene.to_string()));
  }
  // A request that names a format gets scale 1 and no suffix, and its setting index is not looked
  // at. Otherwise the index must lie within the node's own settings.
  domain::ExportSetting setting{domain::ExportFormat::Png, 1.0F, {}};
  if (request.format) {
    setting.format = *request.format;
  } else if (request.setting < node->exports.size()) {
    setting = node->exports[request.setting];
  } else {
    return refuse(fmt::format(
        "node {} holds {} export settings, so there is none at index {}; set them with set_node_exports and read "
        "them back from get_nodes",
        request.node.to_string(), node->exports.size(), request.setting));
  }

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (setting.format == domain::ExportFormat::Pdf) {
    layout::Shaper measure;
    auto bounds = application::pdf::target_bounds(context_.session.document(), {request.scene, request.node}, measure);
    if (!bounds) return refuse(bounds.error().message());
    // A PDF is sized in page units from the target's bounds, so the setting's scale plays no part
    // on this branch.
    width = page_edge(bounds->width);
    height = page_edge(bounds->height);
  } else {
    // Bounds are measured on the scene as drawn with no overrides, the same starting state the
    // dependency walk uses.
    const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
    const std::optional<scene_draw::Rect> bounds = scene_draw::world_bounds(*drawn, request.node);
    if (!bounds) {
      return refuse(fmt::format(
          "node {} has no visual bounds, so there is no size to scale; a 3D scene's nodes cannot be exported this way",
          request.node.to_string()));
    }
    const auto edge = [&](float extent, std::string_view word) -> std::expected<std::uint32_t, std::string> {
      // Turns a negative or NaN extent into 0, which then fails the range check with a readable
      // figure in the message.
      if (!(extent > 0.0F)) extent = 0.0F;
      // An extent of 100.4 at scale 2 is 200.8 and gives 201 pixels; 0.2 at scale 2 is 0.4, rounds
      // to 0 and is refused.
      const float pixels = std::round(extent * setting.scale);
      if (std::isfinite(pixels) && pixels >= 1.0F && pixels <= static_cast<float>(kRasterNodeEdge)) {
        return static_cast<std::uint32_t>(pixels);
      }
      return std::unexpected(fmt::format(
          "node {} is {} units {} and its export setting scales by {}, which is {} pixels; each edge must be "
          "between 1 and {}",
          request.node.to_string(), base::display_f32(extent), word, base::display_f32(setting.scale),
          base::display_f32(pixels), kRasterNodeEdge));
    };
    auto wide = edge(bounds->max_x - bounds->min_x, "wide");
    if (!wide) return refuse(std::move(wide.error()));
    auto tall = edge(bounds->max_y - bounds->min_y, "tall");
    if (!tall) return refuse(std::move(tall.error()));
    width = *wide;
    height = *tall;
  }

  const std::string ending = fmt::format(".{}", extension_of(setting.format));
  const std::string& path = request.destination.path;
  // Must hold before the suffix is inserted, since the next step cuts exactly this ending off the
  // path.
  if (!path.ends_with(ending)) {
    return refuse(fmt::format("the destination {} does not end in {}, which is what this setting's format publishes",
                              path, ending));
  }
  std::string named = path.substr(0, path.size() - ending.size()) + setting.suffix + ending;
  auto locator = validated_export_target(request.destination.root, std::move(named));
  if (!locator) return refuse(locator.error().message());

  protocol::PngExport png;
  png.target = protocol::PngExportTarget{protocol::PngExportTarget::Node{request.scene, request.node}};
  png.width = width;
  png.height = height;
  png.background = request.background;
  png.overwrite = request.overwrite;
  png.destination = std::move(*locator);
  // From here a node export is an ordinary raster or PDF export. The checks for a running drag, a
  // busy worker or a missing store are made there and not repeated above.
  start_png_export(png, version, std::move(pending));
}

// --------------------------------------------------------------- driver

void Exports::continue_pending_export() {
  if (!work_.pending_export()) return;
  // Takes the export out of `work_`, so each path below must either hold it again or end it.
  // Losing it on a new path would leave the requester without an answer.
  PendingExport pending = std::move(*work_.take_pending_export());
  if (pending.request.claim->state() == ClaimState::Withdrawn) {
    work_.clear_export_images();
    end_export();
    return;
  }
  // Only `Preparing` has work to do here; the later phases wait for the worker's result and are
  // put back as they were.
  if (pending.phase != ExportPhase::Preparing) {
    work_.hold(std::move(pending));
    return;
  }
  // The request is not yet claimed in this phase, hence the false: `finish_pending_export` claims
  // it first and stays silent if the requester has withdrawn.
  const auto fail = [&](std::string text) {
    work_.clear_export_images();
    finish_pending_export(std::move(pending), protocol::Reply::refused(std::move(text)), false);
  };
  if (images_.assets()) {
    for (const domain::AssetId& id : pending.dependencies) {
      // One failed image ends the export straight away, even while others are still loading.
      const auto status = images_.assets()->status(id);
      if (const auto* failed = std::get_if<image_assets::ImageAssetStatus::Error>(&status.kind)) {
        return fail(fmt::format("image asset {} is unavailable: {}", id.to_string(), failed->error.message()));
      }
    }
  }
  // Every image is loaded again for the export, even one already shown.
  for (const domain::AssetId& id : pending.dependencies) {
    // Each pass asks again for the images that are not ready yet, so this function can be called
    // as often as needed.
    if (pending.ready.contains(id)) continue;
    work_.need_export_image(id);
    work_.request_image(id);
  }
  // Comparing sizes stands in for comparing the sets, so `ready` must only ever gain ids that are
  // in `dependencies`.
  if (pending.ready.size() < pending.dependencies.size()) {
    // Held before the drain, so that the pending export is back in `work_` while loaded images are
    // being handled.
    work_.hold(std::move(pending));
    images_.drain();
    return;
  }
  work_.clear_export_images();

  const protocol::PngExport& png = *pending.png;
  if (png.destination.format() == domain::ExportFormat::Pdf) {
    // The PDF branch renders its effect rasters on the GPU now and leaves the rest to the worker;
    // the branch below renders the whole export as one raster.
    auto job = render_pdf_effects(pending);
    if (!job) return fail(std::move(job.error()));
    if (auto submitted = submit_pdf_export(work_.export_worker().get(), std::move(*job)); !submitted) {
      return fail(std::move(submitted.error()));
    }
    return mark_submitted(std::move(pending));
  }
  Gpu* gpu = window_.gpu.get();
  if (gpu == nullptr) return fail("no GPU surface is available for export");
  CleanExportRequest render{background_of(png.background), png.width, png.height, clean_target(png.target)};
  auto readback = gpu->render_clean_export(*pending.document, render);
  if (!readback) return fail(fmt::format("the clean export failed: {}", readback.error().message()));
  // The image wait may have lasted several passes since the request was accepted, so the store and
  // the worker are checked again before the job is built.
  if (!store_) return fail("the PNG export store is unavailable");
  if (!work_.export_worker()) return fail("the export worker is unavailable");
  auto submitted = work_.submit(
      ExportJob{ExportJob::Raster{png.destination, std::move(*readback), store_, pending.request.claim,
                                  pending.operation, pending.context, png.overwrite}});
  if (!submitted) {
    std::string text(submitted.error().text);
    discard_export_job(std::move(submitted.error().job));
    return fail(std::move(text));
  }
  mark_submitted(std::move(pending));
}

// Everything needed to produce the artifact has gone into the job by now, so the image lists, the
// document and the settings are let go. The request, operation and context stay, because
// `finish_export` needs them to claim, commit and reply.
void Exports::mark_submitted(PendingExport pending) {
  pending.png.reset();
  pending.document.reset();
  pending.dependencies.clear();
  pending.ready.clear();
  pending.phase = ExportPhase::Submitted;
  work_.hold(std::move(pending));
}

// One raster per snapshot, rendered here and read back on the worker: the
// node drawn alone at twice the page's resolution, or for a backdrop the
// whole scene around it, widened by three blur radii on every side.
std::expected<ExportJob::Pdf, std::string> Exports::render_pdf_effects(const PendingExport& pending) {
  const protocol::PngExport& png = *pending.png;
  Gpu* gpu = window_.gpu.get();
  if (gpu == nullptr) return std::unexpected(std::string("no GPU surface is available for export"));
  const auto* target = std::get_if<protocol::PngExportTarget::Node>(&png.target.value);
  if (target == nullptr) return std::unexpected(std::string("PDF requires a node"));
  const application::pdf::PdfTarget page{target->scene, target->node};
  auto snapshots = pdf_effect_snapshots(*pending.document, page);
  if (!snapshots) return std::unexpected(std::move(snapshots.error()));

  std::vector<EffectReadback> effects;
  layout::Shaper measure;
  for (const PdfEffectSnapshot& snapshot : *snapshots) {
    const application::pdf::PdfTarget key{snapshot.scene, snapshot.node};
    auto bounds = application::pdf::effect_raster_bounds(*snapshot.document, key, measure);
    if (!bounds) return std::unexpected(bounds.error().message());
    // A raster too large to hold a blur's whole tail keeps to the page's
    // share of it, as one that fits the export's edge.
    if (static_cast<double>(std::max(bounds->width, bounds->height) * kEffectRasterScale) > kCleanExportEdge) {
      bounds = application::pdf::target_bounds(*snapshot.document, key, measure);
      if (!bounds) return std::unexpected(bounds.error().message());
    }
    auto backdrop = application::pdf::collect_backdrops(*snapshot.document, key);
    if (!backdrop) return std::unexpected(backdrop.error().message());
    float x = bounds->x;
    float y = bounds->y;
    float width = bounds->width;
    float height = bounds->height;
    // Three radii go on both sides, so a 100 by 50 area with radius 10 becomes 160 by 110 units
    // and is rendered at 320 by 220 pixels.
    if (backdrop->needed) {
      const float margin = 3.0F * backdrop->radius;
      x -= margin;
      y -= margin;
      width += 2.0F * margin;
      height += 2.0F * margin;
    }
    const double pixels_x = std::round(static_cast<double>(width * kEffectRasterScale));
    const double pixels_y = std::round(static_cast<double>(height * kEffectRasterScale));
    // Finiteness is tested first because min and max give no dependable answer for NaN. Past this
    // check both edges lie between 1 and 8192, which makes the integer casts below valid.
    if (!std::isfinite(pixels_x) || !std::isfinite(pixels_y) || std::min(pixels_x, pixels_y) < 1.0 ||
        std::max(pixels_x, pixels_y) > kCleanExportEdge) {
      return std::unexpected(std::string("PDF 2x effect raster exceeds the clean export dimension limit"));
    }
    CleanExportRequest render{std::nullopt, static_cast<std::uint32_t>(pixels_x),
                              static_cast<std::uint32_t>(pixels_y), ExportTarget{snapshot.scene, snapshot.node}};
    // The node alone, or for a backdrop the whole scene, over exactly the
    // area the raster is placed on.
    const std::optional<std::array<float, 4>> frame = std::array<float, 4>{x, y, x + width, y + height};
    // Clearing the node makes the renderer draw the scene; the frame still limits the picture to
    // the widened area.
    if (backdrop->needed) render.target.node.reset();
    auto readback = gpu->render_clean_export(*snapshot.document, render, frame);
    if (!readback) return std::unexpected(readback.error().message());
    // The position and size stored are the widened ones, in page units, so they describe exactly
    // the area that the pixels cover.
    effects.push_back(EffectReadback{key, x, y, width, height, std::move(*readback)});
  }
  if (!store_) return std::unexpected(std::string("PDF export store unavailable"));
  // The loader reads the workspace's images first, then the package's.
  std::shared_ptr<const application::assets::AssetSource> assets =
      images_.assets() ? images_.assets()->loader() : assets_;
  return ExportJob::Pdf{std::move(effects),   png.destination,   *pending.document, store_,
                        pending.request.claim, pending.operation, pending.context,   page,
                        std::move(assets),    png.overwrite};
}

// -------------------------------------------------------------- results

void Exports::finish_export(ExportOutcome outcome) {
  // Called once for each worker outcome, so a successful export passes through twice: first with
  // the staged artifact, which leads to a commit job, then with `Committed`, which leads to the
  // reply.
  ExportResult& result = outcome.result;
  std::optional<PendingExport> answered = work_.take_export(outcome);
  // No pending export belongs to this outcome, so nobody would commit what it staged and the
  // artifact is aborted.
  if (!answered) {
    abort_staged(staged_of(result));
    return;
  }
  PendingExport pending = std::move(*answered);

  // The warnings are kept on the pending export because the reply that carries them is built only
  // after the commit.
  if (auto* html = std::get_if<ExportResult::HtmlPrepared>(&result.kind)) {
    pending.png.reset();
    pending.document.reset();
    pending.diagnostics = std::move(html->warnings);
    pending.phase = ExportPhase::PreparedWithDiagnostics;
  }
  if (auto prepared = staged_of(result)) {
    // A staged artifact is accepted only from an export still waiting for one; in any other phase
    // it is aborted.
    if (pending.phase != ExportPhase::PreparedWithDiagnostics && pending.phase != ExportPhase::Submitted) {
      abort_staged(std::move(prepared));
      end_export();
      return;
    }
    // This move settles the race with a withdrawal. If it succeeds, the commit goes ahead and the
    // requester is owed an answer; if it fails, the artifact is aborted and nothing is sent.
    if (!pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) {
      abort_staged(std::move(prepared));
      end_export();
      return;
    }
    auto submitted =
        work_.submit(ExportJob{ExportJob::Commit{std::move(prepared), pending.operation, pending.context}});
    if (!submitted) {
      std::string text(submitted.error().text);
      discard_export_job(std::move(submitted.error().job));
      // The request was claimed a few lines up, hence the true. Claiming it a second time would
      // fail and the refusal would never be sent.
      return finish_pending_export(std::move(pending), protocol::Reply::refused(std::move(text)), true);
    }
    // The phase remembers which kind of export this is, so that the `Committed` handler can tell
    // an HTML reply from a raster or PDF one.
    pending.phase = pending.phase == ExportPhase::PreparedWithDiagnostics ? ExportPhase::CommittingWithDiagnostics
                                                                          : ExportPhase::Committing;
    work_.hold(std::move(pending));
    return;
  }
  std::visit(base::Overloaded{
                 [&](ExportResult::Committed& committed) {
                   const auto& artifact = committed.artifact;
                   // Built in full before `pending` is moved, since the HTML reply reads the
                   // diagnostics from it.
                   protocol::Reply reply;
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
                   // Read into a local first, because the arguments of one call are evaluated in
                   // no fixed order and `pending` is moved in the same call.
                   const bool claimed = committing(pending.phase);
                   finish_pending_export(std::move(pending), protocol::Reply::refused(std::move(failed.message)),
                                         claimed);
                 },
                 [&](ExportResult::Cancelled&) { end_export(); },
                 [&](auto&) {},
             },
             result.kind);
}

// `claimed` says whether the request has already gone from `Posted` to `Claimed`. If not, the move
// is tried here, and a failure means the requester withdrew: the export ends without a reply.
void Exports::finish_pending_export(PendingExport pending, protocol::Reply reply, bool claimed) {
  if (!claimed && !pending.request.claim->move(ClaimState::Posted, ClaimState::Claimed)) {
    end_export();
    return;
  }
  auto sent = pending.request.reply.send(
      protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), version_of(pending.context)}});
  // A client that has gone is no failure of the export, so the claim still becomes `Done` and the
  // clean-up runs as usual.
  if (!sent) spdlog::debug("an export client left before its reply");
  pending.request.claim->move(ClaimState::Claimed, ClaimState::Done);
  end_export();
}

// Shared ending for exports that were answered, cancelled or withdrawn. The surface is restored
// last, after the offscreen memory has been released.
void Exports::end_export() {
  // Nothing of it is drawn again: what the offscreen renderers kept from
  // its renders goes now, with the images it alone needed, and what the
  // allocator holds free once its jobs are done goes back then.
  if (Gpu* gpu = window_.gpu.get()) {
    const std::vector<domain::AssetId> unloaded = gpu->release_offscreen_memory();
    // Loaded again when a frame needs them.
    if (images_.assets()) {
      // The GPU reports which images it let go, and the image store is told of each one, so that
      // it does not go on treating them as loaded.
      for (const domain::AssetId& id : unloaded) images_.unload(id);
    }
  }
  work_.release_heap_when_done();
  restore_capture_surface();
}

// ------------------------------------------------------- deferred resize

bool Exports::gpu_stage_busy() const {
  // An export still waiting for images is not counted as busy, since nothing of it has been
  // rendered yet. From `Submitted` until the end of the commit it is.
  return work_.pending_capture().has_value() ||
         (work_.pending_export() &&
          (work_.pending_export()->phase == ExportPhase::Submitted || committing(work_.pending_export()->phase)));
}

void Exports::restore_capture_surface() {
  // Both values are taken and cleared together, so a resize put off several times is applied once
  // with the size stored last, and a second call does nothing.
  const std::optional<shell::PhysicalSize> size = std::exchange(pending_resize_, std::nullopt);
  const bool refresh = std::exchange(surface_refresh_pending_, false);
  if (!size && !refresh) return;
  if (Gpu* gpu = window_.gpu.get()) {
    const auto& configured = gpu->configuration();
    // A stored size equal to the configured one needs no resize, but the surface is still
    // reconfigured, just as for a plain refresh.
    if (size && (size->width != configured.width || size->height != configured.height)) {
      gpu->resize(size->width, size->height);
    } else {
      gpu->reconfigure();
    }
  }
  context_.redraw.request_redraw();
}

// ------------------------------------------------------ inspector answer

// The inspector's export is answered on its own channel; its status line
// keeps the fingerprint of the moment it was started.

void Exports::poll_export_worker() {
  // Never blocks: with no inspector export running, or no answer yet, it returns and leaves
  // everything for a later call.
  if (!inspector_export_) return;
  auto answer = inspector_export_->answer.try_recv();
  std::string status;
  if (answer) {
    // Each kind of outcome has a `reply` member, so one lambda serves them all. The pointer refers
    // into `answer`, which lives until the function ends.
    const protocol::Reply* reply = std::visit([](const auto& outcome) { return &outcome.reply; }, answer->value);
    if (const auto* exported = std::get_if<protocol::Reply::Exported>(&reply->value)) {
      status = fmt::format("Exported {}", exported->locator.path);
      window_.toast.show(false, status, true, context_.clock.now());
      context_.redraw.request_redraw();
    } else if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) {
      status = refused->message;
    } else {
      status = "export returned an unexpected reply";
    }
  } else if (answer.error() == base::RecvError::Empty) {
    return;
  } else {
    status = "export worker disconnected";
  }
  spdlog::info("inspector export answered status={}", status);
  // The fingerprint is read before the reset below destroys it; after the reset, later polls
  // return at once.
  export_status_ = ExportStatus{inspector_export_->fingerprint, std::move(status)};
  inspector_export_.reset();
}

}  // namespace florn::renderer::window
