// The colour picker's overlay in its largest form (a linear gradient of 32
// stops, 27 style swatches, the format menu open, a focused field), rebuilt
// as on every frame of a drag, beside a bare loop pushing as many quads into
// a reserved vector.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/testing/palette.hpp"

namespace {

using florn::domain::GradientStop;
using florn::domain::Paint;
using florn::domain::Rgba;
using florn::renderer::scene_draw::QuadDraw;
using namespace florn::renderer::widgets::colour;

// Drives a picker into its fullest state through its own pointer input, then times how long
// `overlay` takes to build its quads. The picker is const while timed, so each pass rebuilds from
// the same state. The bare loop first asks an identical picker for its quad count, so both
// benchmarks handle the same number and report it as "quads".
const florn::renderer::canvas_chrome::ChromePalette kPalette = florn::renderer::widgets::testing::test_palette;

ColourPicker largest_picker() {
  florn::domain::Gradient gradient;
  gradient.kind = florn::domain::GradientKind::Linear;
  gradient.center = {0.5F, 0.5F};
  gradient.size = {1.0F, 1.0F};
  for (int i = 0; i < 32; ++i) {
    // Dividing by 31 rather than 32 puts the last of the 32 stops exactly at 1. Stop 0 is {0, 1,
    // 0.5, 0.5} and stop 31 is {1, 0, 0.5, 1}, with offsets rising in between.
    const float t = static_cast<float>(i) / 31.0F;
    gradient.stops.push_back(GradientStop{Rgba{t, 1.0F - t, 0.5F, 0.5F + t / 2.0F}, t});
  }
  std::vector<StyleChoice> styles;
  for (int i = 0; i < 27; ++i) {
    styles.push_back({"Style " + std::to_string(i), florn::domain::StyleId::fresh(),
                      Rgba{static_cast<float>(i) / 27.0F, 0.2F, 0.4F, 1.0F}});
  }
  ColourPicker picker = ColourPicker::for_paint({100, 100, 28, 28}, -1, 0, 2, Paint{Paint::Gradient{gradient, true}},
                                                1600.0F, 1200.0F, std::move(styles), std::nullopt, nullptr);
  // The presses are aimed from the surface's own origin, so they do not depend on where
  // `for_paint` places it. They do depend on the picker's inner layout: both targets lie 168 + 250
  // = 418 below the origin.
  const float x = picker.surface().origin.x;
  const float y = picker.surface().origin.y;
  // Focus the colour field, then open the format menu.
  (void)picker.pointer(1, x + 100.0F, y + 168.0F + 250.0F);
  (void)picker.pointer(2, x + 100.0F, y + 168.0F + 250.0F);
  (void)picker.pointer(1, x + 20.0F, y + 168.0F + 250.0F);
  return picker;
}

void BM_PickerOverlayLargest(benchmark::State& state) {
  const ColourPicker picker = largest_picker();
  std::size_t quads = 0;
  for (auto _ : state) {
    florn::renderer::selection::Overlay overlay = picker.overlay(kPalette);
    quads = overlay.quads.size();
    benchmark::DoNotOptimize(overlay);
  }
  state.counters["quads"] = static_cast<double>(quads);
  // Shows whether the setup presses really opened the menu. A value of 0 means the timings belong
  // to a smaller overlay.
  state.counters["menu_open"] = picker.open_menu().has_value() ? 1.0 : 0.0;
}
BENCHMARK(BM_PickerOverlayLargest)->Unit(benchmark::kMicrosecond);

void BM_BareQuadPushes(benchmark::State& state) {
  const std::size_t count = largest_picker().overlay(kPalette).quads.size();
  for (auto _ : state) {
    std::vector<QuadDraw> quads;
    // Reserving up front keeps reallocation out of the figure; the one allocation per pass is
    // still timed.
    quads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      QuadDraw quad;
      quad.axes = {1.0F, 0.0F, 0.0F, 1.0F};
      quad.place = {static_cast<float>(i), 0.0F, 1.0F, 6.0F};
      quad.color = {0.5F, 0.5F, 0.5F, 1.0F};
      quads.push_back(quad);
    }
    // Letting the pointer escape and then clobbering memory makes the compiler treat the stored
    // quads as read, so it cannot drop the loop.
    benchmark::DoNotOptimize(quads.data());
    benchmark::ClobberMemory();
  }
  state.counters["quads"] = static_cast<double>(count);
}
BENCHMARK(BM_BareQuadPushes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
