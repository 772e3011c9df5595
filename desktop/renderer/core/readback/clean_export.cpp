/*
 * Draws a scene or one of its nodes into offscreen textures and copies the picture into a buffer
 * the CPU can read. The size functions work out what an export costs and refuse one that is too
 * large, naming a smaller size where one fits. `clean_export_pass` frames the content through
 * `prepare_export`, draws it multisampled, resolves it and submits the copy without waiting for
 * it. The caller gets a `PendingReadback`, whose `finish` waits for that copy and takes the bytes.
 * Size checks and passes share the same row padding rule, `readback_bytes_per_row`.
 */
#include "renderer/core/readback/clean_export.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>

#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/gpu/targets.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/passes/layers/layer_pass.hpp"

namespace florn::renderer {

// ------------------------------------------------------------------ errors

std::string CleanExportErrorCases::EmptySize::message() const {
  return fmt::format("clean export dimensions must both be non-zero, got {}x{}", width, height);
}
std::string CleanExportErrorCases::EdgeTooLong::message() const {
  return fmt::format("clean export {}x{} exceeds this adapter's {}-pixel texture edge", width, height, max_edge);
}
std::string CleanExportErrorCases::ReadbackTooLarge::message() const {
  return fmt::format("clean export readback needs {} bytes, exceeding this adapter's {}-byte buffer limit", bytes,
                     max_buffer);
}
std::string CleanExportErrorCases::AttachmentsTooLarge::message() const {
  std::string text = fmt::format(
      "clean export attachments need {} bytes, exceeding the {}-byte transient allocation limit", bytes, limit);
  // Zero in either side means no fitting size was found, and the message then ends after the
  // limit.
  if (fit_width != 0 && fit_height != 0) {
    text += fmt::format("; the largest export of this shape that fits is {}x{}", fit_width, fit_height);
  }
  return text;
}
std::string ReadbackErrorCases::WrongSubmission::message() const {
  return fmt::format("readback waited for submission {} but the device has submitted only {}", given,
                     last_submitted);
}
std::string ReadbackErrorCases::TimedOut::message() const { return "readback timed out waiting for the GPU"; }
std::string ReadbackErrorCases::MapFailed::message() const {
  return fmt::format("readback buffer mapping failed: {}", detail);
}
std::string ReadbackErrorCases::NotCompleted::message() const {
  return "readback buffer mapping did not complete after the GPU finished";
}

// ---------------------------------------------------------------- readback

std::optional<std::uint32_t> readback_bytes_per_row(std::uint32_t width) {
  // Rows are padded to a multiple of 256 bytes, as texture to buffer copies need. A width of 100
  // takes 400 bytes and is padded to 512; a width of 64 is exactly 256 and stays so. The sum is
  // done in 64 bits so that a huge width reaches the check below instead of wrapping.
  const std::uint64_t row = std::uint64_t{width} * 4;
  const std::uint64_t padded = width % 64 == 0 ? row : (row + 255) / 256 * 256;
  if (padded > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(padded);
}

std::expected<PendingReadback, gpu::GpuError> PendingReadback::begin(const gpu::Device& device,
                                                                     const gpu::Queue& queue,
                                                                     const gpu::Texture& texture, bool swap_red_blue) {
  const gpu::Extent3d size = texture.size();
  PendingReadback pending;
  pending.device_ = device;
  pending.width_ = size.width;
  pending.height_ = size.height;
  pending.bytes_per_row_ = readback_bytes_per_row(size.width).value_or(0);
  pending.swap_red_blue_ = swap_red_blue;
  // The buffer holds padded rows, so its size comes from the row pitch and not from the width: 100
  // x 50 takes 512 * 50 = 25600 bytes.
  FLORN_TRY(pending.buffer_, device.create_buffer({"screenshot readback",
                                                   std::uint64_t{pending.bytes_per_row_} * size.height,
                                                   gpu::BufferUsage::map_read | gpu::BufferUsage::copy_dst, false}));
  gpu::CommandEncoder encoder = device.create_command_encoder("screenshot copy");
  FLORN_TRY_VOID(encoder.copy_texture_to_buffer({texture, 0, {}, gpu::TextureAspect::all},
                                                {pending.buffer_, {0, pending.bytes_per_row_, size.height}},
                                                {size.width, size.height, 1}));
  // The submission's index is kept so that `finish` can wait for this copy alone, whatever is
  // submitted after it.
  pending.submission_ = queue.submit({encoder.finish()});
  return pending;
}

// Asks for the mapping first, then polls until the copy's submission is done or the time runs out.
// Each return below unmaps the buffer first, so neither a mapping nor a request for one outlives
// the call. It is called on an rvalue because a readback is finished once.
std::expected<ReadbackImage, ReadbackError> PendingReadback::finish(std::chrono::nanoseconds timeout) && {
  // The callback may run after this call returns (a later poll), so its
  // slot is shared with it.
  auto outcome = std::make_shared<std::optional<std::expected<void, gpu::GpuError>>>();
  buffer_.map_async(gpu::MapMode::read, 0, 0,
                    [outcome](std::expected<void, gpu::GpuError> mapped) { *outcome = std::move(mapped); });
  const auto polled = device_.poll(gpu::Maintain::wait_for(submission_, timeout));
  if (!polled) {
    if (const auto* wrong = polled.error().get_if<gpu::GpuErrorCases::WrongSubmissionIndex>()) {
      buffer_.unmap();
      return std::unexpected(ReadbackErrorCases::WrongSubmission{wrong->given, wrong->last_submitted});
    }
    if (polled.error().is<gpu::GpuErrorCases::PollTimeout>()) {
      buffer_.unmap();
      return std::unexpected(ReadbackErrorCases::TimedOut{});
    }
    // Other poll errors are reported but do not end the readback: the mapping may still have
    // succeeded, and the checks below decide.
    device_.report_error(polled.error());
  }
  // Another thread's poll (a frame on the main thread) may have completed
  // the mapping and not yet run its callback: the buffer's state decides.
  const bool mapped_now = buffer_.map_state() == gpu::MapState::mapped;
  if (!mapped_now && !outcome->has_value()) {
    buffer_.unmap();
    return std::unexpected(ReadbackErrorCases::NotCompleted{});
  }
  // The callback has run by now, so `outcome` holds a value; the second dereference reaches the
  // mapping's own result.
  if (!mapped_now && !**outcome) {
    const std::string detail = (*outcome)->error().message();
    buffer_.unmap();
    return std::unexpected(ReadbackErrorCases::MapFailed{detail});
  }
  const std::span<std::byte> mapped = buffer_.mapped_range();
  // The bytes are copied out before the unmap, after which the span points at nothing usable. Row
  // padding is copied too, so a reader must step by the row pitch rather than by width * 4. The
  // red and blue swap is only passed on as a flag; no byte is reordered here.
  ReadbackImage image{std::vector<std::uint8_t>(mapped.size()), width_, height_, bytes_per_row_, swap_red_blue_};
  std::memcpy(image.bytes.data(), mapped.data(), mapped.size());
  buffer_.unmap();
  return image;
}

// ------------------------------------------------------------- size checks

namespace {

constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();

// Compares against the room left above `a`, since adding first would wrap and make a huge total
// look small.
std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) { return b > kMaxBytes - a ? kMaxBytes : a + b; }

// `held` is counted against the limit when looking for a size to suggest. If even the smallest
// export does not fit, the suggestion is left unset.
CleanExportError attachments_refusal(std::uint64_t bytes, std::uint32_t width, std::uint32_t height,
                                     std::uint64_t held) {
  CleanExportErrorCases::AttachmentsTooLarge refusal{bytes};
  if (const auto fit = largest_fitting_export(width, height, held)) {
    std::tie(refusal.fit_width, refusal.fit_height) = *fit;
  }
  return refusal;
}

}  // namespace

// Adds the padded readback buffer to 36 bytes per pixel for the textures. 4096 x 4096 needs
// 67108864 + 603979776 = 671088640 bytes. A row too long for 32 bits, or a product too large for
// 64, gives the maximum value, which compares as over the limit instead of wrapping to a small
// number.
std::uint64_t clean_export_attachment_bytes(std::uint32_t width, std::uint32_t height) {
  const std::optional<std::uint32_t> row = readback_bytes_per_row(width);
  if (!row) return kMaxBytes;
  const std::uint64_t readback = std::uint64_t{*row} * height;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  const std::uint64_t targets = pixels > kMaxBytes / 36 ? kMaxBytes : pixels * 36;
  return saturating_sum(readback, targets);
}

// Binary search over the long edge, with the short edge following in proportion. The requested
// size itself is the upper end, so a request that already fits comes back unchanged and nothing is
// ever enlarged.
std::optional<std::pair<std::uint32_t, std::uint32_t>> largest_fitting_export(std::uint32_t width,
                                                                             std::uint32_t height,
                                                                             std::uint64_t held) {
  if (width == 0 || height == 0) return std::nullopt;
  const bool wide = width >= height;
  const std::uint64_t long_edge = wide ? width : height;
  const std::uint64_t short_edge = wide ? height : width;
  const auto size_at = [&](std::uint64_t edge) {
    // The short edge rounds down but never below one: for 4000 x 1000, a long edge of 10 gives 10
    // x 2, and a long edge of 3 gives 3 x 1. Both factors come from 32-bit values, so the product
    // fits in 64 bits.
    const auto other = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, short_edge * edge / long_edge));
    const auto along = static_cast<std::uint32_t>(edge);
    return wide ? std::pair{along, other} : std::pair{other, along};
  };
  const auto fits = [&](std::uint64_t edge) {
    const auto [w, h] = size_at(edge);
    return saturating_sum(clean_export_attachment_bytes(w, h), held) <= kTransientAllocationLimit;
  };
  // This also sets up the search: `low` is an edge known to fit from the start, and stays one.
  if (!fits(1)) return std::nullopt;
  // The bytes grow with the long edge: the largest edge that fits.
  std::uint64_t low = 1;
  std::uint64_t high = long_edge;
  while (low < high) {
    // Rounds up on purpose. With `low` 1 and `high` 2 the middle is 2, so either branch narrows
    // the range; rounding down would give 1 and loop forever whenever it fits.
    const std::uint64_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return size_at(low);
}

// Checks run from the plainest refusal to the broadest: empty size, texture edge, readback buffer,
// the export's own memory, then that memory together with `held`. The first that fails decides the
// error the caller sees.
std::expected<void, CleanExportError> check_clean_export_size(std::uint32_t width, std::uint32_t height,
                                                             const gpu::Limits& limits, std::uint64_t held) {
  if (width == 0 || height == 0) return std::unexpected(CleanExportErrorCases::EmptySize{width, height});
  if (width > limits.max_texture_dimension_2d || height > limits.max_texture_dimension_2d) {
    return std::unexpected(CleanExportErrorCases::EdgeTooLong{width, height, limits.max_texture_dimension_2d});
  }
  const std::optional<std::uint32_t> row = readback_bytes_per_row(width);
  if (!row) return std::unexpected(attachments_refusal(kMaxBytes, width, height, 0));
  const std::uint64_t readback = std::uint64_t{*row} * height;
  if (readback > limits.max_buffer_size) {
    return std::unexpected(CleanExportErrorCases::ReadbackTooLarge{readback, limits.max_buffer_size});
  }
  const std::uint64_t attachments = clean_export_attachment_bytes(width, height);
  if (attachments > kTransientAllocationLimit) {
    // The export is too large even by itself, so the suggested size ignores `held`. Only the
    // refusal below, where the export alone would fit, suggests a size that leaves room for it.
    return std::unexpected(attachments_refusal(attachments, width, height, 0));
  }
  const std::uint64_t total = saturating_sum(attachments, held);
  if (total > kTransientAllocationLimit) return std::unexpected(attachments_refusal(total, width, height, held));
  return {};
}

// ------------------------------------------------------------------ export

std::expected<PreparedExport, prototype::PrototypeError> prepare_export(const domain::Document& document,
                                                                       const ExportTarget& target, std::uint32_t width,
                                                                       std::uint32_t height) {
  const auto& scenes = document.scenes();
  const auto found = std::ranges::find_if(scenes, [&](const domain::Scene& s) { return s.id() == target.scene; });
  if (found == scenes.end()) return std::unexpected(prototype::PrototypeErrorCases::SceneMissing{target.scene});
  const domain::MaybeOwnedScene drawn = document.drawn(*found, domain::Overrides{});
  const domain::NodeId node = target.node.value_or(drawn->root());
  // Looked up in the scene as drawn, which is also what the list and the bounds are taken from.
  if (!drawn->nodes().contains_key(node)) {
    return std::unexpected(prototype::PrototypeErrorCases::ExportNodeMissing{target.scene, node});
  }
  PreparedExport prepared{scene_draw::draw_list_for(*drawn, node), {}};
  // A node is framed by its own visual bounds (its box with its strokes and
  // effects), as its size was computed from them and as its PDF page is:
  // what its children draw past that box lies outside the picture, clipped
  // by a frame that clips or cut at the picture's edge. A node without a box
  // of its own (a group) and a whole scene are framed by their content.
  std::optional<scene_draw::Rect> bounds;
  if (target.node) bounds = scene_draw::world_bounds(*drawn, node);
  if (!bounds) bounds = scene_draw::subtree_world_bounds(*drawn, node);
  const prototype::ScreenFit fit =
      prototype::fit_screen(bounds, static_cast<float>(width), static_cast<float>(height), false);
  // The viewport is kept at one or more on each side, so a zero size cannot give the camera an
  // empty one.
  prepared.camera = {fit.centre, {static_cast<float>(std::max(width, 1U)), static_cast<float>(std::max(height, 1U))},
                     fit.scale};
  return prepared;
}

namespace clean_export_detail {

// Returns the texture with its view because the passes attach the view while the readback copies
// from the texture.
std::expected<std::pair<gpu::Texture, gpu::TextureView>, gpu::GpuError> export_target(
    const gpu::Device& device, const char* label, std::uint32_t width, std::uint32_t height, std::uint32_t samples,
    gpu::TextureFormat format, gpu::TextureUsages usage) {
  FLORN_TRY(gpu::Texture texture, device.create_texture({label, {width, height, 1}, 1, samples, format, usage, {}}));
  FLORN_TRY(gpu::TextureView view, texture.create_view());
  return std::pair{std::move(texture), std::move(view)};
}

}  // namespace clean_export_detail

std::expected<PendingReadback, CleanExportError> clean_export_pass(
    const gpu::Device& device, const gpu::Queue& queue, const PassRenderers& renderers,
    const domain::Document& document, const CleanExportRequest& request,
    const std::optional<std::array<float, 4>>& frame) {
  const std::uint32_t width = request.width;
  const std::uint32_t height = request.height;
  // Runs even when `frame` is given: it refuses a missing scene or node, and its list is still the
  // one used for a node target. Only the camera is then replaced.
  auto prepared = prepare_export(document, request.target, width, height);
  if (!prepared) return std::unexpected(CleanExportErrorCases::Prototype{prepared.error()});
  if (frame) {
    const auto& [min_x, min_y, max_x, max_y] = *frame;
    camera::Camera2d camera{{(min_x + max_x) / 2, (min_y + max_y) / 2},
                            {static_cast<float>(std::max(width, 1U)), static_cast<float>(std::max(height, 1U))},
                            1.0F};
    const float extent_x = max_x - min_x;
    const float extent_y = max_y - min_y;
    // The zoom shows the whole rect, so the tighter axis decides: a 200 x 100 rect in a 400 x 400
    // export gives min(2, 4) = 2, centred with space above and below. A rect with almost no extent
    // on either axis keeps zoom 1, which avoids dividing by zero.
    if (extent_x > 1.1920929e-7F && extent_y > 1.1920929e-7F) {
      const float zoom = std::min(camera.viewport.x / extent_x, camera.viewport.y / extent_y);
      if (std::isfinite(zoom) && zoom > 0.0F) camera.zoom = zoom;
    }
    const auto& scenes = document.scenes();
    const auto found =
        std::ranges::find_if(scenes, [&](const domain::Scene& s) { return s.id() == request.target.scene; });
    if (found == scenes.end()) {
      return std::unexpected(
          CleanExportErrorCases::Prototype{prototype::PrototypeErrorCases::SceneMissing{request.target.scene}});
    }
    // A node target keeps its own list and is framed by the rect; a scene
    // target draws everything the rect shows.
    if (!request.target.node) {
      const domain::MaybeOwnedScene drawn = document.drawn(*found, domain::Overrides{});
      prepared->list = scene_draw::collect(*drawn, camera);
    }
    prepared->camera = camera;
  }
  using gpu::TextureFormat;
  namespace TextureUsage = gpu::TextureUsage;
  // All three targets are attempted before any is checked, so each failure gets reported. The
  // colour format is the plain `rgba8unorm` since the bytes in it are already sRGB-encoded and
  // must not be encoded again.
  auto msaa = clean_export_detail::export_target(device, "clean export MSAA RGBA sRGB", width, height, kSampleCount,
                                                 TextureFormat::rgba8unorm, TextureUsage::render_attachment);
  auto stencil = clean_export_detail::export_target(device, "clean export clip stencil", width, height, kSampleCount,
                                                    TextureFormat::stencil8, TextureUsage::render_attachment);
  auto resolved = clean_export_detail::export_target(device, "clean export resolved RGBA sRGB", width, height, 1,
                                                     TextureFormat::rgba8unorm,
                                                     TextureUsage::render_attachment | TextureUsage::copy_src);
  for (const auto* made : {&msaa, &stencil, &resolved}) {
    if (!*made) device.report_error(made->error());
  }
  if (!msaa || !stencil || !resolved) {
    return std::unexpected(CleanExportErrorCases::AttachmentsTooLarge{
        readback_bytes_per_row(width).value_or(0) * std::uint64_t{height} + std::uint64_t{width} * height * 36});
  }

  // `finish_list` changes the list it is given, so it gets a clone.
  scene_draw::DrawList list = scene_draw::clone_display_list(prepared->list);
  scene_draw::finish_list(document, list);
  SceneTextureCache* cache = renderers.textures;
  if (cache != nullptr) cache->tick();
  // The counters outlive this call, so an export discards whatever they held and counts from zero.
  frame_counters() = {};
  if (renderers.images != nullptr) renderers.images->advance_use_counter();
  Staging staging;
  PassSet passes(device, queue, staging, renderers);
  // The encoder is put in place before anything is recorded; replacing it later would drop the
  // commands already in it.
  passes.encoder() = device.create_command_encoder("clean export frame");
  prepare_offscreen_list(document, list, prepared->camera, passes);
  // The used keys are read once the offscreen work is prepared, and the cache's frame is closed
  // only after the commands are submitted.
  if (cache != nullptr) cache->retain(passes.used_keys());

  // A transparent export starts from zeros without a pass of its own: the
  // first pass that loads the new target has it zeroed by one clear of the
  // whole image before it. A clear pass had the rasteriser's threads each
  // touch their tiles of the fresh target first, all faulting its pages in
  // at once, which cost more than the drawing on a software device.
  if (request.background) {
    const auto& [r, g, b] = *request.background;
    // Red goes in the lowest byte: 0x33, 0x66, 0x99 packs to 0x996633.
    clear_target(passes.encoder(), msaa->second, r | (g << 8) | (b << 16));
  }
  // With nothing to draw, the resolve below still runs and the export is the bare background, or
  // zeros without one.
  if (!list.ops.empty()) passes.draw_display_list(msaa->second, stencil->second, list, std::nullopt, std::nullopt);
  gpu::RenderPassDescriptor resolve;
  resolve.label = "resolve";
  // Loading keeps what was drawn, and ending the pass averages the samples into the single-sampled
  // texture. The samples are not read again, so they are discarded.
  resolve.color_attachments.push_back({msaa->second, resolved->second, gpu::LoadOp::load, gpu::StoreOp::discard});
  passes.encoder().begin_render_pass(resolve).end();
  submit_with_staging(queue, staging, std::move(passes.encoder()));
  if (cache != nullptr) cache->finish_frame();

  // The copy is a later submission on the same queue, so it reads the resolved picture. No swap is
  // asked for because the target already stores red first.
  auto pending = PendingReadback::begin(device, queue, resolved->first, false);
  if (!pending) {
    device.report_error(pending.error());
    return std::unexpected(CleanExportErrorCases::AttachmentsTooLarge{0});
  }
  return std::move(*pending);
}

}  // namespace florn::renderer
