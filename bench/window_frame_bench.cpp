// The editor window's frame on lavapipe with a 10 000-node scene, through
// `render_frame_timed` into a screenshot target, each frame waited for: a
// full redraw of the view (every renderer cache emptied by a memory-pressure
// change first, the kept canvas dropped) beside the frame after one node moved by `apply_command`.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <sys/resource.h>

#include "domain/document/document.hpp"
#include "editor/editor_window.hpp"
#include "bench_gpu.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

struct EditorWindow::FrameTesting {
  static void install(EditorWindow& w, Gpu gpu) { w.gpu_ = std::make_unique<Gpu>(std::move(gpu)); }
  static void set_view(EditorWindow& w, const camera::Camera2d& view) { w.camera_ = view; }
  static Gpu& gpu(EditorWindow& w) { return *w.gpu_; }
};

}  // namespace florn::renderer::window

namespace {

using namespace florn;
using namespace florn::renderer;
using Testing = window::EditorWindow::FrameTesting;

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

struct Bench {
  gpu::Instance instance;
  gpu::Device device;
  gpu::Queue queue;
  std::unique_ptr<window::EditorWindow> editor;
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
      gpu::SurfaceConfiguration configuration = bench::bench_surface(kWidth, kHeight);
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
      b->editor = window::EditorWindow::create(window::WindowConfig{}, std::move(document));
      Testing::install(*b->editor, must(Gpu::assemble(std::nullopt, adapter, b->device, b->queue, configuration,
                                                      GridStyle{20.0f, 1.0f, {0x17, 0x17, 0x17},
                                                                {0x40, 0x40, 0x40}})));
      camera::Camera2d camera;
      camera.zoom = 0.75F;
      camera.viewport = {float(kWidth), float(kHeight)};
      camera.center = {500, 500};
      Testing::set_view(*b->editor, camera);
      b->capture = must(b->device.create_texture({"bench capture", {kWidth, kHeight, 1}, 1, 1,
                                                  gpu::TextureFormat::rgba8unorm_srgb,
                                                  gpu::TextureUsage::render_attachment |
                                                      gpu::TextureUsage::copy_src,
                                                  {}}));
      return b;
    }();
    return *bench;
  }

  void frame() {
    window::EditorWindow::FrameResult result;
    editor->render_frame_timed(result, capture);
    if (!result) throw std::runtime_error(result.error().message());
    if (auto waited = device.poll(gpu::Maintain::wait()); !waited) throw std::runtime_error("wait");
  }

  void move_one() {
    domain::Transform3 next = place;
    flip = !flip;
    if (flip) next.translation.x += 3.0F;
    if (!editor->apply_command(domain::command::SetTransform{scene, moved, next})) throw std::runtime_error("move");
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
    Gpu& gpu = Testing::gpu(*b.editor);
    gpu.set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
    gpu.set_text_preview(std::nullopt);
    state.ResumeTiming();
    const double before = process_cpu_ms();
    b.frame();
    cpu += process_cpu_ms() - before;
  }
  state.counters["all_cpu_ms"] = cpu / double(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["collections"] = double(Testing::gpu(*b.editor).canvas_collections());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneNodeMove(benchmark::State& state) {
  Bench& b = Bench::get();
  // Warm: tiling switches on and the view's tiles fill, eight a frame.
  platform::raise_memory_pressure();
  for (int i = 0; i < 16; ++i) b.frame();
  const std::uint64_t partial = Testing::gpu(*b.editor).partial_canvas_frames();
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
      double(Testing::gpu(*b.editor).partial_canvas_frames() - partial) / double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_OneNodeMove)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
