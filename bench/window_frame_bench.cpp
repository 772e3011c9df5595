// The editor window's frame on lavapipe with a 10 000-node scene, through
// `CanvasFrame::render_timed` into a screenshot target of the format the
// window's surface takes (`window_surface`), each frame waited for: a full
// redraw of the view (every renderer cache emptied by a memory-pressure
// change first, the kept canvas dropped) beside the frame after one node
// moved by `apply_command`.
//
// Then the shared scene of 1 000 frames holding nine small frames each
// (about 5 400 nodes drawn, so tiling is on), its panels beside the canvas:
// a full redraw of the view (caches emptied, the kept canvas dropped,
// tiling held off for that frame so that the scene is drawn once, whole)
// beside the frames after a one-node edit through `apply_command` (a fill
// colour, a move by one point) of a node on screen and of one off screen,
// a pan by 200 points and a zoom by one wheel step. Each reports its time
// as a share of the full redraw's in the same run (`of_full`).
//
// Then the first 100 of those frames (1 000 nodes, so tiling stays off),
// seen at zoom 1 (a wheel step keeps the 40-point frames above 32 pixels,
// where none is summarised), where the canvas draws its list straight: the
// same full redraw beside a pan by 200 points as five wheel lines of 40 and
// a zoom by one wheel step in and back out, every frame timed and reported
// beside the full redraw (`of_full` on average, `worst_of_full` the
// slowest), with the draw-list collections per frame.
//
// Last a page of 700 nodes of cards (text, photos, 48 drop shadows) at
// 1600 × 1000 with the panels shown: the full redraw beside a Space-drag
// pan, a wheel step in and out, and the pointer moving between two buttons
// of the top bar (a frame that changes only a panel's hover highlight).
// Beside the ratios they report the share of frames whose canvas was drawn
// around the panels (`around_panels`: the panels keep their pixels) and
// the panels' lists collected per frame (`panel_lists`).
//
// The gestures, on the 1 000 nodes and on the cards, take their ratio
// against full redraws of their own, one before each round (`full_ms`):
// this machine's speed swings by a fifth from one minute to the next, and
// against the full redraw timed once earlier in the run the ratio of one
// gesture moved by up to 0.08 between runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>

#include "application/raster/decoded_image.hpp"
#include "domain/document/document.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/changes/document_changes.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/canvas_frame.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/testing/window_rig.hpp"
#include "bench_gpu.hpp"
#include "sibling_frames.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace {

using namespace florn;
using namespace florn::renderer;

// CPU time of every thread of the process (lavapipe's rasteriser threads
// included), in milliseconds.
double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

template <typename T, typename E>
T must(std::expected<T, E> value) {
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;

// One editor frame into `capture`, waited for on the device.
void draw_frame(window::WindowRig& editor, gpu::Device& device, std::optional<gpu::Texture>& capture) {
  window::CanvasFrame::FrameResult result;
  editor.canvas_frame().render_timed(result, capture);
  if (!result) throw std::runtime_error(result.error().message());
  if (auto waited = device.poll(gpu::Maintain::wait()); !waited) throw std::runtime_error("wait");
}

struct Bench {
  gpu::Instance instance;
  gpu::Device device;
  gpu::Queue queue;
  std::unique_ptr<window::WindowRig> editor;
  domain::SceneId scene;
  domain::NodeId moved;
  domain::Transform3 place;
  std::optional<gpu::Texture> capture;
  bool flip = false;

  static Bench& get() {
    static Bench* bench = [] {
      bench::BenchGpu opened = bench::open_bench_gpu();
      auto* b = new Bench;
      b->instance = std::move(opened.instance);
      const gpu::Adapter adapter = opened.adapter;
      b->device = std::move(opened.device);
      b->queue = std::move(opened.queue);
      gpu::SurfaceConfiguration configuration = bench::window_surface(kWidth, kHeight);
      domain::Document document = domain::Document::untitled();
      domain::Scene scene =
          domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
      for (int i = 0; i < 10000; ++i) {
        domain::Frame payload = domain::Frame::with_size(8, 8);
        payload.fill = domain::Paint::one(domain::Rgba{float(i % 7) / 7.0F, 0.4F, 0.8F, 1});
        domain::Node node = scene_draw::new_node_owned_name("Frame", domain::NodeData{payload});
        node.transform.translation = base::Vec3{float(i % 100) * 10.0F, float(i / 100) * 10.0F, 0.0F};
        if (i == 5050) {
          b->moved = node.id;
          b->place = node.transform;
        }
        if (!scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max())) {
          throw std::runtime_error("insert refused");
        }
      }
      b->scene = document.add_scene(std::move(scene));
      b->editor = std::make_unique<window::WindowRig>(std::move(document));
      b->editor->install_gpu(must(Gpu::assemble(std::nullopt, adapter, b->device, b->queue, configuration,
                                                      GridStyle{20.0f, 1.0f, {0x17, 0x17, 0x17},
                                                                {0x40, 0x40, 0x40}})));
      camera::Camera2d camera;
      camera.zoom = 0.75F;
      camera.viewport = {float(kWidth), float(kHeight)};
      camera.center = {500, 500};
      b->editor->camera() = camera;
      b->capture = must(b->device.create_texture({"bench capture", {kWidth, kHeight, 1}, 1, 1,
                                                  configuration.format,
                                                  gpu::TextureUsage::render_attachment |
                                                      gpu::TextureUsage::copy_src,
                                                  {}}));
      return b;
    }();
    return *bench;
  }

  void frame() { draw_frame(*editor, device, capture); }

  void move_one() {
    domain::Transform3 next = place;
    flip = !flip;
    if (flip) next.translation.x += 3.0F;
    if (!editor->document_changes().apply_command(domain::command::SetTransform{scene, moved, next}))
      throw std::runtime_error("move");
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Bench& b = Bench::get();
  b.frame();
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::raise_memory_pressure();
    // The kept canvas and its draw list outlive memory pressure: a preview
    // set and taken back drops both, so the frame draws the scene whole.
    Gpu& gpu = b.editor->gpu();
    gpu.set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
    gpu.set_text_preview(std::nullopt);
    state.ResumeTiming();
    const double before = process_cpu_ms();
    b.frame();
    cpu += process_cpu_ms() - before;
  }
  state.counters["all_cpu_ms"] = cpu / double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["collections"] = double(b.editor->gpu().canvas_collections());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneNodeMove(benchmark::State& state) {
  Bench& b = Bench::get();
  // Warm: tiling switches on and the view's tiles fill, eight a frame.
  platform::raise_memory_pressure();
  for (int i = 0; i < 16; ++i) b.frame();
  const std::uint64_t partial = b.editor->gpu().partial_canvas_frames();
  std::uint64_t layer_renders = 0;
  std::uint64_t offscreen_lists = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double before = process_cpu_ms();
    b.move_one();
    b.frame();
    cpu += process_cpu_ms() - before;
    layer_renders += frame_counters().layer_renders;
    offscreen_lists += frame_counters().offscreen_list_renders;
  }
  // Layer textures and offscreen lists rendered per move frame: an unchanged
  // panel renders none.
  const double frames = double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["all_cpu_ms"] = cpu / frames;
  state.counters["layers"] = double(layer_renders) / frames;
  state.counters["offscreen"] = double(offscreen_lists) / frames;
  // The share of frames drawn over the retained canvas.
  state.counters["partial"] =
      double(b.editor->gpu().partial_canvas_frames() - partial) / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_OneNodeMove)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------------- sibling frames

// Milliseconds of wall time since some fixed instant.
double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Siblings {
  std::size_t count = bench::kSiblings;
  gpu::Instance instance;
  gpu::Device device;
  gpu::Queue queue;
  std::unique_ptr<window::WindowRig> editor;
  domain::SceneId scene;
  // A small frame in the middle of the view, and one beyond its corner.
  domain::NodeId on_screen;
  domain::NodeId off_screen;
  camera::Camera2d home;
  std::optional<gpu::Texture> capture;
  // The full redraw's mean wall time, once measured.
  double full_ms = 0;

  // The scene of `count` frames, made once.
  static Siblings& get(std::size_t count = bench::kSiblings) {
    // Never destroyed, like what it holds.
    static auto& made = *new std::map<std::size_t, Siblings*>;
    Siblings*& bench = made[count];
    if (bench == nullptr) {
      bench::SiblingFrames frames(count);
      camera::Camera2d home;
      home.zoom = count > 414 ? 0.75F : 1.0F;
      home.center = {700, count > 414 ? 520.0F : 80.0F};
      bench = &open(std::move(frames.document), frames.page, home, kWidth, kHeight);
      bench->count = count;
      // Frame 414 sits at (700, 500); frame 999 at (1950, 1200); with 100
      // frames, frame 54 at (700, 50) and 99 at (1950, 100).
      bench->on_screen = frames.first_children[count > 414 ? 414 : 54];
      bench->off_screen = frames.first_children[count - 1];
    }
    return *bench;
  }

  // An editor window of `width` × `height` pixels over `document`, seen
  // from `home` (its viewport filled in), never destroyed.
  static Siblings& open(domain::Document document, const domain::SceneId& page, camera::Camera2d home,
                        std::uint32_t width, std::uint32_t height) {
    bench::BenchGpu opened = bench::open_bench_gpu();
    auto* b = new Siblings;
    b->instance = std::move(opened.instance);
    const gpu::Adapter adapter = opened.adapter;
    b->device = std::move(opened.device);
    b->queue = std::move(opened.queue);
    b->scene = page;
    b->editor = std::make_unique<window::WindowRig>(std::move(document));
    const gpu::SurfaceConfiguration configuration = bench::window_surface(width, height);
    b->editor->install_gpu(must(Gpu::assemble(std::nullopt, adapter, b->device, b->queue, configuration,
                                                    GridStyle{20.0f, 1.0f, {0x17, 0x17, 0x17},
                                                              {0x40, 0x40, 0x40}})));
    b->home = home;
    b->home.viewport = {float(width), float(height)};
    b->editor->camera() = b->home;
    b->capture = must(b->device.create_texture({"bench capture", {width, height, 1}, 1, 1, configuration.format,
                                                gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src,
                                                {}}));
    return *b;
  }

  Gpu& gpu() { return editor->gpu(); }

  void frame() { draw_frame(*editor, device, capture); }

  // Frames until the view's tiles are all there and the picture is kept, as
  // after a moment without input.
  void settle() {
    for (int i = 0; i < 64; ++i) {
      frame();
      if (gpu().canvas_key() && gpu().canvas_tiles().pending() == 0) return;
    }
  }

  // Drops the kept canvas and its draw list, as a new text preview would.
  void forget_picture() {
    gpu().set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
    gpu().set_text_preview(std::nullopt);
  }

  // From the home view with every cache emptied, settled.
  void start() {
    editor->camera() = home;
    platform::raise_memory_pressure();
    forget_picture();
    settle();
  }

  const domain::Node& node(const domain::NodeId& id) const {
    return *editor->context().session.document().scene(scene)->node(id);
  }

  void edit(domain::command::Command command) {
    if (!editor->document_changes().apply_command(std::move(command))) throw std::runtime_error("edit refused");
  }
};

// Readies the next frame to be a full redraw of the view: every renderer
// cache emptied by a memory-pressure change, the kept canvas dropped and
// tiling held off, so that the scene is drawn once, whole.
void ready_full_redraw(Siblings& b) {
  platform::raise_memory_pressure();
  b.forget_picture();
  b.gpu().canvas_tiles().set_auto_on(false);
}

// The full redraws a gesture benchmark times between its rounds, outside
// its own timing, of the view as the gesture shows it (a drag's selection
// with it): its ratio is taken against full redraws of the same moments.
struct FullReference {
  double wall = 0;
  double frames = 0;

  void take(Siblings& b) {
    ready_full_redraw(b);
    const double started = wall_ms();
    b.frame();
    wall += wall_ms() - started;
    frames += 1;
  }
  // `mean` and `worst`, frame times, as shares of the full redraws' mean.
  void report(benchmark::State& state, double mean, double worst) const {
    if (frames == 0 || !(wall > 0)) return;
    const double full = wall / frames;
    state.counters["full_ms"] = full;
    state.counters["of_full"] = mean / full;
    state.counters["worst_of_full"] = worst / full;
  }
};

// Times `frames` (each a step and the frame after it) and reports them
// beside the full redraw.
template <typename Step>
void timed_frames(benchmark::State& state, Siblings& b, Step&& step) {
  double wall = 0;
  double cpu = 0;
  const std::uint64_t redrawn_before = b.gpu().partial_canvas_frames();
  const std::uint64_t damage_before = b.gpu().damage_frames();
  for (auto _ : state) {
    const double started = wall_ms();
    const double before = process_cpu_ms();
    step();
    b.frame();
    cpu += process_cpu_ms() - before;
    wall += wall_ms() - started;
  }
  const double frames = double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["all_cpu_ms"] = cpu / frames;
  if (b.full_ms > 0) state.counters["of_full"] = wall / frames / b.full_ms;
  state.counters["partial"] = double(b.gpu().partial_canvas_frames() - redrawn_before) / frames;
  state.counters["damage"] = double(b.gpu().damage_frames() - damage_before) / frames;
}

void full_redraw(benchmark::State& state, Siblings& b) {
  b.start();
  double wall = 0;
  double cpu = 0;
  std::uint64_t drawn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ready_full_redraw(b);
    state.ResumeTiming();
    const double started = wall_ms();
    const double before = process_cpu_ms();
    b.frame();
    cpu += process_cpu_ms() - before;
    wall += wall_ms() - started;
    const FrameStats& last = b.editor->canvas_frame().frame_times().last;
    drawn = last.visited - last.culled;
  }
  const double frames = double(std::max<std::int64_t>(state.iterations(), 1));
  b.full_ms = wall / frames;
  state.counters["all_cpu_ms"] = cpu / frames;
  state.counters["drawn_nodes"] = double(drawn);
}
void BM_SiblingsFullRedraw(benchmark::State& state) { full_redraw(state, Siblings::get()); }
BENCHMARK(BM_SiblingsFullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// A client's edit of one node, frame after frame: its fill colour or its
// place (one point to the right and back).
void edit_frames(benchmark::State& state, bool on_screen, bool move) {
  Siblings& b = Siblings::get();
  b.start();
  const domain::NodeId id = on_screen ? b.on_screen : b.off_screen;
  const domain::Transform3 place = b.node(id).transform;
  bool flip = false;
  timed_frames(state, b, [&] {
    flip = !flip;
    if (move) {
      domain::Transform3 next = place;
      if (flip) next.translation.x += 1.0F;
      b.edit(domain::command::SetTransform{b.scene, id, next});
    } else {
      const domain::Rgba colour = flip ? domain::Rgba{0.9F, 0.2F, 0.1F, 1} : domain::Rgba{0.1F, 0.6F, 0.9F, 1};
      b.edit(domain::command::SetFill{b.scene, id, {domain::Paint::one(colour)}});
    }
  });
}
void BM_SiblingsFillOnScreen(benchmark::State& state) { edit_frames(state, true, false); }
void BM_SiblingsMoveOnScreen(benchmark::State& state) { edit_frames(state, true, true); }
void BM_SiblingsFillOffScreen(benchmark::State& state) { edit_frames(state, false, false); }
void BM_SiblingsMoveOffScreen(benchmark::State& state) { edit_frames(state, false, true); }
BENCHMARK(BM_SiblingsFillOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiblingsMoveOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiblingsFillOffScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiblingsMoveOffScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One input step timed, then the frames of the moment after it untimed
// (the tile work the step left is done while nothing moves), then the view
// goes back. With argument 0 the tiles of the view stepped to are still
// cached from the step before (from the second step on): the frame
// composites them. With 1 every step starts from a view settled after
// every cache was emptied, so the view stepped to is seen for the first
// time: a pan finds its ring of tiles rendered, a zoom no tile of its own.
template <typename Step>
void step_frames(benchmark::State& state, Step&& step) {
  Siblings& b = Siblings::get();
  const bool fresh = state.range(0) != 0;
  b.start();
  double wall = 0;
  double cpu = 0;
  std::uint64_t redrawn = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      b.start();
      state.ResumeTiming();
    }
    const double started = wall_ms();
    const double before = process_cpu_ms();
    step(b.editor->camera());
    b.frame();
    cpu += process_cpu_ms() - before;
    wall += wall_ms() - started;
    redrawn += b.editor->canvas_frame().frame_times().last.redrawn;
    state.PauseTiming();
    b.settle();
    b.editor->camera() = b.home;
    b.settle();
    state.ResumeTiming();
  }
  const double frames = double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["all_cpu_ms"] = cpu / frames;
  if (b.full_ms > 0) state.counters["of_full"] = wall / frames / b.full_ms;
  state.counters["redrawn"] = double(redrawn) / frames;
}

// 200 points to the right (the window's scale is 1: 200 pixels).
void BM_SiblingsPan200(benchmark::State& state) {
  step_frames(state, [](camera::Camera2d& view) { view.center.x += 200.0F / view.zoom; });
}
BENCHMARK(BM_SiblingsPan200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wheel line in, about the middle of the view, and one out.
void BM_SiblingsZoomInStep(benchmark::State& state) {
  step_frames(state, [](camera::Camera2d& view) { view.zoom_by_at(1.12F, view.viewport.x / 2, view.viewport.y / 2); });
}
void BM_SiblingsZoomOutStep(benchmark::State& state) {
  step_frames(state, [](camera::Camera2d& view) { view.zoom_by_at(1.0F / 1.12F, view.viewport.x / 2, view.viewport.y / 2); });
}
BENCHMARK(BM_SiblingsZoomInStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiblingsZoomOutStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------ 1 000 nodes, tiles off

constexpr std::size_t kThousandNodes = 100;  // frames of ten nodes each

void BM_ThousandFullRedraw(benchmark::State& state) { full_redraw(state, Siblings::get(kThousandNodes)); }
BENCHMARK(BM_ThousandFullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the home view, settled, the frames of `steps` input steps, each
// timed on its own.
template <typename Step>
void gesture_frames(benchmark::State& state, Siblings& b, int steps, Step&& step) {
  b.start();
  double wall = 0;
  double worst = 0;
  std::uint64_t frames = 0;
  std::uint64_t collections = 0;
  std::uint64_t redrawn = 0;
  std::uint64_t around = 0;
  std::uint64_t pieces = 0;
  std::uint64_t panel_lists = 0;
  FullReference full;
  for (auto _ : state) {
    state.PauseTiming();
    // A full redraw of the view, then the gesture once untimed, so that the
    // timed round finds what the gesture's frames cache (glyphs at the
    // zoom stepped to, say) as a round after another does.
    b.editor->camera() = b.home;
    full.take(b);
    b.settle();
    for (int i = 0; i < steps; ++i) {
      step(b.editor->camera(), i);
      b.frame();
    }
    b.editor->camera() = b.home;
    b.settle();
    const std::uint64_t collected = b.gpu().canvas_collections();
    const std::uint64_t covered = b.gpu().covered_canvas_frames();
    const std::uint64_t partial = b.gpu().partial_canvas_frames();
    const std::uint64_t lists = band_list_cache_figures().collected;
    state.ResumeTiming();
    for (int i = 0; i < steps; ++i) {
      const double started = wall_ms();
      step(b.editor->camera(), i);
      b.frame();
      const double took = wall_ms() - started;
      wall += took;
      worst = std::max(worst, took);
      frames += 1;
      redrawn += b.editor->canvas_frame().frame_times().last.redrawn;
    }
    collections += b.gpu().canvas_collections() - collected;
    around += b.gpu().covered_canvas_frames() - covered;
    pieces += b.gpu().partial_canvas_frames() - partial;
    panel_lists += band_list_cache_figures().collected - lists;
  }
  const double n = double(std::max<std::uint64_t>(frames, 1));
  full.report(state, wall / n, worst);
  state.counters["collections"] = double(collections) / n;
  state.counters["redrawn"] = double(redrawn) / n;
  state.counters["around_panels"] = double(around) / n;
  // Frames that drew the canvas again only where it changed.
  state.counters["partial"] = double(pieces) / n;
  state.counters["panel_lists"] = double(panel_lists) / n;
}

// 200 points to the right as five wheel lines of 40.
void BM_ThousandPan200(benchmark::State& state) {
  gesture_frames(state, Siblings::get(kThousandNodes), 5, [](camera::Camera2d& view, int) { view.center.x += 40.0F / view.zoom; });
}
BENCHMARK(BM_ThousandPan200)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wheel line in about the middle of the view, then one back out.
void BM_ThousandZoomStep(benchmark::State& state) {
  gesture_frames(state, Siblings::get(kThousandNodes), 2, [](camera::Camera2d& view, int i) {
    const float factor = i == 0 ? 1.12F : 1.0F / 1.12F;
    view.zoom_by_at(factor, view.viewport.x / 2, view.viewport.y / 2);
  });
}
BENCHMARK(BM_ThousandZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------ cards with the panels, 1600 × 1000

// 140 cards of five nodes (700 nodes), in rows of 14: a rounded white card,
// every third and the last with a drop shadow (48), holding a photo, a
// title, a line of text and a badge. Four 64 × 64 photos are uploaded.
struct CardsPage {
  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  std::vector<domain::AssetId> photos;

  CardsPage() {
    constexpr std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
    for (std::uint8_t k = 0; k < 4; ++k) {
      const std::array<std::uint8_t, 2> seed{'p', k};
      photos.push_back(domain::AssetId::from_content(seed));
    }
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    for (int i = 0; i < 140; ++i) {
      domain::Frame card = domain::Frame::with_size(180, 130);
      card.corner_radius = {8, 8, 8, 8};
      domain::Node node = scene_draw::new_node_owned_name("Card", domain::NodeData{card});
      node.transform.translation = {float(i % 14) * 200.0F, float(i / 14) * 150.0F, 0};
      if (i % 3 == 0 || i == 139) {
        node.effects.push_back(domain::Effect{domain::Effect::DropShadow{{0, 4}, 12, 0, {0, 0, 0, 0.25F}, true}});
      }
      const domain::NodeId id = node.id;
      (void)scene.insert(scene.root(), std::move(node), end);
      domain::Frame photo = domain::Frame::with_size(164, 64);
      photo.fill = {domain::Paint{domain::Paint::Image{photos[std::size_t(i) % photos.size()], domain::ImageFit::Fill}}};
      domain::Node photo_node = scene_draw::new_node_owned_name("Photo", domain::NodeData{photo});
      photo_node.transform.translation = {8, 8, 0};
      (void)scene.insert(id, std::move(photo_node), end);
      domain::Node title = scene_draw::new_node_owned_name("Title", scene_draw::single_span_text("Card title", "Inter", 14));
      title.transform.translation = {8, 78, 0};
      (void)scene.insert(id, std::move(title), end);
      domain::Node line =
          scene_draw::new_node_owned_name("Line", scene_draw::single_span_text("A line of body text", "Inter", 11));
      line.transform.translation = {8, 100, 0};
      (void)scene.insert(id, std::move(line), end);
      domain::Frame badge = domain::Frame::with_size(24, 14);
      badge.corner_radius = {7, 7, 7, 7};
      badge.fill = domain::Paint::one(domain::Rgba{0.2F, 0.5F, 0.95F, 1});
      domain::Node badge_node = scene_draw::new_node_owned_name("Badge", domain::NodeData{badge});
      badge_node.transform.translation = {148, 80, 0};
      (void)scene.insert(id, std::move(badge_node), end);
    }
    page = scene.id();
    document.add_scene(std::move(scene));
  }
};

application::images::DecodedImage bench_photo(int seed) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      bytes.insert(bytes.end(), {std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t(seed * 60), 255});
    }
  }
  return must(application::images::DecodedImage::new_rgba8_srgb(64, 64,
                                                                 application::images::PixelBuffer::copy_of(bytes)));
}

Siblings& cards() {
  static Siblings& made = [] -> Siblings& {
    CardsPage page;
    camera::Camera2d home;
    home.zoom = 0.6F;
    home.center = {1400, 760};
    Siblings& b = Siblings::open(std::move(page.document), page.page, home, 1600, 1000);
    for (std::size_t k = 0; k < page.photos.size(); ++k) {
      if (!b.gpu().upload_image(page.photos[k], bench_photo(int(k)))) throw std::runtime_error("photo refused");
    }
    return b;
  }();
  return made;
}

void BM_CardsFullRedraw(benchmark::State& state) { full_redraw(state, cards()); }
BENCHMARK(BM_CardsFullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Space-drag: five steps of 24 pixels to the right.
void BM_CardsPanStep(benchmark::State& state) {
  gesture_frames(state, cards(), 5, [](camera::Camera2d& view, int) { view.center.x += 24.0F / view.zoom; });
}
BENCHMARK(BM_CardsPanStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wheel line in about the middle of the view, then one back out.
void BM_CardsZoomStep(benchmark::State& state) {
  gesture_frames(state, cards(), 2, [](camera::Camera2d& view, int i) {
    const float factor = i == 0 ? 1.12F : 1.0F / 1.12F;
    view.zoom_by_at(factor, view.viewport.x / 2, view.viewport.y / 2);
  });
}
BENCHMARK(BM_CardsZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pointer moving between two buttons of the top bar: each frame changes
// only a hover highlight in a panel.
void BM_CardsPanelHover(benchmark::State& state) {
  Siblings& b = cards();
  // The panels are built by the first frame, which a run of this benchmark
  // alone has not drawn yet.
  b.start();
  std::vector<float> buttons;
  std::optional<domain::NodeId> last;
  for (float x = 4; x < 1600 && buttons.size() < 2; x += 8) {
    const std::optional<ui::Target> found = b.editor->bands().hovered_control(x, 24);
    if (found && found->id != last) {
      buttons.push_back(found->anchor.x + found->anchor.width / 2);
      last = found->id;
    }
  }
  if (buttons.size() < 2) throw std::runtime_error("no two buttons in the top bar");
  gesture_frames(state, b, 2, [&](camera::Camera2d&, int i) {
    b.editor->route_window_input(shell::events::CursorMoved{double(buttons[std::size_t(i)]), 24.0});
  });
}
BENCHMARK(BM_CardsPanelHover)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------ a drag of 48 cards

// Forty-eight of the cards selected, as a person would: with argument 0 a
// marquee's block of four rows of twelve (16 of them with shadows), with 1
// the 48 cards with drop shadows, spread over the page. The pointer goes
// through the window's own input, as the window's events hand it on.
struct CardDrag {
  Siblings& b = cards();
  domain::NodeId pressed;
  domain::Transform3 start;
  // Where the pointer presses: a bare corner of a selected card inside the
  // selection (row 1, column 5 of the block; row 4, column 7 of the
  // shadows), away from its children and from the selection's handles.
  base::Vec2 at;

  explicit CardDrag(bool shadows) {
    const domain::Scene& page = *b.editor->context().session.document().scene(b.scene);
    const std::vector<domain::NodeId>& all = page.node(page.root())->children;
    std::vector<domain::NodeId> selected;
    for (std::size_t i = 0; i < all.size() && selected.size() < 48; ++i) {
      const bool in_block = i / 14 < 4 && i % 14 < 12;
      if (shadows ? !page.node(all[i])->effects.empty() : in_block) selected.push_back(all[i]);
    }
    for (std::size_t i = 0; i < all.size() && selected.size() < 48; ++i) {
      if (page.node(all[i])->effects.empty()) selected.push_back(all[i]);
    }
    pressed = all[shadows ? 63 : 19];
    start = page.node(pressed)->transform;
    at = b.home.scene_to_screen({start.translation.x + 170, start.translation.y + 118});
    b.editor->selection_operations().set_selection(std::move(selected));
    b.editor->camera() = b.home;
    // The last run pressed at this very place: a press within the
    // double-click span of it would be a double click, which enters the
    // card instead of dragging the selection.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  ~CardDrag() { b.editor->selection_operations().set_selection({}); }

  void send(const shell::WindowEvent& event) { b.editor->route_window_input(event); }
  void pointer(float dx) { send(shell::events::CursorMoved{at.x + dx, at.y}); }
  // Pressed at `dx` from the press place: whether that began a drag of the
  // whole selection.
  bool press(float dx) {
    pointer(dx);
    send(shell::events::MouseInput{true, shell::MouseButton::left});
    const auto& drag = b.editor->tools().transform().drag();
    return drag && drag->items.size() == b.editor->context().session.selection().size();
  }
  void release() { send(shell::events::MouseInput{false, shell::MouseButton::left}); }
  bool moved() const { return b.node(pressed).transform != start; }
};

// The inspector's rebuild and layout in the frames that rebuilt it, as the
// editor times them for its log line: their median in microseconds.
struct InspectorRebuilds {
  const window::Bands& bands;
  std::uint64_t seen = bands.inspector_rebuilds();
  std::vector<double> samples;

  // Takes the rebuild of the frames since the last call, if there was one.
  void take() {
    if (bands.inspector_rebuilds() != seen) samples.push_back(bands.last_inspector_rebuild_us());
    seen = bands.inspector_rebuilds();
  }
  void report(benchmark::State& state) {
    state.counters["inspector_frames"] = double(samples.size());
    if (samples.empty()) return;
    std::ranges::sort(samples);
    state.counters["inspector_us"] = samples[samples.size() / 2];
  }
};

// The drag's steps: pressed on the selection, then 24 pixels a step to the
// right and back, each step's frame timed (the move of the 48 trees is
// previewed straight on the document, as the transform tool does it).
void BM_CardsDragStep(benchmark::State& state) {
  CardDrag drag(state.range(0) != 0);
  if (!drag.press(0)) {
    state.SkipWithError("the press did not start a drag of the selection");
    return;
  }
  // Out by three steps and back by three, so every round starts where the
  // press was.
  constexpr std::array<float, 6> offsets{24, 48, 72, 48, 24, 0};
  InspectorRebuilds inspector{drag.b.editor->bands()};
  bool moved = false;
  gesture_frames(state, drag.b, int(offsets.size()), [&](camera::Camera2d&, int i) {
    // The frame before this step, unless it was the last of a round: the
    // round's settling frames come between.
    if (i != 0) inspector.take();
    inspector.seen = drag.b.editor->bands().inspector_rebuilds();
    drag.pointer(offsets[std::size_t(i)]);
    if (i == 1) moved = moved || drag.moved();
  });
  drag.release();
  if (!moved) state.SkipWithError("the drag moved nothing");
  inspector.report(state);
}
BENCHMARK(BM_CardsDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The inspector rebuilt for the selection the drag moved: each iteration a
// drag by 24 pixels, to the right and back in turn, released (the move
// recorded as one step), and the frame after the release timed.
void BM_CardsInspectorRebuild(benchmark::State& state) {
  CardDrag drag(state.range(0) != 0);
  drag.b.start();
  InspectorRebuilds inspector{drag.b.editor->bands()};
  float place = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const float to = place == 0 ? 24.0F : 0.0F;
    if (!drag.press(place)) {
      state.SkipWithError("the press did not start a drag of the selection");
      break;
    }
    drag.pointer(to);
    drag.b.frame();
    place = to;
    inspector.seen = drag.b.editor->bands().inspector_rebuilds();
    state.ResumeTiming();
    drag.release();
    drag.b.frame();
    inspector.take();
  }
  inspector.report(state);
  if (place != 0) {
    (void)drag.press(place);
    drag.pointer(0);
    drag.release();
  }
}
BENCHMARK(BM_CardsInspectorRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
