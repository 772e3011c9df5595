// Canvas tiles on lavapipe with a 10 000-node scene: a full redraw of the
// view (dot grid, scene walk, preparation, one display-list pass, resolve,
// submitted and waited for) beside the tiled frame after a one-node edit
// (cached tiles composited over the background in one pass, the edited
// tile's rectangle collected and drawn live under its scissor, resolve,
// submitted and waited for); and the canvas frame through `Gpu::render`
// drawing the whole view beside the frame where only the selection moved
// (the retained canvas copied, the selection drawn over it). Then the real
// frames through `Gpu::render` with tiling on: a full redraw (every cache
// emptied by a memory-pressure change, the kept picture dropped) beside the
// frame after one node was moved by a document edit, its outline following
// it (the edited rectangle redrawn over the last finished picture and
// resolved into the target, which holds the frame before). Their
// process CPU (lavapipe's threads included) is counted too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

#include <sys/resource.h>

#include "domain/document/document.hpp"
#include "bench_gpu.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/tiles/gpu_tile_source.hpp"
#include "renderer/core/tiles/tiled_frame.hpp"
#include "renderer/testing/offscreen.hpp"

namespace {

using namespace florn;
using namespace florn::renderer;

template <typename T, typename E>
T must(std::expected<T, E> value) {
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;

struct Bench {
  gpu::Instance instance;
  gpu::Device device;
  gpu::Queue queue;
  std::optional<Gpu> gpu;
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  camera::Camera2d camera;
  renderer::testing::OffscreenTarget target;
  domain::NodeId moved;
  bool flip = false;

  static Bench& get() {
    static Bench* bench = [] {
      bench::BenchGpu opened = bench::open_bench_gpu();
      auto* b = new Bench;
      b->instance = std::move(opened.instance);
      const gpu::Adapter adapter = opened.adapter;
      b->device = std::move(opened.device);
      b->queue = std::move(opened.queue);
      gpu::SurfaceConfiguration configuration = bench::bench_surface(kWidth, kHeight);
      b->gpu.emplace(must(Gpu::assemble(std::nullopt, adapter, b->device, b->queue, configuration,
                                        GridStyle{20.0f, 1.0f, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}})));
      domain::Scene scene =
          domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
      for (int i = 0; i < 10000; ++i) {
        domain::Frame payload = domain::Frame::with_size(8, 8);
        payload.fill = domain::Paint::one(domain::Rgba{float(i % 7) / 7.0F, 0.4F, 0.8F, 1});
        domain::Node node = scene_draw::new_node_owned_name("Frame", domain::NodeData{payload});
        node.transform.translation = base::Vec3{float(i % 100) * 10.0F, float(i / 100) * 10.0F, 0.0F};
        if (i == 5050) b->moved = node.id;
        if (!scene.insert(scene.root(), std::move(node), std::numeric_limits<std::uint64_t>::max())) {
          throw std::runtime_error("insert refused");
        }
      }
      b->scene = b->document.add_scene(std::move(scene));
      b->camera.zoom = 0.75F;
      b->camera.viewport = {float(kWidth), float(kHeight)};
      b->camera.center = {500, 500};
      b->target = renderer::testing::OffscreenTarget::create(b->device, kWidth, kHeight);
      return b;
    }();
    return *bench;
  }

  const domain::Scene& drawn() const { return *document.scene(scene); }

  scene_draw::DrawList collect(const camera::Camera2d& view) const {
    scene_draw::DrawList list = scene_draw::collect(drawn(), view);
    std::vector<domain::SceneId> ancestors;
    scene_draw::finish_list(0, document, list, ancestors, 0);
    return list;
  }

  void submit_and_wait(PassSet& passes) {
    const gpu::SubmissionIndex index =
        submit_with_staging(queue, gpu->canvas_staging(), std::move(passes.encoder()));
    (void)device.poll(gpu::Maintain::wait_for(index));
  }
};

void prepare_and_draw(PassSet& passes, const scene_draw::DrawList& list, const camera::Camera2d& view,
                      const renderer::testing::OffscreenTarget& target, const std::optional<ScissorRect>& scissor,
                      const std::optional<gpu::TextureView>& resolve) {
  passes.placeholder_quad_base = list.quads.size();
  passes.composite_base = list.instances.size();
  passes.prepare_list(list, view);
  passes.draw_display_list(target.colour_view, target.stencil_view, list, scissor, resolve);
}

void resolve(PassSet& passes, const renderer::testing::OffscreenTarget& target) {
  gpu::RenderPassDescriptor d;
  d.label = "resolve";
  d.color_attachments.push_back(
      {target.colour_view, target.resolve_view, gpu::LoadOp::load, gpu::StoreOp::discard, {}});
  passes.encoder().begin_render_pass(d).end();
}

void BM_FullRedraw(benchmark::State& state) {
  Bench& b = Bench::get();
  PassRenderers renderers = b.gpu->canvas_renderers().pass_renderers();
  std::uint64_t drawn = 0;
  for (auto _ : state) {
    PassSet passes(b.device, b.queue, b.gpu->canvas_staging(), renderers);
    const scene_draw::DrawList list = b.collect(b.camera);
    drawn = list.visited - list.culled;
    b.gpu->dot_grid().draw(b.queue, passes.encoder(), b.target.colour_view, std::nullopt, b.camera);
    prepare_and_draw(passes, list, b.camera, b.target, std::nullopt, std::nullopt);
    resolve(passes, b.target);
    b.submit_and_wait(passes);
  }
  state.counters["drawn_nodes"] = double(drawn);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_TiledFrameAfterOneNodeEdit(benchmark::State& state) {
  Bench& b = Bench::get();
  PassRenderers renderers = b.gpu->canvas_renderers().pass_renderers();
  CanvasTiles tiles;
  tiles.set_auto_on(true);
  tiles.record_motion(b.camera);
  tiles.record_motion(b.camera);
  tiles.begin_frame(0);
  TilePlan plan = *tiles.plan(b.camera);
  plan.ring.clear();
  for (int call = 0; call < 8 && live_tiles(tiles, plan).size() > 0; ++call) {
    PassSet passes(b.device, b.queue, b.gpu->canvas_staging(), renderers);
    GpuTileSource source(b.device, gpu::TextureFormat::rgba8unorm_srgb, b.document, b.drawn(), passes, renderers);
    tiles.ensure(source, plan);
    b.submit_and_wait(passes);
  }
  // One node near the middle of the view was moved.
  tiles.invalidate(TileInvalidation::of({{500, 500, 508, 508}}));
  tiles.add_damage({{500, 500, 508, 508}});
  std::size_t composited = 0;
  for (auto _ : state) {
    PassSet passes(b.device, b.queue, b.gpu->canvas_staging(), renderers);
    const std::vector<ScissorRect> live = live_rectangles(live_tiles(tiles, plan), plan.snapped.viewport);
    const std::vector<std::size_t> composite = composite_tiles(tiles, plan, live);
    composited = composite.size();
    record_tile_composite(tiles, b.device, b.gpu->canvas_staging(), passes.encoder(), b.target.colour_view, plan,
                          composite, live, b.gpu->dot_grid().uniform_block(plan.snapped));
    for (const LiveList& l : collect_live_lists(b.document, b.drawn(), plan, live, {})) {
      prepare_and_draw(passes, l.list, plan.snapped, b.target, l.rect, std::nullopt);
    }
    resolve(passes, b.target);
    b.submit_and_wait(passes);
  }
  state.counters["composited_tiles"] = double(composited);
  state.counters["visible_tiles"] = double(plan.visible.size());
}
BENCHMARK(BM_TiledFrameAfterOneNodeEdit)->Unit(benchmark::kMillisecond);

// A selection outline with its eight handles at `x` (scene units), in the
// overlay slot the editor draws selections in.
selection::OverlayStack selection_at(float x) {
  selection::OverlayStack stack;
  scene_draw::QuadDraw outline;
  outline.axes = {1, 0, 0, 1};
  outline.place = {x, 480, 60, 40};
  outline.color = {0.1F, 0.5F, 1.0F, 1.0F};
  outline.stroke_width = 1.5F;
  stack.layers[0].quads.push_back(outline);
  for (int i = 0; i < 8; ++i) {
    scene_draw::QuadDraw handle = outline;
    handle.place = {x - 3 + float(i % 3) * 30, 477 + float(i / 3) * 20, 6, 6};
    handle.color = {1, 1, 1, 1};
    handle.stroke_width = 0;
    stack.layers[0].quads.push_back(handle);
  }
  return stack;
}

// Drops the kept picture and the cached draw list, as a new text preview
// would.
void forget_picture(Gpu& gpu) {
  gpu.set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
  gpu.set_text_preview(std::nullopt);
}

void render_and_wait(Bench& b, const selection::OverlayStack& stack, FrameStats& stats) {
  import::ImportedMeshes meshes;
  auto done = b.gpu->render(b.document, b.scene, b.camera, stack, meshes, std::optional<gpu::Texture>(b.target.resolve));
  if (!done) throw std::runtime_error(done.error().message());
  stats = *done;
  (void)b.device.poll(gpu::Maintain::wait());
}

// The canvas frame through `Gpu::render` drawing the whole view: the scene
// collected again, prepared and drawn over the dot grid, resolved into the
// retained canvas, the selection over it, resolved, submitted and waited
// for. Tiling is held off so that the scene itself is drawn.
void BM_CanvasFrameWhole(benchmark::State& state) {
  Bench& b = Bench::get();
  FrameStats stats;
  std::uint64_t redrawn = 0;
  float x = 300;
  for (auto _ : state) {
    forget_picture(*b.gpu);
    b.gpu->canvas_tiles().set_auto_on(false);
    x = x > 700 ? 300 : x + 7;
    render_and_wait(b, selection_at(x), stats);
    redrawn += stats.redrawn;
  }
  state.counters["drawn_nodes"] = double(stats.visited - stats.culled);
  state.counters["redrawn"] = double(redrawn) / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_CanvasFrameWhole)->Unit(benchmark::kMillisecond);

// The same view where only the selection moved: the retained canvas copied
// into the frame's samples, the selection over it, resolved, submitted and
// waited for.
void BM_CanvasFrameOverlayOnly(benchmark::State& state) {
  Bench& b = Bench::get();
  FrameStats stats;
  forget_picture(*b.gpu);
  // Until the picture is kept and the tile work it owes is done.
  for (int i = 0; i < 64; ++i) {
    render_and_wait(b, selection_at(300), stats);
    if (stats.redrawn == 0 && b.gpu->canvas_tiles().pending() == 0) break;
  }
  std::uint64_t redrawn = 0;
  float x = 300;
  for (auto _ : state) {
    x = x > 700 ? 300 : x + 7;
    render_and_wait(b, selection_at(x), stats);
    redrawn += stats.redrawn;
  }
  state.counters["redrawn"] = double(redrawn) / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_CanvasFrameOverlayOnly)->Unit(benchmark::kMillisecond);

// CPU time of every thread of the process, in milliseconds.
double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// An outline around the moved node, in the selection's overlay slot.
selection::OverlayStack outline_of_moved(const Bench& b) {
  const domain::Node* node = b.drawn().node(b.moved);
  selection::OverlayStack stack;
  scene_draw::QuadDraw outline;
  outline.axes = {1, 0, 0, 1};
  outline.place = {node->transform.translation.x - 1, node->transform.translation.y - 1, 10, 10};
  outline.color = {0.1F, 0.5F, 1.0F, 1.0F};
  outline.stroke_width = 1.5F;
  stack.layers[0].quads.push_back(outline);
  return stack;
}

// The full redraw of the view through `Gpu::render`: caches emptied by a
// memory-pressure change and the kept picture dropped first, so the scene
// is collected and drawn whole.
void BM_RenderFullRedraw(benchmark::State& state) {
  Bench& b = Bench::get();
  b.gpu->canvas_tiles().set_auto_on(true);
  FrameStats stats;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::raise_memory_pressure();
    forget_picture(*b.gpu);
    state.ResumeTiming();
    const double before = process_cpu_ms();
    render_and_wait(b, outline_of_moved(b), stats);
    cpu += process_cpu_ms() - before;
  }
  state.counters["all_cpu_ms"] = cpu / double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["drawn_nodes"] = double(stats.visited - stats.culled);
}
BENCHMARK(BM_RenderFullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame through `Gpu::render` after one node was moved by a document
// edit (back and forth), tiling on and the view's tiles cached.
void BM_RenderTiledAfterOneNodeEdit(benchmark::State& state) {
  Bench& b = Bench::get();
  b.gpu->canvas_tiles().set_auto_on(true);
  platform::raise_memory_pressure();
  forget_picture(*b.gpu);
  FrameStats stats;
  // Warm: the view's tiles fill, eight a frame.
  for (int i = 0; i < 16; ++i) render_and_wait(b, outline_of_moved(b), stats);
  const std::uint64_t partial = b.gpu->partial_canvas_frames();
  const std::uint64_t damage = b.gpu->damage_frames();
  const std::uint64_t resolves = b.gpu->partial_resolves();
  double cpu = 0;
  for (auto _ : state) {
    const double before = process_cpu_ms();
    b.flip = !b.flip;
    const float dx = b.flip ? 3.0F : -3.0F;
    if (!b.document.scene_mut(b.scene)->edit_node(b.moved, [&](domain::Node& n) { n.transform.translation.x += dx; })) {
      throw std::runtime_error("edit refused");
    }
    render_and_wait(b, outline_of_moved(b), stats);
    cpu += process_cpu_ms() - before;
  }
  const double frames = double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["all_cpu_ms"] = cpu / frames;
  // The shares of frames drawn over the retained canvas and of those drawn
  // only inside their damage.
  state.counters["partial"] = double(b.gpu->partial_canvas_frames() - partial) / frames;
  state.counters["damage"] = double(b.gpu->damage_frames() - damage) / frames;
  // And of those that resolved only what changed since the last frame.
  state.counters["part_resolved"] = double(b.gpu->partial_resolves() - resolves) / frames;
}
BENCHMARK(BM_RenderTiledAfterOneNodeEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
