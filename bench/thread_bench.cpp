// The conversation band over 200 turns of 50 lines each: a rebuild with the
// same turns (compared field by field, nothing rebuilt) beside a rebuild
// with changed turns plus the layout that follows it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ui/bands/thread/thread.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace {

using florn::ui::thread::ApprovalState;
using florn::ui::thread::Thread;
using florn::ui::thread::ThreadTurn;
using florn::ui::thread::TurnOutcome;

std::vector<ThreadTurn> turns() {
  std::vector<ThreadTurn> out(200);
  for (std::size_t i = 0; i < out.size(); ++i) {
    ThreadTurn& turn = out[i];
    turn.id = "native-" + std::to_string(i);
    turn.title = "Make the card " + std::to_string(i) + " look like the hero";
    turn.context = {"Hero", "Card", "Footer"};
    for (int k = 0; k < 50; ++k) turn.lines.push_back("Agent did: set_node_paints on layer " + std::to_string(k));
    turn.approvals = {{"a" + std::to_string(i), "write_file", "writes", ApprovalState::Allowed}};
    turn.outcome = TurnOutcome::Done;
  }
  return out;
}

Thread built(const std::vector<ThreadTurn>& list) {
  Thread thread;
  thread.set_width(560.0F);
  thread.set_window_height(800.0F);
  florn::ui::testing::FixedAdvanceMeasure measure;
  (void)thread.rebuild(list, true, false);
  thread.layout(measure);
  return thread;
}

void BM_ThreadRebuildUnchanged(benchmark::State& state) {
  const std::vector<ThreadTurn> list = turns();
  Thread thread = built(list);
  for (auto _ : state) {
    benchmark::DoNotOptimize(thread.rebuild(list, true, false));
  }
}
BENCHMARK(BM_ThreadRebuildUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ThreadRebuildAndLayout(benchmark::State& state) {
  // Two lists that differ in their last line, given in turn: every
  // rebuild copies the turns and lays them all out.
  const std::vector<ThreadTurn> a = turns();
  std::vector<ThreadTurn> b = a;
  b.back().lines.back() += ".";
  Thread thread = built(a);
  florn::ui::testing::FixedAdvanceMeasure measure;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(thread.rebuild(flip ? b : a, true, false));
    thread.layout(measure);
  }
}
BENCHMARK(BM_ThreadRebuildAndLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
