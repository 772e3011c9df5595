// The inspector's selection merge against the property texts it is built
// from: intersecting 1 000 frame models beside rendering the property texts
// of 1 000 single models.

#include <benchmark/benchmark.h>

#include <vector>

#include "ui/bands/inspector/model/selection_model.hpp"

namespace {

using florn::ui::inspector::AutoLayoutModel;
using florn::ui::inspector::SelectionKind;
using florn::ui::inspector::SelectionModel;

// The models differ only in `x` (0, 10, 20 and so on); name, fill, stroke and auto layout are
// equal, so a merge has one field that disagrees and lists that must be compared to the end.
// `fills` and `strokes` are reached through `->` without a test, so this relies on
// `of_kind(Frame)` handing both back filled in.
std::vector<SelectionModel> frames(std::size_t count) {
  std::vector<SelectionModel> models;
  models.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    SelectionModel m = SelectionModel::of_kind(SelectionKind::Frame);
    m.common.x = static_cast<float>(i) * 10.0F;
    m.common.name = "Frame";
    m.common.fills->push_back(
        florn::domain::Paint{florn::domain::Paint::Solid{florn::domain::Rgba{1.0F, 1.0F, 1.0F, 1.0F}, true}});
    m.common.strokes->push_back(florn::domain::Stroke::solid(florn::domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}, 1.0F));
    m.auto_layout = AutoLayoutModel{{8.0F, 8.0F, 8.0F, 8.0F}, 4.0F, 0, 0, 1, false};
    models.push_back(std::move(m));
  }
  return models;
}

void BM_Intersection1000Frames(benchmark::State& state) {
  // Built before the loop, so the timing holds the merge and not the making of the models.
  const std::vector<SelectionModel> models = frames(1000);
  for (auto _ : state) {
    auto merged = SelectionModel::intersection(models);
    benchmark::DoNotOptimize(merged);
  }
}
BENCHMARK(BM_Intersection1000Frames)->Unit(benchmark::kMillisecond);

void BM_PropertyTexts1000Models(benchmark::State& state) {
  const std::vector<SelectionModel> models = frames(1000);
  for (auto _ : state) {
    // One iteration walks the whole list, so its time stands for the same 1 000 models as one
    // merge.
    for (const SelectionModel& m : models) {
      auto texts = m.property_texts();
      benchmark::DoNotOptimize(texts);
    }
  }
}
BENCHMARK(BM_PropertyTexts1000Models)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
