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

#include "application/raster/decoded_image.hpp"
#include "domain/document/document.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "gpu/pipeline_cache.hpp"
#include "renderer/canvas/icons/icon.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/bands/welcome/welcome.hpp"

namespace florn::renderer::window {

namespace {

// The surface format a window's renderer gets on the X11 and Wayland
// surfaces of the drivers we meet (the plain twin of the first sRGB one they
// offer). Another format only makes the warm-up useless, not wrong.
constexpr gpu::TextureFormat kLikelyFormat = gpu::TextureFormat::bgra8unorm;
// The warm-up frame is drawn at half size: what the driver compiles does
// not depend on the size, and its rasterising stays short.
constexpr float kWarmScale = 0.5F;
// The warm-up canvas: sides that are no powers of two, as a window's and
// most images' are (some drivers compile those apart).
constexpr std::uint32_t kWarmCanvasWidth = 360;
constexpr std::uint32_t kWarmCanvasHeight = 250;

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
  auto device = adapter->request_device(
      {"florn device", Gpu::wanted_features(*adapter), gpu::user_pipeline_cache_path().string()});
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
  if (slot.stopping.load()) return;
  // Building a pipeline is not all: a driver that compiles its shaders for
  // the state of their first draw (lavapipe does) would do it in the first
  // canvas frame, which is then many times as long as the next. A canvas of
  // the usual content drawn here does it while the first screen shows.
  (void)warm_canvas_frame(*adapter, *shared, format);
  // Once the first screens' pipelines are all built the cache is written,
  // so that a run that ends without closing its window still leaves them
  // for the next; the window's close writes what later frames added.
  if (slot.stopping.load()) return;
  if (auto saved = shared->save_pipeline_cache(); !saved) {
    spdlog::warn("pipeline cache not saved error={}", saved.error());
  }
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
  auto drawn = gpu.render(surface, surface.scenes().front().id(), view, std::move(stack), meshes, target);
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

namespace {

// A line icon of the chrome's, as a path of `size` points.
domain::Path warm_icon(float size) {
  const std::optional<icons::Icon> found = icons::icon("x");
  return found ? found->path(size, domain::Rgba{0.2F, 0.2F, 0.25F, 1.0F}) : domain::Path{};
}

// A card as a page shows many: a rounded frame that clips its content and
// casts a drop shadow, holding a title, a line of text, a picture with a
// layer blur and a star; beside it the picture again without effects, and
// two line icons, one blurred. A second scene is a panel of the editor's
// chrome: a box with a label and icons.
domain::Document warm_canvas_document(const domain::AssetId& picture) {
  constexpr std::uint64_t kEnd = UINT64_MAX;
  domain::Document document = domain::Document::untitled();
  domain::Scene scene =
      domain::Scene::new_with_root("Warm-up", domain::SceneCamera{domain::SceneCamera::Orthographic{
                                                  {kWarmCanvasWidth / 2.0F, kWarmCanvasHeight / 2.0F}, 1.0F}});
  const auto node = [](std::string name, domain::NodeData data, float x, float y) {
    domain::Node made = scene_draw::new_node_owned_name(std::move(name), std::move(data));
    made.transform.translation = {x, y, 0.0F};
    return made;
  };
  const auto line = [](std::string words, float size, domain::FontWeight weight) {
    domain::Text text;
    text.spans.push_back(domain::TextSpan{
        std::move(words),
        domain::TextStyle{"Inter", size, weight, domain::FontStyle::Normal, {0.1F, 0.1F, 0.12F, 1.0F}, 0.0F},
        std::nullopt});
    text.resize = domain::TextResize::AutoHeight;
    text.size = {150.0F, size * 1.25F};
    return text;
  };
  domain::Frame frame = domain::Frame::with_size(180.0F, 220.0F);
  frame.fill = domain::Paint::one(domain::Rgba{0.96F, 0.95F, 0.93F, 1.0F});
  frame.corner_radius = {12.0F, 12.0F, 12.0F, 12.0F};
  frame.clips_content = true;
  domain::Node card = node("Card", domain::NodeData{frame}, 12.0F, 12.0F);
  card.effects.push_back(domain::Effect{domain::Effect::DropShadow{{0.0F, 4.0F}, 12.0F, 0.0F, {0, 0, 0, 0.25F}, true}});
  const domain::NodeId parent = card.id;
  (void)scene.insert(scene.root(), std::move(card), kEnd);
  domain::Image image;
  image.asset = picture;
  image.size = {150.0F, 100.0F};
  domain::Node blurred = node("Blurred picture", domain::NodeData{image}, 16.0F, 76.0F);
  blurred.effects.push_back(domain::Effect{domain::Effect::LayerBlur{4.0F, true}});
  domain::Path star;
  star.shape = domain::Shape{domain::Shape::Star{5, 0.5F}};
  star.shape_size = base::Vec2{32.0F, 32.0F};
  star.fill = domain::Paint::one(domain::Rgba{0.9F, 0.6F, 0.1F, 1.0F});
  std::vector<domain::Node> children;
  children.push_back(node("Title", domain::NodeData{line("Card", 20.0F, domain::FontWeight::SemiBold)}, 16.0F, 16.0F));
  children.push_back(
      node("Body", domain::NodeData{line("A line of body copy", 13.0F, domain::FontWeight::Regular)}, 16.0F, 48.0F));
  children.push_back(std::move(blurred));
  children.push_back(node("Star", domain::NodeData{star}, 140.0F, 182.0F));
  for (domain::Node& child : children) (void)scene.insert(parent, std::move(child), kEnd);
  (void)scene.insert(scene.root(), node("Picture", domain::NodeData{image}, 204.0F, 12.0F), kEnd);
  // Outside every clip: an icon, and one drawn through a layer of its own.
  (void)scene.insert(scene.root(), node("Icon", domain::NodeData{warm_icon(24.0F)}, 204.0F, 130.0F), kEnd);
  domain::Node softened = node("Softened icon", domain::NodeData{warm_icon(24.0F)}, 240.0F, 130.0F);
  softened.effects.push_back(domain::Effect{domain::Effect::LayerBlur{2.0F, true}});
  (void)scene.insert(scene.root(), std::move(softened), kEnd);
  document.add_scene(std::move(scene));
  // Panels have no effects: a list with one would render its layer again
  // every frame, and no frame would keep the picture.
  domain::Scene panel =
      domain::Scene::new_with_root("Warm-up panel", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame box = domain::Frame::with_size(160.0F, 80.0F);
  box.fill = domain::Paint::one(domain::Rgba{1.0F, 1.0F, 1.0F, 1.0F});
  box.clips_content = true;
  domain::Node boxed = node("Panel", domain::NodeData{box}, 0.0F, 0.0F);
  const domain::NodeId box_id = boxed.id;
  (void)panel.insert(panel.root(), std::move(boxed), kEnd);
  domain::Node label = node("Label", domain::NodeData{line("Layers", 12.0F, domain::FontWeight::Medium)}, 32.0F, 8.0F);
  (void)panel.insert(box_id, std::move(label), kEnd);
  (void)panel.insert(box_id, node("Panel icon", domain::NodeData{warm_icon(16.0F)}, 8.0F, 8.0F), kEnd);
  (void)panel.insert(panel.root(), node("Loose panel icon", domain::NodeData{warm_icon(16.0F)}, 8.0F, 40.0F), kEnd);
  document.add_scene(std::move(panel));
  return document;
}

}  // namespace

std::optional<WarmCanvas> warm_canvas_frame(const gpu::Adapter& adapter, const gpu::Device& device,
                                            gpu::TextureFormat format) {
  gpu::SurfaceConfiguration configuration;
  configuration.format = format;
  configuration.width = kWarmCanvasWidth;
  configuration.height = kWarmCanvasHeight;
  const GridStyle grid{30.0F, 1.1F, {240, 240, 240}, {212, 212, 212}};
  auto made = Gpu::assemble(std::nullopt, adapter, device, device.queue(), configuration, grid,
                            ImageBudget::default_budget, false);
  if (!made) return std::nullopt;
  Gpu& gpu = *made;
  // The picture is drawn far smaller than its pixels, as a page's are.
  constexpr std::uint32_t width = 600;
  constexpr std::uint32_t height = 400;
  auto pixels = application::images::PixelBuffer::uninitialized(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* texel = pixels.data() + (std::size_t{y} * width + x) * 4;
      texel[0] = static_cast<std::uint8_t>(x * 255 / width);
      texel[1] = static_cast<std::uint8_t>(y * 255 / height);
      texel[2] = 96;
      texel[3] = 255;
    }
  }
  const std::array<std::uint8_t, 1> seed{0};
  const domain::AssetId picture = domain::AssetId::from_content(seed);
  auto decoded = application::images::DecodedImage::new_rgba8_srgb(width, height, std::move(pixels));
  if (!decoded || !gpu.upload_image(picture, *decoded)) return std::nullopt;
  const domain::Document document = warm_canvas_document(picture);
  auto target = device.create_texture({"canvas warm-up",
                                       {configuration.width, configuration.height, 1},
                                       1,
                                       1,
                                       format,
                                       gpu::TextureUsage::render_attachment,
                                       {}});
  if (!target) return std::nullopt;
  import::ImportedMeshes meshes;
  const domain::SceneId scene = document.scenes().front().id();
  // Over the canvas lie what an editor's frame draws over it: marks drawn
  // straight into the frame (a selection's outlines, handles and labels;
  // the panel's own box, label and an icon serve) and a panel recorded as
  // a list. Without them the passes that draw them would compile their
  // code in the first frame of the document.
  const domain::Scene& panel = document.scenes().back();
  const scene_draw::DrawList panel_list = scene_draw::draw_list_for(panel, panel.root());
  selection::OverlayStack over;
  over.layers[1].quads = panel_list.quads;
  over.layers[1].texts = panel_list.texts;
  over.layers[1].paths.push_back(scene_draw::PathDraw::chrome(
      base::Affine2::from_axes({1.0F, 0.0F}, {0.0F, 1.0F}, {20.0F, 20.0F}), warm_icon(16.0F)));
  std::optional<WarmCanvas> warmed;
  // Close up, then from afar as a whole page is seen: small blurs, texts
  // and pictures take other roads. At each zoom the first frame renders
  // the effects; the next ones draw them from their textures, and then
  // keep the picture and draw only the overlays over it, as the window's
  // frames do.
  for (const float zoom : {0.5F, 0.16F}) {
    const camera::Camera2d view{{kWarmCanvasWidth / 2.0F, kWarmCanvasHeight / 2.0F},
                                {static_cast<float>(kWarmCanvasWidth), static_cast<float>(kWarmCanvasHeight)},
                                zoom};
    const BandView band{&panel, {0.0F, 0.0F, 160.0F, 80.0F}};
    over.layers[3] = render_bands(std::span(&band, 1), view, 1.0F);
    for (int frame = 0; frame < 4; ++frame) {
      auto drawn = gpu.render(document, scene, view, over, meshes, *target);
      if (!drawn) return std::nullopt;
      if (!warmed) warmed = WarmCanvas{*drawn, 0};
    }
  }
  warmed->kept_frames = gpu.damage_frames();
  // Not waited for: the submitted work keeps what it draws with, and a poll
  // here would run the window renderer's completions on this thread.
  return warmed;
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
