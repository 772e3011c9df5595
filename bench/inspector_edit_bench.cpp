// An inspector edit over a large selection: "opacity" on the selected
// frames of a 10 000-node scene through `apply_inspector_edit` (the checks,
// the translation into edits, the batch and the refresh after it) beside
// the same `SetOpacity` commands as one batch through `History::apply`
// (target: at most 2x), for 1 000 selected frames and for 256, the most one
// edit batch carries. Both alternate between two values, so every step
// changes every node; both histories keep 200 steps.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/command/history.hpp"
#include "editor/editor_window.hpp"
#include "sibling_frames.hpp"

namespace {

using namespace florn;
namespace cmd = domain::command;

constexpr std::uint64_t kHistoryLimit = 200;

float opacity_for(std::size_t step) { return step % 2 == 0 ? 0.5F : 0.75F; }

void BM_InspectorOpacityEdit(benchmark::State& state) {
  const bench::SiblingFrames scene;
  auto window = renderer::window::EditorWindow::create(renderer::window::WindowConfig{}, scene.document);
  const std::vector<domain::NodeId> selected(scene.siblings.begin(), scene.siblings.begin() + state.range(0));
  window->set_selection(selected);
  std::size_t step = 0;
  for (auto _ : state) {
    protocol::Reply reply =
        window->inspector_edits().apply_inspector_edit(protocol::Property{protocol::Property::Opacity{opacity_for(step++)}});
    if (std::holds_alternative<protocol::Reply::Refused>(reply.value)) {
      state.SkipWithError(std::get<protocol::Reply::Refused>(reply.value).message.c_str());
      return;
    }
    benchmark::DoNotOptimize(reply);
  }
  const domain::Node& last = *window->document().scene(scene.page)->node(selected.back());
  if (last.opacity != opacity_for(step - 1)) state.SkipWithError("the edit did not reach the last node");
}
BENCHMARK(BM_InspectorOpacityEdit)->Arg(1000)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_HistoryOpacityBatch(benchmark::State& state) {
  const bench::SiblingFrames scene;
  domain::Document document = scene.document;
  cmd::History history(kHistoryLimit);
  std::size_t step = 0;
  for (auto _ : state) {
    const float opacity = opacity_for(step++);
    std::vector<cmd::Command> commands;
    commands.reserve(static_cast<std::size_t>(state.range(0)));
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      commands.emplace_back(cmd::SetOpacity{scene.page, scene.siblings[static_cast<std::size_t>(i)], opacity});
    }
    auto applied = history.apply(document, cmd::Batch(std::move(commands)));
    if (!applied) throw std::runtime_error("the batch was refused");
    benchmark::DoNotOptimize(applied);
  }
}
BENCHMARK(BM_HistoryOpacityBatch)->Arg(1000)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
