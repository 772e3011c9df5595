// Captures and exports on request, in process on lavapipe with the real
// capture and export workers: a 1 000-node frame, "screenshotframe" at 1024
// from the posted request to its reply (the window renders and starts the
// readback; the capture worker finishes it, encodes the BMP and writes the
// file; the window answers) beside `Gpu::render_clean_export` plus the
// readback's `finish` alone (target: at most 3x), and the main thread's
// busy time in that road beside the render call alone (target: at most
// 1.5x). The BMP encode of the same picture is timed alone for its share;
// the landed "exportpng" road at 1024 x 1024 (render, PNG encode and
// commit into an approved root) gives the same two figures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/images/image_store.hpp"
#include "editor/testing/window_rig.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/workers/workers.hpp"
#include "bench_gpu.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "protocol/capture/bmp.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace {

using namespace florn;
using namespace florn::renderer;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Unwraps the value or throws the error's text, so a failed setup step stops the run at once. The
// branch is chosen at compile time because a plain string error has no message() to call.
template <typename T, typename E>
T must(std::expected<T, E> value) {
  if (!value) {
    if constexpr (std::is_same_v<E, std::string>) {
      throw std::runtime_error(value.error());
    } else {
      throw std::runtime_error(value.error().message());
    }
  }
  return std::move(*value);
}

constexpr std::uint32_t kEdge = 1024;

// Reads a steady clock, so a change of the system time cannot bend a figure.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The one editor, with its GPU, loop and workers, that the request and render benchmarks share.
// They must run on the thread that calls them, as that thread plays the window's main thread.
struct Bench {
  gpu::Instance instance;
  gpu::Device device;
  gpu::Queue queue;
  window::testing::WindowLoop loop;
  std::unique_ptr<window::WindowRig> editor;
  fs::path folder;
  std::shared_ptr<infrastructure::storage::ScopedPackageStore> store;
  domain::SceneId scene;
  domain::NodeId board;

  // Built on the first call and kept for the whole process. The object is never deleted, so no
  // destructor of the GPU, the editor or the workers runs at exit; main waits for the device and
  // removes the folder itself.
  static Bench& get() {
    static Bench* bench = [] {
      bench::BenchGpu opened = bench::open_bench_gpu();
      auto* b = new Bench;
      b->instance = std::move(opened.instance);
      const gpu::Adapter adapter = opened.adapter;
      b->device = std::move(opened.device);
      b->queue = std::move(opened.queue);
      gpu::SurfaceConfiguration configuration = bench::bench_surface(1024, 768);

      // The board: one frame holding 999 filled frames and rectangles.
      domain::Document document = domain::Document::untitled();
      domain::Scene scene =
          domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
      domain::Frame holder = domain::Frame::with_size(1000, 1000);
      holder.fill = domain::Paint::one(domain::Rgba{1, 1, 1, 1});
      domain::Node board = scene_draw::new_node_owned_name("Board", domain::NodeData{holder});
      // The id is kept here because the node is moved into the scene on the next line, and the
      // tiles below are inserted under it.
      b->board = board.id;
      (void)scene.insert(scene.root(), std::move(board), std::numeric_limits<std::uint64_t>::max());
      // With the board these make 1 000 nodes: 500 frames at the even numbers and 499 closed paths
      // at the odd ones.
      for (int i = 0; i < 999; ++i) {
        const domain::Rgba colour{static_cast<float>(i % 7) / 7.0F, 0.4F, static_cast<float>(i % 5) / 5.0F, 1};
        domain::NodeData data;
        if (i % 2 == 0) {
          domain::Frame frame = domain::Frame::with_size(24, 24);
          frame.fill = domain::Paint::one(colour);
          data = domain::NodeData{frame};
        } else {
          domain::Path path;
          const std::array<base::Vec2, 4> corners{base::Vec2{0, 0}, base::Vec2{24, 0}, base::Vec2{24, 24},
                                                  base::Vec2{0, 24}};
          path.subpaths.push_back(domain::Subpath::polyline(corners, true));
          path.fill = domain::Paint::one(colour);
          data = domain::NodeData{std::move(path)};
        }
        domain::Node node = scene_draw::new_node_owned_name(i % 2 == 0 ? "Tile" : "Rectangle", std::move(data));
        // Places the tiles in 32 columns with a step of 31, which leaves 7 between tiles of 24.
        // Tile 998 lands in column 6 of row 31, at 190 and 965; the largest offset, 965, plus 24
        // is 989, still under the board's 1000.
        node.transform.translation = {static_cast<float>(i % 32) * 31.0F + 4, static_cast<float>(i / 32) * 31.0F + 4, 0};
        if (!scene.insert(b->board, std::move(node), std::numeric_limits<std::uint64_t>::max())) {
          throw std::runtime_error("insert refused");
        }
      }
      // The scene is complete before it is moved into the document, and the document before it is
      // moved into the rig.
      b->scene = document.add_scene(std::move(scene));
      b->editor = std::make_unique<window::WindowRig>(std::move(document));
      b->editor->install_gpu(must(Gpu::assemble(std::nullopt, adapter, b->device, b->queue, configuration,
                                                              GridStyle{20.0f, 1.0f, {0x17, 0x17, 0x17},
                                                                                {0x40, 0x40, 0x40}})));

      // The workers as the editor starts them, posting into the loop.
      const window::EventProxy proxy = b->loop.proxy();
      b->editor->work().put_worker(must(window::CaptureWorker::start([proxy](window::WorkerInbox<window::CaptureJob> inbox) {
            window::capture_worker_body(std::move(inbox), proxy, std::chrono::seconds(8));
          })));
      b->editor->work().put_worker(must(window::ExportWorker::start([proxy](window::WorkerInbox<window::ExportJob> inbox) {
            window::export_worker_body(std::move(inbox), proxy);
          })));
      // The process id in the name keeps runs beside each other out of one another's files.
      b->folder = fs::temp_directory_path() / fmt::format("florn-capture-bench-{}", ::getpid());
      // The project folder is made before the store opens it as its only root, the one the export
      // benchmark takes with front().
      fs::create_directories(b->folder / "project");
      b->store = must(infrastructure::storage::ScopedPackageStore::open({b->folder / "project"}));
      b->editor->set_export_store(b->store);
      // The board draws no image: the image worker is never asked.
      auto workspace = must(infrastructure::storage::TemporaryAssetWorkspace::create(b->folder));
      b->editor->images().install(1, workspace, nullptr);
      b->editor->work().put_worker(must(window::ImageWorker::start([](window::WorkerInbox<window::ImageJob> inbox) {
        while (inbox.next()) {
        }
      })));
      return b;
    }();
    return *bench;
  }

  struct Road {
    double total_ms = 0;
    // Leaves out the time spent waiting for the next event, so it is the part of the total during
    // which the window could do nothing else.
    double busy_ms = 0;  // in the window's handlers, on this (the main) thread
    // Starts as a refusal, so a road without an answer cannot pass for a success.
    protocol::Reply reply = protocol::Reply::refused("<no answer>");
  };

  // Posts `request` and hands the window every event the workers post until
  // the reply arrives.
  Road ask(protocol::Request request, std::optional<protocol::ProjectVersion> version) {
    // The channel is made before the clock starts, so only the request's own road is timed.
    Road road;
    auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
    const auto start = Clock::now();
    editor->request_dispatcher().handle_control_event(window::ControlEvent{protocol::RequestEnvelope{std::move(request), std::move(version)},
                                                      std::move(sender), protocol::ControlClaim::posted()});
    road.busy_ms += ms_since(start);
    for (;;) {
      // Looked at before waiting for an event, because the window answers from inside a handler. A
      // request refused at once thus returns without any worker event, and after the last handler
      // no further wait is added.
      if (auto answered = receiver.try_recv()) {
        road.total_ms = ms_since(start);
        // The outcome is a variant whose alternatives each carry a reply, so one generic visitor
        // moves it out whichever came.
        road.reply = std::visit([](auto& o) { return std::move(o.reply); }, answered->value);
        return road;
      }
      // Waiting with a limit turns a lost worker event into an error after 20 s instead of a hang.
      auto event = loop.next(std::chrono::seconds(20));
      if (!event) throw std::runtime_error("no worker event came");
      const auto handled = Clock::now();
      (void)editor->handle_user_event(std::move(*event));
      road.busy_ms += ms_since(handled);
    }
  }

  // The render call alone and, after it, the readback's finish.
  std::pair<double, double> render_and_finish(std::uint32_t width, std::uint32_t height) {
    const auto start = Clock::now();
    auto readback = editor->gpu().render_clean_export(
        editor->context().session.document(),
        CleanExportRequest{std::nullopt, width, height, ExportTarget{scene, board}});
    // Taken before the readback is checked or finished, so it holds the render call alone.
    const double render_ms = ms_since(start);
    if (!readback) throw std::runtime_error(readback.error().message());
    auto image = std::move(*readback).finish(std::chrono::seconds(8));
    if (!image) throw std::runtime_error(image.error().message());
    benchmark::DoNotOptimize(image->bytes.data());
    return {render_ms, ms_since(start)};
  }
};

// Gives the empty string for a reply that is not a refusal, which leaves the callers' error text
// with its prefix only.
std::string refusal(const protocol::Reply& reply) {
  const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
  return refused != nullptr ? refused->message : std::string();
}

// Takes the totals by value because it sorts them. Both lists need at least one entry; the callers
// return before this when a request fails. For an even count the median is the upper of the middle
// two: of 4 values, the third smallest.
void report(benchmark::State& state, std::vector<double> totals, const std::vector<double>& busy) {
  std::ranges::sort(totals);
  state.counters["p50_ms"] = totals[totals.size() / 2];
  double sum = 0;
  for (const double b : busy) sum += b;
  state.counters["main_busy_ms"] = sum / static_cast<double>(busy.size());
}

void BM_ScreenshotFrame1024RequestToReply(benchmark::State& state) {
  Bench& b = Bench::get();
  std::vector<double> totals;
  std::vector<double> busy;
  for (auto _ : state) {
    Bench::Road road =
        b.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::ScreenshotFrame{b.scene, b.board, kEdge}}},
              std::nullopt);
    const auto* shot = std::get_if<protocol::Reply::Shot>(&road.reply.value);
    if (shot == nullptr) {
      state.SkipWithError(("screenshotframe: " + refusal(road.reply)).c_str());
      return;
    }
    totals.push_back(road.total_ms);
    busy.push_back(road.busy_ms);
    // Each request leaves a file behind; deleting it with the timer paused keeps the removal out
    // of the figure and the files from piling up.
    state.PauseTiming();
    std::error_code ignored;
    fs::remove(shot->path, ignored);
    state.ResumeTiming();
  }
  report(state, totals, busy);
}
// Real time is needed, as the readback, encode and file write happen on a worker thread that the
// main thread's CPU time does not count.
BENCHMARK(BM_ScreenshotFrame1024RequestToReply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportPng1024RequestToReply(benchmark::State& state) {
  Bench& b = Bench::get();
  std::vector<double> totals;
  std::vector<double> busy;
  for (auto _ : state) {
    protocol::PngExport png;
    png.target = protocol::PngExportTarget{protocol::PngExportTarget::Node{b.scene, b.board}};
    png.width = kEdge;
    png.height = kEdge;
    // Each pass writes the same board.png, so from the second one on the file is already there.
    png.overwrite = true;
    png.destination = application::exports::ExportLocator{b.store->roots().front().id, "board.png"};
    // The version is read anew on each pass, so the request names the project as it stands at that
    // moment.
    Bench::Road road = b.ask(protocol::Request{png}, b.editor->context().session.project_version());
    if (std::get_if<protocol::Reply::Exported>(&road.reply.value) == nullptr) {
      state.SkipWithError(("exportpng: " + refusal(road.reply)).c_str());
      return;
    }
    totals.push_back(road.total_ms);
    busy.push_back(road.busy_ms);
  }
  report(state, totals, busy);
}
BENCHMARK(BM_ExportPng1024RequestToReply)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the render call and the readback's finish, the render call
// reported on its own.
void BM_RenderCleanExportAndFinish1024(benchmark::State& state) {
  Bench& b = Bench::get();
  double render_ms = 0;
  std::vector<double> totals;
  for (auto _ : state) {
    const auto [render, total] = b.render_and_finish(kEdge, kEdge);
    render_ms += render;
    totals.push_back(total);
  }
  std::ranges::sort(totals);
  state.counters["p50_ms"] = totals[totals.size() / 2];
  // This is a mean over all passes, while the figure above is a median of render and finish
  // together.
  state.counters["render_call_ms"] = render_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderCleanExportAndFinish1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The capture worker's BMP encode of a 1024 x 1024 picture alone.
void BM_CaptureBmpEncode1024(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(std::size_t{kEdge} * kEdge * 4);
  // Gives the encoder varied bytes instead of one flat colour: byte 16 is 31, byte 132 is 255, and
  // byte 133 comes to 257 and wraps to 1.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 31) >> 4);
  for (auto _ : state) {
    auto encoded = protocol::capture::bmp(pixels, kEdge, kEdge, false);
    benchmark::DoNotOptimize(encoded.data());
  }
}
BENCHMARK(BM_CaptureBmpEncode1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Returns the bench the runs used, or builds it here when the chosen benchmarks did not need it.
  Bench& b = Bench::get();
  (void)b.device.poll(gpu::Maintain::wait());
  std::error_code ignored;
  // Comes after the wait for the device and removes the project folder with the exported picture;
  // a failure is ignored, as the results are already out.
  fs::remove_all(b.folder, ignored);
  return 0;
}
