// The capture road: "screenshot" (the whole window drawn into a texture of
// the surface's size) and "screenshotframe" (one scene or node rendered
// clean, its long edge at the requested width). The main thread checks,
// renders and starts the readback; the capture worker waits for the
// pixels, claims the request and writes the BMP; `handle_capture` answers.
//
// A capture shares the export's rules: one of either at a time, the surface
// resize put off while it holds the GPU (`gpu_stage_busy`), and the request
// left Posted until the worker claims it, so a client that withdraws
// meanwhile gets nothing and leaves nothing behind.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/exports/exports.hpp"
#include "editor/images/image_store.hpp"
#include "editor/exports/export_dependencies.hpp"
#include "editor/context/window_error.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/workers/workers.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::window {
namespace {

// Both limits are allowed: 16 and 1024 pass, 15 and 1025 are refused. The refusal text in
// `framed_capture` spells the numbers out, so change them together.
constexpr std::uint32_t kFramedWidthMin = 16;
constexpr std::uint32_t kFramedWidthMax = 1024;

// Blue and red swap places when the surface stores them that way round.
bool swaps_red_blue(gpu::TextureFormat format) {
  return format == gpu::TextureFormat::bgra8unorm || format == gpu::TextureFormat::bgra8unorm_srgb;
}

// The world bounds a framed capture fits: the node's own, or for a scene
// everything its visible root draws.
std::optional<scene_draw::Rect> framed_bounds(const domain::Scene& drawn, const std::optional<domain::NodeId>& node) {
  // A missing or hidden root gives no bounds, and `bounds` also stays empty when the subtree adds
  // nothing to it. `framed_capture` turns either case into a refusal.
  const auto layout = layout::of(drawn);
  if (node) return scene_draw::world_bounds(drawn, *layout, *node);
  const auto frame = scene_draw::node_frame(drawn, *layout, drawn.root());
  if (!frame || !frame->visible) return std::nullopt;
  std::optional<scene_draw::Rect> bounds;
  scene_draw::subtree_bounds(drawn, *layout, drawn.root(), frame->affine, bounds, false, true);
  return bounds;
}

// One side of the picture: the long edge gets `max_width` exactly, the
// other keeps the aspect, never below 1.
std::uint32_t framed_capture_side(float side, float long_edge, std::uint32_t max_width) {
  // For a 400 by 100 target at width 16, the sides are 16 * (400 / 400) = 16 and 16 * (100 / 400)
  // = 4. At 1000 by 10 the short side is 0.16, which rounds to 0 and is raised to 1. The negated
  // comparison sends NaN to 1 as well.
  const double pixels = std::round(static_cast<double>(max_width) * (static_cast<double>(side) / long_edge));
  if (!(pixels > 1.0)) return 1;
  // Converting a double beyond the integer's range is undefined, so the cast is kept behind this
  // limit. A side no longer than the long edge never gets here, as its result is at most
  // `max_width`.
  if (pixels > 4294967040.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(pixels);
}

}  // namespace

// Runs the cheap refusals first, then draws, then submits the readback to the worker and holds the
// request until `handle_capture` answers it. The order of the checks decides which text a client
// sees when several apply.
void Exports::start_capture(const std::optional<protocol::ReadRequest::ScreenshotFrame>& frame, bool mutate,
                                 PendingRequest request) {
  // Moves the request away, so every use must return at once.
  const auto refuse = [&](std::string text) {
    control_.send_reply(std::move(request), protocol::Reply::refused(std::move(text)));
  };
  if (window_.gizmo_drag) return refuse(std::string(kGizmoDragInProgress));
  // A capture only reads; a request marked as changing the document is refused, though a running
  // drag is reported ahead of it.
  if (mutate) return refuse(std::string(kInvalidEnvelope));
  // A pending export gives the same "another capture is in progress" text as a pending capture.
  if (work_.pending_capture() || work_.pending_export()) return refuse(std::string(CaptureTraits::queue_full));
  if (!window_.gpu.get()) return refuse("no surface to capture");
  if (!work_.capture_worker()) return refuse(std::string(CaptureTraits::unavailable));
  if (request.claim->state() == ClaimState::Withdrawn) return;
  // This id is recorded as used only once the submit has succeeded, so a capture refused while
  // drawing does not spend it.
  const std::optional<std::uint64_t> next = work_.capture_ids().next();
  if (!next) return refuse("the capture operation id exhausted");
  const std::uint64_t capture = *next;

  // The framed report is the starting value; `editor_capture` overwrites it with what the drawn
  // frame reports, while the framed path leaves it as it is.
  protocol::CaptureReport report = protocol::CaptureReport::framed();
  auto readback = frame ? framed_capture(*frame) : editor_capture(report);
  if (!readback) return refuse(std::move(readback.error()));
  // Withdrawn while we drew: the readback goes, nothing is answered.
  if (request.claim->state() == ClaimState::Withdrawn) return;

  const OperationContext context = context_.session.operation_context();
  // The claim is shared with the job so that the worker can claim the request, but the request
  // itself stays here: a failed submit still needs it to send the refusal.
  auto submitted = work_.submit(CaptureJob{capture, context, capture, request.claim, std::move(*readback),
                                           static_cast<std::uint32_t>(::getpid())});
  if (!submitted) return refuse(std::string(submitted.error().text));
  work_.use_capture_id(capture);
  // Held only after a successful submit, so a refusal leaves nothing pending. The outcome returns
  // through the event loop to this same thread and cannot be handled before this line has run.
  work_.hold(PendingCapture{capture, context, std::move(request), std::move(report)});
  // A named client sees what it captures highlighted while the answer is
  // on its way.
  const protocol::Request asked = frame ? protocol::Request{protocol::ReadRequest{*frame}}
                                        : protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Screenshot{}}};
  // Queued after the drawing, so the highlight is not part of the picture just captured.
  if (auto targets = reads_.control_targets(asked, control_.client_name())) window_.frame.queue_target_highlight(std::move(*targets));
}

// Draws one window frame into a texture of its own and starts copying it back. The texture takes
// the surface's format, hence the possible red and blue swap, and needs `copy_src` for the
// readback.
std::expected<PendingReadback, std::string> Exports::editor_capture(protocol::CaptureReport& report) {
  Gpu& gpu = *window_.gpu.get();
  const gpu::SurfaceConfiguration& surface = gpu.configuration();
  // A surface can have no area, and a texture cannot be made with a zero side.
  if (surface.width == 0 || surface.height == 0) return std::unexpected(std::string("no surface to capture"));
  auto texture = gpu.device().create_texture({"screenshot",
                                                {surface.width, surface.height, 1},
                                                1,
                                                1,
                                                surface.format,
                                                gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src,
                                                {}});
  if (!texture) return std::unexpected(fmt::format("the frame failed: {}", texture.error().message()));
  std::optional<gpu::Texture> target{std::move(*texture)};
  FrameCapture::FrameResult drawn;
  window_.frame.render_timed(drawn, target);
  if (!drawn) {
    return std::unexpected(
        fmt::format("the frame failed: {}", WindowError(WindowError::Gpu{drawn.error()}).message()));
  }
  report = std::move(*drawn);
  auto readback = PendingReadback::begin(gpu.device(), gpu.queue(), *target, swaps_red_blue(surface.format));
  if (!readback) return std::unexpected(fmt::format("the frame failed: {}", readback.error().message()));
  return std::move(*readback);
}

std::expected<PendingReadback, std::string> Exports::framed_capture(
    const protocol::ReadRequest::ScreenshotFrame& frame) {
  if (frame.width < kFramedWidthMin || frame.width > kFramedWidthMax) {
    return std::unexpected(std::string("framed screenshot maxWidth must be 16..=1024"));
  }
  const ExportTarget target{frame.scene, frame.node};
  // Run only for its checks: the prepared value is dropped, and its error, such as a node that is
  // not in the scene, becomes the refusal before any bounds are measured.
  if (auto prepared = prototype::PrototypeScreenRender::prepare_export(
          context_.session.document(), prototype::ExportTarget{frame.scene, frame.node}, 1.0F, 1.0F);
      !prepared) {
    return std::unexpected(prepared.error().message());
  }
  const domain::Scene* scene = context_.session.document().scene(frame.scene);
  if (scene == nullptr) {
    return std::unexpected(prototype::PrototypeError{prototype::PrototypeError::SceneMissing{frame.scene}}.message());
  }
  const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
  const std::optional<scene_draw::Rect> bounds = framed_bounds(*drawn, frame.node);
  if (!bounds) return std::unexpected(std::string("framed screenshot target has no visual bounds"));
  const float width = std::max(bounds->max_x - bounds->min_x, 0.0F);
  const float height = std::max(bounds->max_y - bounds->min_y, 0.0F);
  // Both sides must be positive, so a target of zero height is refused even if it is wide. This
  // also keeps the division by `long_edge` in `framed_capture_side` away from zero.
  if (!std::isfinite(width) || !std::isfinite(height) || !(std::min(width, height) > 0.0F)) {
    return std::unexpected(std::string("framed screenshot target has no finite positive extent"));
  }
  const float long_edge = std::max(width, height);
  // The requested width goes to whichever side is longer. At 512, a 200 by 100 target gives 512 by
  // 256 and a 100 by 200 target gives 256 by 512.
  const std::uint32_t pixels_x = framed_capture_side(width, long_edge, frame.width);
  const std::uint32_t pixels_y = framed_capture_side(height, long_edge, frame.width);

  const protocol::PngExportTarget drawn_target =
      frame.node ? protocol::PngExportTarget{protocol::PngExportTarget::Node{frame.scene, *frame.node}}
                 : protocol::PngExportTarget{protocol::PngExportTarget::Scene{frame.scene}};
  auto dependencies = clean_export_dependencies(context_.session.document(), drawn_target);
  if (!dependencies) return std::unexpected(std::move(dependencies.error()));
  // Comes before the render, because this path does not wait for images: it refuses and leaves the
  // retry to the client.
  if (auto loading = framed_images_loading(*dependencies); !loading) return std::unexpected(std::move(loading.error()));

  auto readback = window_.gpu.get()->render_clean_export(context_.session.document(), CleanExportRequest{std::nullopt, pixels_x, pixels_y, target});
  if (!readback) return std::unexpected(readback.error().message());
  return std::move(*readback);
}

// Images the GPU lacks are queued (once) and their loads started; the
// caller is asked to retry while any is on its way.
std::expected<void, std::string> Exports::framed_images_loading(const std::set<domain::AssetId>& images) {
  const auto& resident = window_.gpu.get()->offscreen_renderers().images->textures();
  std::vector<std::string> loading;
  for (const domain::AssetId& id : images) {
    if (resident.contains(id)) continue;
    // Asked only for an image the GPU lacks, so a target whose images are all resident is captured
    // even without an image store.
    if (!images_.assets()) return std::unexpected(std::string("framed screenshot image workspace is unavailable"));
    const image_assets::ImageAssetStatus status = images_.assets()->status(id);
    // One failed image refuses the whole capture with its own error, as a retry message would keep
    // the client waiting for it.
    if (const auto* failed = std::get_if<image_assets::ImageAssetStatus::Error>(&status.kind)) {
      return std::unexpected(fmt::format("framed screenshot image {} is unavailable: {}", id.to_string(),
                                         failed->error.message()));
    }
    // An image already loading is not requested again, but it is still named in the reply.
    if (!std::holds_alternative<image_assets::ImageAssetStatus::Loading>(status.kind)) work_.request_image(id);
    loading.push_back(id.to_string());
  }
  if (loading.empty()) return {};
  // Starts the queued loads before the refusal goes out, so that a later retry can find them
  // resident.
  images_.drain();
  return std::unexpected(
      fmt::format("framed screenshot images are loading; retry the look: {}", fmt::join(loading, ", ")));
}


// Ends the capture that `start_capture` held: takes the pending record, answers if the worker
// claimed the request, and restores the surface on each path that took one.
void Exports::handle_capture(CaptureOutcome outcome) {
  std::optional<PendingCapture> answered = work_.take_capture(outcome);
  if (!answered) return;
  PendingCapture pending = std::move(*answered);
  const bool claimed = pending.request.claim && pending.request.claim->state() == ClaimState::Claimed;
  // Without a claim, or when cancelled, no reply is sent, but the capture has still ended and the
  // surface must be released.
  if (!claimed || std::holds_alternative<CaptureResult::Cancelled>(outcome.result.kind)) {
    restore_capture_surface();
    return;
  }
  protocol::Reply reply{protocol::Reply::Ok{}};
  if (auto* failed = std::get_if<CaptureResult::Failed>(&outcome.result.kind)) {
    reply = protocol::Reply::refused(std::move(failed->message));
  } else if (auto* written = std::get_if<CaptureResult::Written>(&outcome.result.kind)) {
    work_.note_capture_written(written->number);
    protocol::Reply::Shot shot;
    shot.path = written->path.string();
    shot.width = written->width;
    shot.height = written->height;
    shot.capture = std::move(pending.report);
    reply = protocol::Reply{std::move(shot)};
  }
  // The version sent is the project's at the time of the answer, which may be later than the one
  // drawn.
  auto sent = pending.request.reply.send(
      protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), context_.session.project_version()}});
  if (!sent) spdlog::debug("a control client left before its capture reply");
  // The claim is finished whether or not the reply reached the client; a failed send is only
  // logged.
  pending.request.claim->move(ClaimState::Claimed, ClaimState::Done);
  restore_capture_surface();
}

}  // namespace florn::renderer::window
