// A window surface of 200 controls: a pointer move that changes the hovered
// control (hit test and visual states) beside a whole rebuild of the same
// surface (reset, builders, capture, layout with the test measure).

#include <benchmark/benchmark.h>

#include <string>

#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/window_surface.hpp"

namespace {

using florn::ui::PointerEvent;
using florn::ui::SurfaceAction;
using florn::ui::WindowSurface;

constexpr int kColumns = 10;
constexpr int kRows = 20;

void build(WindowSurface& surface, florn::ui::testing::FixedAdvanceMeasure& measure) {
  surface.reset(false);
  const auto grid = surface.frame(surface.scene.root(), "grid", true, 1000, 0, 0, 0, std::nullopt);
  for (int row = 0; row < kRows; ++row) {
    const std::string row_role = "grid/" + std::to_string(row);
    const auto line = surface.frame(grid, row_role, false, 1000, 30, 0, 0, std::nullopt);
    for (int column = 0; column < kColumns; ++column) {
      surface.button(line, row_role + "/" + std::to_string(column), "Button " + std::to_string(column), 100, 30, true,
                     column % 2 == 0, SurfaceAction{SurfaceAction::Local{static_cast<std::uint32_t>(column), 0}});
    }
  }
  surface.capture_visuals();
  surface.layout(measure);
}

void BM_Rebuild200Controls(benchmark::State& state) {
  WindowSurface surface;
  florn::ui::testing::FixedAdvanceMeasure measure;
  for (auto _ : state) {
    build(surface, measure);
    benchmark::DoNotOptimize(surface.resolved);
  }
}
BENCHMARK(BM_Rebuild200Controls);

void BM_HoverChange200Controls(benchmark::State& state) {
  WindowSurface surface;
  florn::ui::testing::FixedAdvanceMeasure measure;
  build(surface, measure);
  bool flip = false;
  for (auto _ : state) {
    // Between two neighbouring buttons in the middle of the grid.
    auto answer = surface.pointer(PointerEvent::move(flip ? 450.0F : 550.0F, 305.0F));
    benchmark::DoNotOptimize(answer);
    flip = !flip;
  }
}
BENCHMARK(BM_HoverChange200Controls);

}  // namespace

BENCHMARK_MAIN();
