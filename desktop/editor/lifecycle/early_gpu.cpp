#include "editor/lifecycle/early_gpu.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include <spdlog/spdlog.h>

#include "domain/document/document.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/bands/welcome/welcome.hpp"

namespace florn::renderer::window {

namespace {

// The surface format a window's renderer gets on the X11 and Wayland
// surfaces of the drivers we meet (the first sRGB one they offer). Another
// format only makes the warm-up useless, not wrong.
constexpr gpu::TextureFormat kLikelyFormat = gpu::TextureFormat::bgra8unorm_srgb;
// The warm-up frame is drawn at half size: what the driver compiles does
// not depend on the size, and its rasterising stays short.
constexpr float kWarmScale = 0.5F;

struct EarlySlot {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool made = false;
  bool taken = false;
  bool released = false;
  bool ended = false;
  // The window's renderer drew its first frame: the pipelines it has not
  // bound yet may be built, first those drawing into `ahead_format`.
  bool ahead = false;
  gpu::TextureFormat ahead_format = kLikelyFormat;
  // The process is ending: nothing more is built.
  std::atomic<bool> stopping = false;
  std::optional<PreparedDevice> device;
};

// Never destroyed: the detached thread may still use it as the process ends.
EarlySlot& early_slot() {
  static EarlySlot& slot = *new EarlySlot;
  return slot;
}

std::optional<PreparedDevice> make_device() {
  auto instance = gpu::Instance::create();
  if (!instance) return std::nullopt;
  auto adapter = instance->request_adapter({gpu::PowerPreference::high_performance, false, nullptr});
  if (!adapter) return std::nullopt;
  auto device = adapter->request_device({"florn device", Gpu::wanted_features(*adapter)});
  if (!device) return std::nullopt;
  return PreparedDevice{std::move(*instance), std::move(*adapter), std::move(*device)};
}

void end(EarlySlot& slot) {
  {
    std::lock_guard lock(slot.mutex);
    slot.ended = true;
  }
  slot.changed.notify_all();
}

// Makes the device and warms the first frame; every object it made is gone
// (the device idle and destroyed) when it returns.
void prepare(EarlySlot& slot) {
  // The welcome screen is laid out (its fonts found and its texts shaped)
  // meanwhile, on a thread of its own; here when none can be started.
  std::shared_ptr<const FirstWelcome> welcome;
  std::optional<std::thread> laying_out;
  try {
    laying_out.emplace([&welcome] { welcome = lay_out_first_welcome(); });
  } catch (const std::system_error&) {
  }
  std::optional<PreparedDevice> device = make_device();
  std::optional<gpu::Adapter> adapter;
  std::optional<gpu::Device> shared;
  if (device) {
    adapter.emplace(device->adapter);
    shared.emplace(device->device);
  }
  {
    std::lock_guard lock(slot.mutex);
    slot.device = std::move(device);
    slot.made = true;
  }
  slot.changed.notify_all();
  if (laying_out) laying_out->join();
  if (!shared) return;
  if (!welcome) welcome = lay_out_first_welcome();
  std::unique_ptr<Gpu> warm = warm_welcome_frame(*adapter, *shared, kLikelyFormat, kWarmScale, *welcome);
  // Until the window's renderer has made its pipelines, this one holds the
  // built ones for it.
  std::unique_lock lock(slot.mutex);
  slot.changed.wait(lock, [&] { return slot.released; });
  lock.unlock();
  warm.reset();
  // While the first screen shows, the pipelines the window's renderer made
  // and no frame has drawn with yet are built here, so that its first
  // canvas frame finds them ready instead of building them on the main
  // thread. A pass that needs one sooner builds it itself.
  lock.lock();
  slot.changed.wait(lock, [&] { return slot.ahead || slot.stopping.load(); });
  const gpu::TextureFormat format = slot.ahead_format;
  lock.unlock();
  if (slot.stopping.load()) return;
  const std::size_t built = shared->build_pipelines_ahead(format, [&slot] { return !slot.stopping.load(); });
  spdlog::debug("render pipelines built ahead count={}", built);
}

// The thread ends only once nothing it made is left: a process may end as
// soon as `join_early_gpu` returns, and the driver's threads must not still
// be working under it then.
void run(EarlySlot& slot) {
  prepare(slot);
  end(slot);
}

}  // namespace

struct FirstWelcome {
  ui::Welcome screen;
  domain::Document surface = domain::Document::untitled();
};

std::shared_ptr<const FirstWelcome> lay_out_first_welcome() {
  auto first = std::make_shared<FirstWelcome>();
  first->screen.rebuild(ui::WelcomeModel{});
  layout::Shaper measure;
  first->screen.surface.layout(measure);
  first->surface.add_scene(
      domain::Scene::new_with_root("Window surface", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  return first;
}

std::expected<FrameStats, GpuError> draw_welcome_screen(Gpu& gpu, const FirstWelcome& welcome,
                                                        const gpu::Texture& target, float scale) {
  const gpu::Extent3d size = target.size();
  const auto width = static_cast<float>(std::max(size.width, 1U));
  const auto height = static_cast<float>(std::max(size.height, 1U));
  const camera::Camera2d view{{width / 2, height / 2}, {width, height}, 1.0F};
  import::ImportedMeshes meshes;
  const BandView band{&welcome.screen.surface.scene,
                      {0.0F, 0.0F, static_cast<float>(kWelcomeWidth), static_cast<float>(kWelcomeHeight)}};
  return draw_band_screen(gpu, welcome.surface, std::span(&band, 1), view, scale, true, meshes, target);
}

std::expected<FrameStats, GpuError> draw_band_screen(Gpu& gpu, const domain::Document& surface,
                                                     std::span<const BandView> bands, const camera::Camera2d& view,
                                                     float scale, bool covered, import::ImportedMeshes& meshes,
                                                     const std::optional<gpu::Texture>& target,
                                                     selection::Overlay floating) {
  selection::OverlayStack stack;
  if (!bands.empty()) stack.layers[3] = render_bands(bands, view, scale);
  stack.layers[6] = std::move(floating);
  gpu.set_backdrop_covered(covered);
  auto drawn = gpu.render(surface, surface.scenes().front().id(), view, stack, meshes, target);
  gpu.set_backdrop_covered(false);
  return drawn;
}

std::unique_ptr<Gpu> warm_welcome_frame(const gpu::Adapter& adapter, const gpu::Device& device,
                                        gpu::TextureFormat format, float scale, const FirstWelcome& welcome) {
  if (!(scale > 0.0F) || !std::isfinite(scale)) return nullptr;
  const auto side = [&](std::uint32_t points) {
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::lround(static_cast<float>(points) * scale)), 1);
  };
  gpu::SurfaceConfiguration configuration;
  configuration.format = format;
  configuration.width = side(kWelcomeWidth);
  configuration.height = side(kWelcomeHeight);
  // The grid lies under the welcome screen's opaque root and is not drawn.
  const GridStyle grid{30.0F, 1.1F, {240, 240, 240}, {212, 212, 212}};
  auto made = Gpu::assemble(std::nullopt, adapter, device, device.queue(), configuration, grid,
                            ImageBudget::default_budget, false);
  if (!made) return nullptr;
  auto gpu = std::make_unique<Gpu>(std::move(*made));
  auto target = device.create_texture({"welcome warm-up",
                                       {configuration.width, configuration.height, 1},
                                       1,
                                       1,
                                       format,
                                       gpu::TextureUsage::render_attachment,
                                       {}});
  // A failure here shows again, and is reported, when the window draws.
  if (target) (void)draw_welcome_screen(*gpu, welcome, *target, scale);
  return gpu;
}

void start_early_gpu() {
  EarlySlot& slot = early_slot();
  {
    std::lock_guard lock(slot.mutex);
    if (slot.started) return;
    slot.started = true;
  }
  try {
    std::thread([&slot] { run(slot); }).detach();
  } catch (const std::system_error&) {
    {
      std::lock_guard lock(slot.mutex);
      slot.made = true;
      slot.ended = true;
    }
    slot.changed.notify_all();
  }
}

std::optional<PreparedDevice> take_early_gpu() {
  EarlySlot& slot = early_slot();
  std::unique_lock lock(slot.mutex);
  if (!slot.started || slot.taken) return std::nullopt;
  slot.taken = true;
  slot.changed.wait(lock, [&] { return slot.made; });
  return std::exchange(slot.device, std::nullopt);
}

std::expected<Gpu, GpuError> create_window_gpu(std::shared_ptr<shell::Window> window,
                                               const GridStyle& dot_grid_style) {
  auto gpu = Gpu::create(std::move(window), dot_grid_style, take_early_gpu());
  release_early_gpu();
  return gpu;
}

void build_pipelines_ahead(gpu::TextureFormat format) {
  EarlySlot& slot = early_slot();
  {
    std::lock_guard lock(slot.mutex);
    if (slot.ahead) return;
    slot.ahead = true;
    slot.ahead_format = format;
  }
  slot.changed.notify_all();
}

void release_early_gpu() {
  EarlySlot& slot = early_slot();
  {
    std::lock_guard lock(slot.mutex);
    slot.released = true;
  }
  slot.changed.notify_all();
}

void join_early_gpu() {
  EarlySlot& slot = early_slot();
  std::unique_lock lock(slot.mutex);
  if (!slot.started) return;
  slot.stopping = true;
  slot.changed.notify_all();
  slot.changed.wait(lock, [&] { return slot.ended; });
}

}  // namespace florn::renderer::window
