// The panel host's per-frame upkeep with 1 000 selected frames of a
// 10 000-node scene in the inspector: `PanelController::sync` for a frame where
// nothing changed beside a frame whose selection changed (the inspector's
// input, the node models and the left panel rebuilt), the selection
// switching between the 1 000 frames under the root and the first small
// frame inside each (target: the unchanged frame at most 5% of the changed
// one). The changed frame's median is reported beside its mean.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "editor/bands/panel_controller.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/testing/window_rig.hpp"
#include "sibling_frames.hpp"

namespace {

using namespace florn;
using renderer::window::WindowRig;
using Clock = std::chrono::steady_clock;

std::unique_ptr<WindowRig> window_over(const bench::SiblingFrames& scene) {
  auto window = std::make_unique<WindowRig>(scene.document);
  window->window_resized(1440, 900);
  window->selection_operations().set_selection(scene.siblings);
  window->panel_controller().sync();
  return window;
}

void BM_SyncBandsUnchanged(benchmark::State& state) {
  const bench::SiblingFrames scene;
  auto window = window_over(scene);
  const std::uint64_t builds = window->bands().model_builds();
  for (auto _ : state) window->panel_controller().sync();
  if (window->bands().model_builds() != builds) state.SkipWithError("an unchanged frame built the models again");
}
BENCHMARK(BM_SyncBandsUnchanged)->Unit(benchmark::kMicrosecond);

void BM_SyncBandsSelectionChanged(benchmark::State& state) {
  const bench::SiblingFrames scene;
  auto window = window_over(scene);
  bool inside = false;
  std::vector<double> micros;
  const std::uint64_t builds = window->bands().model_builds();
  for (auto _ : state) {
    state.PauseTiming();
    inside = !inside;
    window->selection_operations().set_selection(inside ? scene.first_children : scene.siblings);
    state.ResumeTiming();
    const auto start = Clock::now();
    window->panel_controller().sync();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  if (window->bands().model_builds() - builds != micros.size()) state.SkipWithError("a changed frame kept its models");
  std::ranges::sort(micros);
  state.counters["p50_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_SyncBandsSelectionChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
