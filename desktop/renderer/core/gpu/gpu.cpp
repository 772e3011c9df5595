/*
 * Builds the device, the renderers and the window's targets, and keeps them fit for use as size,
 * images and styles change. `create` settles on a device that can present to the window and hands
 * it to `assemble`, which also works without a surface. A frame then takes its target from
 * `acquire_frame_target`, submits its work and ends in `present_frame`. The canvas and offscreen
 * sets are given and lose images together. Changes that outdate the kept canvas go through
 * `invalidate_retained_canvas`, so that the next frame draws it anew.
 */
#include "renderer/core/gpu/gpu.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <spdlog/spdlog.h>

#include "base/error/error.hpp"
#include "gpu/pipeline_cache.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "shell/shell.hpp"

namespace florn::renderer {

namespace {

// The pixel grid's fixed line style.
constexpr float kPixelGridOpacity = 0.2765f;
constexpr std::array<std::uint8_t, 3> kPixelGridColour{64, 64, 64};

// Decides whether a new style drops the kept canvas; a field left out of this comparison could
// change without the canvas being redrawn.
bool same_style(const GridStyle& a, const GridStyle& b) {
  return a.size == b.size && a.dot == b.dot && a.background == b.background && a.dot_colour == b.dot_colour;
}

}  // namespace

// ---------------------------------------------------------------- renderers

std::expected<RendererSet, gpu::GpuError> RendererSet::create(const gpu::Device& device, gpu::TextureFormat format,
                                                              std::uint64_t image_budget) {
  // The scene texture cache has to exist before the instance and blur renderers, which are built
  // on its texture layout. A failure on the way gives up the whole set, so a set that is returned
  // has all its renderers.
  RendererSet set;
  FLORN_TRY(set.quads, QuadRenderer::create(device, format, kSampleCount));
  FLORN_TRY(set.clips, ClipRenderer::create(device, format, kSampleCount));
  FLORN_TRY(set.paths, PathRenderer::create(device, format, kSampleCount));
  FLORN_TRY(set.images, ImageRenderer::create(device, format, kSampleCount, image_budget));
  FLORN_TRY(set.textures, SceneTextureCache::create(device, format, kSampleCount));
  FLORN_TRY(set.instances, InstanceRenderer::create(device, format, kSampleCount, set.textures->texture_layout()));
  FLORN_TRY(set.blur, BlurRenderer::create(device, format, set.textures->texture_layout()));
  FLORN_TRY(set.texts, text::TextRenderer::create(device, format, kSampleCount));
  return set;
}

PassRenderers RendererSet::pass_renderers() {
  // The pointers lead to renderers this set still owns, so the set must outlive their use. A
  // renderer that was not made becomes null.
  const auto at = [](auto& renderer) { return renderer ? &*renderer : nullptr; };
  PassRenderers renderers{at(quads), at(clips), at(paths), at(images), at(instances), at(textures), at(texts)};
  renderers.blur = at(blur);
  return renderers;
}

// ------------------------------------------------------------ clean export

std::expected<PendingReadback, CleanExportError> Gpu::render_clean_export(
    const domain::Document& document, const CleanExportRequest& request,
    const std::optional<std::array<float, 4>>& frame) {
  // A function rather than a value, because it is measured again after the textures are released.
  // The sum stops at the largest value instead of wrapping: if 255 were the limit, 250 of textures
  // and 10 of images would give 255, not 4, and so could not pass for a small amount.
  const auto held_now = [&] {
    const std::uint64_t textures = offscreen_.textures ? offscreen_.textures->working_set_bytes() : 0;
    const std::uint64_t images = offscreen_.images ? offscreen_.images->budget().resident_bytes() : 0;
    return images > std::numeric_limits<std::uint64_t>::max() - textures ? std::numeric_limits<std::uint64_t>::max()
                                                                         : textures + images;
  };
  auto checked = check_clean_export_size(request.width, request.height, device_.limits(), held_now());
  // The scene textures earlier exports left in the offscreen set are drawn
  // again as this one needs them: they give way to an export they would
  // push past the limit, so that the same request gets the same answer
  // whatever was exported before it.
  if (!checked && checked.error().is<CleanExportErrorCases::AttachmentsTooLarge>() && offscreen_.textures &&
      offscreen_.textures->working_set_bytes() != 0) {
    offscreen_.textures->retain({});
    // Checked just once more. If the images alone, which stay, already push the export past the
    // limit, the error stands; errors of another kind never release anything.
    checked = check_clean_export_size(request.width, request.height, device_.limits(), held_now());
  }
  if (!checked) return std::unexpected(checked.error());
  return clean_export_pass(device_, queue_, offscreen_.pass_renderers(), document, request, frame);
}

// Lets go of scene textures, cached text and every image `needed_assets` does not list, and
// returns the ids of those images in sorted order. Without offscreen images the answer is empty.
std::vector<domain::AssetId> Gpu::release_offscreen_memory() {
  if (offscreen_.textures) offscreen_.textures->retain({});
  if (offscreen_.texts) offscreen_.texts->release_cache();
  std::vector<domain::AssetId> gone;
  if (!offscreen_.images) return gone;
  const std::set<domain::AssetId>& needed = needed_assets();
  // The ids are gathered first and removed in a second loop, since removing them here would change
  // the container being walked.
  for (const auto& [id, texture] : offscreen_.images->textures()) {
    if (!needed.contains(id)) gone.push_back(id);
  }
  std::ranges::sort(gone);
  // Both sets always hold the same images.
  for (const domain::AssetId& id : gone) {
    offscreen_.images->remove(id);
    if (canvas_.images) canvas_.images->remove(id);
    image_uploads_.raise(id);
  }
  tiles_.invalidate_assets({gone.begin(), gone.end()});
  return gone;
}

// ------------------------------------------------------------------ creation

namespace {

// The surface configuration of `window`: an sRGB format when the surface
// offers one, configured as its plain twin when the surface offers that too
// (the canvas holds encoded bytes, which such a surface shows as they are),
// the first alpha mode, the window's size.
gpu::SurfaceConfiguration window_configuration(const shell::Window& window, const gpu::Surface& surface,
                                               const gpu::Adapter& adapter) {
  const gpu::SurfaceCapabilities capabilities = surface.capabilities(adapter);
  gpu::SurfaceConfiguration configuration;
  // A surface offering an sRGB format and its plain twin ends with the plain one; with the sRGB
  // format alone it keeps that. Without any sRGB format the first one offered is taken, and an
  // empty list falls back to `bgra8unorm_srgb`.
  const auto srgb = std::ranges::find_if(capabilities.formats, gpu::is_srgb);
  configuration.format = srgb != capabilities.formats.end() ? *srgb
                         : capabilities.formats.empty()     ? gpu::TextureFormat::bgra8unorm_srgb
                                                            : capabilities.formats.front();
  if (std::ranges::find(capabilities.formats, gpu::without_srgb(configuration.format)) != capabilities.formats.end()) {
    configuration.format = gpu::without_srgb(configuration.format);
  }
  configuration.alpha_mode =
      capabilities.alpha_modes.empty() ? gpu::CompositeAlphaMode::auto_mode : capabilities.alpha_modes.front();
  const shell::PhysicalSize size = window.inner_size();
  // A window that reports a size of 0 is configured as 1 by 1, so that no side of the surface or
  // its targets is ever 0.
  configuration.width = std::max<std::uint32_t>(size.width, 1);
  configuration.height = std::max<std::uint32_t>(size.height, 1);
  configuration.present_mode = gpu::PresentMode::auto_vsync;
  configuration.desired_maximum_frame_latency = 2;
  return configuration;
}

void log_adapter(const gpu::Adapter& adapter) {
  const gpu::AdapterInfo& info = adapter.info();
  spdlog::info("gpu adapter selected adapter={:?} backend={} device_type={}", info.name, info.backend,
               gpu::device_type_name(info.device_type));
}

}  // namespace

gpu::Features Gpu::wanted_features(const gpu::Adapter& adapter) {
  // Frame timing needs both timestamp features; ask for them only together.
  gpu::Features wanted;
  const gpu::Features offered = adapter.features();
  // Both flags end up equal: an adapter offering only `timestamp_query` is asked for neither.
  // Nothing is requested that the adapter does not offer, since that would make the device request
  // fail.
  wanted.timestamp_query = offered.timestamp_query && offered.timestamp_query_inside_encoders;
  wanted.timestamp_query_inside_encoders = wanted.timestamp_query;
  return wanted;
}

Gpu::Gpu(Gpu&&) noexcept = default;
Gpu& Gpu::operator=(Gpu&&) noexcept = default;
Gpu::~Gpu() = default;

// Tries the prepared device first and makes a fresh one if that cannot show this window. Whichever
// is used, the surface is configured before the renderers are built.
std::expected<Gpu, GpuError> Gpu::create(std::shared_ptr<shell::Window> window, const GridStyle& dot_grid_style,
                                         std::optional<PreparedDevice> prepared) {
  // Holds a plain pointer, which is enough because it is called only inside this function, while
  // `window` is still held.
  const auto surface_of = [w = window.get()](void* vk_instance) { return w->create_vulkan_surface(vk_instance); };
  std::optional<gpu::Instance> instance;
  std::optional<gpu::Surface> surface;
  std::optional<gpu::Adapter> adapter;
  std::optional<gpu::Device> device;
  if (prepared) {
    // The prepared parts are taken together or not at all, since surface, adapter and device have
    // to belong to one instance.
    if (auto made = prepared->instance.create_surface(surface_of); made && prepared->adapter.can_present(*made)) {
      instance.emplace(std::move(prepared->instance));
      surface.emplace(std::move(*made));
      adapter.emplace(std::move(prepared->adapter));
      device.emplace(std::move(prepared->device));
      log_adapter(*adapter);
    }
    // By now a surface that could not be used is already gone, as it lived only in the condition
    // above; it does not outlast the instance it came from.
    prepared.reset();
  }
  if (!device) {
    auto made_instance = gpu::Instance::create();
    if (!made_instance) return std::unexpected(GpuErrorCases::CreateSurface{made_instance.error().message()});
    instance.emplace(std::move(*made_instance));
    auto made_surface = instance->create_surface(surface_of);
    if (!made_surface) return std::unexpected(GpuErrorCases::CreateSurface{made_surface.error().message()});
    surface.emplace(std::move(*made_surface));
    // The surface is passed along so that the adapter chosen is one that can present to it.
    auto made_adapter = instance->request_adapter({gpu::PowerPreference::high_performance, false, &*surface});
    if (!made_adapter) return std::unexpected(GpuErrorCases::NoAdapter{made_adapter.error().message()});
    adapter.emplace(std::move(*made_adapter));
    log_adapter(*adapter);
    auto made_device = adapter->request_device(
        {"florn device", wanted_features(*adapter), gpu::user_pipeline_cache_path().string()});
    if (!made_device) return std::unexpected(GpuErrorCases::RequestDevice{made_device.error().message()});
    device.emplace(std::move(*made_device));
  }

  const gpu::SurfaceConfiguration configuration = window_configuration(*window, *surface, *adapter);
  if (auto configured = surface->configure(*device, configuration); !configured) {
    return std::unexpected(GpuErrorCases::CreateSurface{configured.error().message()});
  }
  auto gpu = assemble(*surface, *adapter, *device, device->queue(), configuration, dot_grid_style);
  if (!gpu) return std::unexpected(GpuErrorCases::RequestDevice{gpu.error().message()});
  // The `Gpu` keeps the window and the instance, because its surface depends on both.
  gpu->window_ = std::move(window);
  gpu->instance_ = std::move(*instance);
  return std::move(*gpu);
}

std::expected<Gpu, gpu::GpuError> Gpu::assemble(std::optional<gpu::Surface> surface, gpu::Adapter adapter,
                                                gpu::Device device, gpu::Queue queue,
                                                gpu::SurfaceConfiguration configuration,
                                                const GridStyle& dot_grid_style, std::uint64_t image_budget,
                                                bool announce_headless) {
  // The CPU rasteriser allocates each render pass's binned scene anew and
  // frees it when the pass is drawn: were that memory handed back to the
  // system every time, the next pass would fault every page of it in again.
  if (adapter.info().device_type == gpu::DeviceType::cpu) platform::keep_freed_heap();
  Gpu gpu;
  gpu.surface_ = std::move(surface);
  gpu.adapter_ = std::move(adapter);
  gpu.device_ = std::move(device);
  gpu.queue_ = std::move(queue);
  gpu.configuration_ = std::move(configuration);
  // The grids, the canvas, overlay and uncovered renderers and the 3D passes all share this
  // format; the offscreen set for exports alone uses `rgba8unorm`.
  const gpu::TextureFormat format = gpu.canvas_format();

  FLORN_TRY(gpu.dot_grid_, GridRenderer::create(gpu.device_, format, dot_grid_style, false));
  // The palette is chosen by the background's red byte alone; green and blue play no part.
  gpu.palette_ = Palette::for_background_red(dot_grid_style.background[0]);
  const GridStyle pixel_style{1.0f, kPixelGridOpacity, dot_grid_style.background, kPixelGridColour};
  FLORN_TRY(gpu.pixel_grid_, GridRenderer::create(gpu.device_, format, pixel_style, true));

  FLORN_TRY(gpu.canvas_, RendererSet::create(gpu.device_, format, image_budget));
  // The overlay draws the merged overlays with quads and paths of its own.
  FLORN_TRY(gpu.overlay_.quads, QuadRenderer::create(gpu.device_, format, kSampleCount));
  FLORN_TRY(gpu.overlay_.paths, PathRenderer::create(gpu.device_, format, kSampleCount));
  FLORN_TRY(gpu.overlay_.texts, text::TextRenderer::create(gpu.device_, format, kSampleCount));
  FLORN_TRY(gpu.uncovered_.quads, QuadRenderer::create(gpu.device_, format, kSampleCount));
  FLORN_TRY(gpu.uncovered_.paths, PathRenderer::create(gpu.device_, format, kSampleCount));
  FLORN_TRY(gpu.uncovered_.clips, ClipRenderer::create(gpu.device_, format, kSampleCount));
  // One pool of spare atlas pages serves the overlay lists, the canvas texts and the overlay
  // texts; `prepare_canvas_memory` fills it.
  gpu.overlay_preparation_.emplace(format, gpu.atlas_spares_);
  gpu.canvas_.texts->share_spares(gpu.atlas_spares_);
  gpu.overlay_.texts->share_spares(gpu.atlas_spares_);
  FLORN_TRY(gpu.offscreen_,
            RendererSet::create(gpu.device_, gpu::TextureFormat::rgba8unorm, image_budget));
  // Comes after the canvas set, whose texture layout the 3D passes need for the scene textures on
  // their meshes.
  FLORN_TRY(gpu.canvas_3d_, Scene3dPasses::create(gpu.device_, gpu.queue_, format, dot_grid_style,
                                                  gpu.canvas_.textures->texture_layout()));
  // Without a surface there is no timer, and frame statistics then carry no GPU time.
  if (gpu.surface_) {
    gpu.frame_timer_ = FrameTimer::create(gpu.device_, gpu.queue_);
  } else if (announce_headless) {
    std::fputs("GPU execution timestamps unavailable: headless mapping disabled\n", stderr);
  }
  FLORN_TRY(gpu.targets_, WindowTargets::create(gpu.device_, gpu.configuration_));
  FLORN_TRY(gpu.sample_resolve_, SampleResolve::create(gpu.device_));
  FLORN_TRY(gpu.retained_copy_, RetainedCanvas::make_copy(gpu.device_, gpu.configuration_.format));
  return gpu;
}

// ------------------------------------------------------- size and surface

void Gpu::wait_for_device() const {
  // Blocks until the submitted work is done. A failure is reported to the device, as the callers
  // have no result to return it in.
  if (auto waited = device_.poll(gpu::Maintain::wait()); !waited) device_.report_error(waited.error());
}

void Gpu::configure_surface() const {
  if (!surface_) return;
  if (auto configured = surface_->configure(device_, configuration_); !configured) {
    device_.report_error(configured.error());
  }
}

void Gpu::resize(std::uint32_t width, std::uint32_t height) {
  // A size with a 0 side is ignored, leaving the targets of the last real size in place; an
  // unchanged size returns as well and keeps the canvas.
  if (width == 0 || height == 0) return;
  if (width == configuration_.width && height == configuration_.height) return;
  // Everything kept was made for the old size, so it goes before the new size is stored. The wait
  // then lets running frames finish before the surface they present to is configured again.
  retained_.reset();
  invalidate_retained_canvas();
  canvas_list_.reset();
  prepared_list_ = {};
  configuration_.width = width;
  configuration_.height = height;
  wait_for_device();
  configure_surface();
  auto targets = WindowTargets::create(device_, configuration_);
  if (!targets) {
    device_.report_error(targets.error());
    return;
  }
  targets_ = std::move(*targets);
  // Otherwise the first frame at the new size pays for the targets' fresh
  // memory; a window grown from the welcome screen into the editor clears
  // them while the document's images load.
  targets_.clear_now(device_, queue_);
}

void Gpu::prepare_canvas_memory() {
  // The editor's chrome draws its texts through overlay lists besides the
  // one the welcome screen drew.
  constexpr std::size_t kOverlayListPages = 2;
  // Starts from two pages and adds one for each text renderer that has none yet: 4 when both are
  // empty, 2 when both already have pages.
  const std::size_t pages = kOverlayListPages + (canvas_.texts->pages().empty() ? 1 : 0) +
                            (overlay_.texts->pages().empty() ? 1 : 0);
  atlas_spares_->make(device_, queue_, text::GlyphAtlas::default_side, pages);
  // An existing retained canvas is left alone, picture included; such a call only tops up the
  // spare pages.
  if (retained_) return;
  auto made = RetainedCanvas::create(device_, configuration_, retained_copy_);
  if (!made) {
    device_.report_error(made.error());
    return;
  }
  retained_ = std::move(*made);
  clear_now(device_, queue_, "clear new retained canvas", retained_->texture());
}

// Applies the stored configuration once more at its current size; targets and kept canvas stay as
// they are.
void Gpu::reconfigure() {
  wait_for_device();
  configure_surface();
}

std::expected<FrameTarget, GpuError> Gpu::acquire_frame_target(const std::optional<gpu::Texture>& offscreen) {
  // An offscreen texture takes precedence even when there is a window. Its target carries no
  // surface texture, which is how `present_frame` knows there is nothing to present.
  if (offscreen) {
    auto view = offscreen->create_view();
    if (!view) {
      device_.report_error(view.error());
      return std::unexpected(GpuErrorCases::AcquireFrame{gpu::SurfaceErrorCases::Other{view.error().message()}});
    }
    return FrameTarget{std::move(*view), std::nullopt, *offscreen};
  }
  if (!surface_) return std::unexpected(GpuErrorCases::NoSurface{});
  const double before = drawable_clock_ ? drawable_clock_() : 0.0;
  auto texture = surface_->get_current_texture();
  // Added before the result is checked, so a failed acquire counts its wait too. The maximum keeps
  // a clock that steps back, say from 5.0 to 4.0, from lowering the sum.
  if (drawable_clock_) drawable_wait_ += std::max(drawable_clock_() - before, 0.0);
  if (!texture) return std::unexpected(GpuErrorCases::AcquireFrame{texture.error()});
  auto view = texture->texture.create_view();
  if (!view) {
    device_.report_error(view.error());
    return std::unexpected(GpuErrorCases::AcquireFrame{gpu::SurfaceErrorCases::Other{view.error().message()}});
  }
  // Taken before the next statement moves the surface texture out, after which its texture could
  // no longer be read.
  gpu::Texture shown = texture->texture;
  return FrameTarget{std::move(*view), std::move(*texture), std::move(shown)};
}

void Gpu::present_frame(FrameTarget& target, bool timed) {
  // The frame's work has to be submitted before this, or the window would be shown a texture
  // without it.
  if (target.surface_texture) {
    const double before = drawable_clock_ ? drawable_clock_() : 0.0;
    target.surface_texture->present();
    if (drawable_clock_) drawable_wait_ += std::max(drawable_clock_() - before, 0.0);
  }
  // `timed` may be true only if the `Gpu` has a frame timer, which is used here unchecked. The
  // poll after it does not block, unlike `wait_for_device`.
  if (timed) frame_timer_->collect();
  if (auto polled = device_.poll(gpu::Maintain::poll()); !polled) device_.report_error(polled.error());
}

// ------------------------------------------------------------------ images

std::expected<std::vector<domain::AssetId>, ImageUploadRefusal> Gpu::upload_image(
    const domain::AssetId& id, const application::images::DecodedImage& image) {
  // The tiles are dropped before either upload, so they are outdated even when the image is then
  // refused.
  image_uploads_.raise(id);
  tiles_.invalidate_assets({id});
  auto from_canvas = canvas_.images->upload(device_, queue_, id, image);
  if (!from_canvas) return std::unexpected(from_canvas.error());
  auto from_offscreen = offscreen_.images->upload(device_, queue_, id, image);
  if (!from_offscreen) return std::unexpected(from_offscreen.error());
  // Each set evicts by itself, so the two answers are merged: {7, 3} and {3, 9} sort to 3, 3, 7, 9
  // and leave 3, 7, 9. Sorting comes first because `unique` only drops neighbours that are equal.
  std::vector<domain::AssetId> evicted = std::move(*from_canvas);
  evicted.insert(evicted.end(), from_offscreen->begin(), from_offscreen->end());
  std::ranges::sort(evicted);
  evicted.erase(std::unique(evicted.begin(), evicted.end()), evicted.end());
  // Both sets always hold the same images.
  for (const domain::AssetId& gone : evicted) {
    // Removed from both sets, since an image only one of them evicted would otherwise stay in the
    // other.
    canvas_.images->remove(gone);
    offscreen_.images->remove(gone);
    image_uploads_.raise(gone);
  }
  tiles_.invalidate_assets({evicted.begin(), evicted.end()});
  return evicted;
}

// ------------------------------------------------------------------ styles

void Gpu::invalidate_retained_canvas() {
  // Forgets only what the kept picture was drawn from; the texture in `retained_` stays and can be
  // drawn into again.
  canvas_key_.reset();
  kept_frame_.reset();
  retained_picture_.reset();
}

void Gpu::set_grid_style(const GridStyle& style) {
  // Compared before the new style is set, as afterwards the two would always be equal. Setting the
  // same style again costs no redraw.
  if (!same_style(style, dot_grid_.style())) invalidate_retained_canvas();
  dot_grid_.set_style(style);
}

void Gpu::set_pixel_grid_style(const Palette& palette, float scale_factor) {
  // max with NaN first keeps 0.1.
  const float scale = std::max(0.1f, std::isnan(scale_factor) ? 0.1f : scale_factor);
  // Compares the limited scale, which is also the one stored below: NaN or 0 passed twice is 0.1
  // both times and drops nothing the second time.
  if (palette != palette_ || scale != scale_factor_) {
    invalidate_retained_canvas();
    // The canvas list goes as well here, while a new dot grid style leaves it in place.
    canvas_list_.reset();
  }
  palette_ = palette;
  GridStyle style = pixel_grid_.style();
  // Opacity and colour return to the fixed values whatever the palette, while the grid's size and
  // background stay as they were.
  style.dot = kPixelGridOpacity;
  style.dot_colour = kPixelGridColour;
  pixel_grid_.set_style(style);
  scale_factor_ = scale;
}

}  // namespace florn::renderer
