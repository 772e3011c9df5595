// The inspector band's rebuild for a model merged from 1 000 frames with
// long paint, effect, export and override lists: one fill colour changed
// (only the "fill" section is built again) and an equal model, beside a
// full rebuild of the same model (the dark flag flipped).

#include <benchmark/benchmark.h>

#include <vector>

#include "ui/band/band.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace {

using florn::domain::Paint;
using florn::domain::Rgba;
using florn::ui::Band;
using florn::ui::BandKind;
using florn::ui::BandModel;
using florn::ui::inspector::SelectionKind;
using florn::ui::inspector::SelectionModel;

Paint solid(float red) { return Paint{Paint::Solid{Rgba{red, 0.5F, 0.5F, 1.0F}, true}}; }

// Merges 1 000 instance selections that differ only in x, so the fills, strokes, effects, exports
// and overrides agree across all of them.
BandModel merged_model() {
  std::vector<SelectionModel> models;
  models.reserve(1000);
  for (std::size_t i = 0; i < 1000; ++i) {
    SelectionModel m = SelectionModel::of_kind(SelectionKind::Instance);
    m.common.x = static_cast<float>(i);
    m.common.fills = std::vector<Paint>(8, solid(0.25F));
    m.common.strokes = std::vector<florn::domain::Stroke>(8, florn::domain::Stroke::solid(Rgba{0, 0, 0, 1}, 1.0F));
    m.common.effects = std::vector<florn::domain::Effect>(16, florn::ui::inspector::default_drop_shadow());
    m.common.exports = std::vector<florn::domain::ExportSetting>(8);
    if (m.instance) {
      for (int k = 0; k < 50; ++k) m.instance->overrides.push_back({"layer/" + std::to_string(k), "fill", "red"});
    }
    models.push_back(std::move(m));
  }
  BandModel model;
  // The dereference relies on the intersection yielding a model, so the list must not be empty or
  // of mixed kinds.
  model.selection = *SelectionModel::intersection(models);
  return model;
}

// Holds two models that differ in the red of the first fill alone, 0.25 against 0.75, and a band
// already built from the first and laid out.
struct Fixture {
  Fixture() : first(merged_model()), second(first) {
    (*second.selection->common.fills)[0] = solid(0.75F);
    band.viewport = {280.0F, 900.0F};
    band.rebuild(first, icons);
    band.layout(measure);
  }
  // Must stay declared above the second model, which is copied from it during construction.
  BandModel first;
  BandModel second;
  Band band{BandKind::Inspector};
  florn::ui::testing::SquareIcons icons;
  florn::ui::testing::FixedAdvanceMeasure measure;
};

void BM_RebuildOneFillChanged(benchmark::State& state) {
  Fixture f;
  bool flip = false;
  for (auto _ : state) {
    // The band starts out with the first model, so flipping before the call makes the first pass
    // use the second one. From then on each pass differs from the one before it.
    flip = !flip;
    benchmark::DoNotOptimize(f.band.rebuild(flip ? f.second : f.first, f.icons));
  }
}
BENCHMARK(BM_RebuildOneFillChanged)->Unit(benchmark::kMicrosecond);

void BM_RebuildEqualModel(benchmark::State& state) {
  Fixture f;
  // The fixture has already built this very model, so even the first timed pass meets an equal
  // one.
  for (auto _ : state) benchmark::DoNotOptimize(f.band.rebuild(f.first, f.icons));
}
BENCHMARK(BM_RebuildEqualModel)->Unit(benchmark::kMicrosecond);

void BM_RebuildEverySection(benchmark::State& state) {
  Fixture f;
  // Apart from the flag this copy equals the first model, so the flag alone sets off the rebuild.
  BandModel dark = f.first;
  dark.dark = true;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(f.band.rebuild(flip ? dark : f.first, f.icons));
  }
}
BENCHMARK(BM_RebuildEverySection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
