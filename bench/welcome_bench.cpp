// The welcome window's rebuild after a scroll with 10 000 recent projects
// beside the same rebuild with 20: only the rows near the visible band are
// built, so the long list should cost little more.

#include <benchmark/benchmark.h>

#include "base/text/format.hpp"
#include "ui/bands/welcome/welcome.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace {

void BM_WelcomeScrollRebuild(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  florn::ui::WelcomeModel model;
  for (std::size_t i = 0; i < rows; ++i) {
    model.recents.push_back({fmt::format("Project {}", i), fmt::format("/home/ada/projects/p{}.florn", i), i % 7 == 3});
  }
  florn::ui::Welcome welcome;
  florn::ui::testing::FixedAdvanceMeasure measure;
  welcome.rebuild(model);
  float scroll = 0.0F;
  for (auto _ : state) {
    // Alternate between two places near the top, which both lists allow.
    scroll = scroll == 0.0F ? 100.0F : 0.0F;
    welcome.scroll = scroll;
    welcome.dirty = true;
    welcome.rebuild(model);
    benchmark::DoNotOptimize(welcome.surface.layout(measure));
  }
}
BENCHMARK(BM_WelcomeScrollRebuild)->Arg(20)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
