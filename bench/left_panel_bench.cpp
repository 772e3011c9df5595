// The left panel's layer tree over a 10 000-node scene: a rebuild and layout
// after the hovered row changes, in the editor's window height (only the
// rows near the viewport are built), beside the same rebuild in a viewport
// tall enough to build every row.

#include <benchmark/benchmark.h>

#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/bands/left_panel/left_panel_fixture.hpp"

namespace {

using namespace florn::ui;
using namespace florn::ui::left_panel;

constexpr std::size_t kNodes = 10000;

// Frames of ten children each, every row expanded.
LeftPanelModel big_model() {
  LeftPanelModel model = florn::ui::left_panel::testing::flat_model(3, 0);
  for (std::size_t i = 0; i < kNodes; ++i) {
    const bool parent = i % 11 == 0;
    const LayerKind kind = parent ? LayerKind::Frame : LayerKind::Text;
    model.rows.push_back(florn::ui::left_panel::testing::layer(i, parent ? 0 : 1, kind, parent));
  }
  return model;
}

void hover_rebuild(benchmark::State& state, float height) {
  const LeftPanelModel model = big_model();
  florn::ui::left_panel::testing::Harness h(height);
  h.sync(model);
  const float first = h.row_y(0) + 5.0F;
  const float second = h.row_y(1) + 5.0F;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    h.panel.pointer(PointerEvent::move(100.0F, flip ? first : second));
    h.panel.rebuild(model, h.icons);
    benchmark::DoNotOptimize(h.panel.layout(h.measure));
  }
  state.counters["built_rows"] = static_cast<double>(h.panel.built_rows.size());
}

void BM_HoverRebuildWindowHeight(benchmark::State& state) { hover_rebuild(state, 1002.0F); }
BENCHMARK(BM_HoverRebuildWindowHeight)->Unit(benchmark::kMicrosecond);

void BM_HoverRebuildEveryRowBuilt(benchmark::State& state) {
  hover_rebuild(state, 28.0F * static_cast<float>(kNodes) + 1000.0F);
}
BENCHMARK(BM_HoverRebuildEveryRowBuilt)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
