// One node renamed through the document session on a document of 100 000
// frames, whose files take about 55 MB written compact. After each step
// the session measures what a save would write against the 64 MiB write
// limit, writing again only the records the step changed; beside it the
// same step taken by the undo history alone, without the measure.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/history.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/scene.hpp"
#include "editor/documents/document_session.hpp"
#include "smoke.hpp"

namespace {

namespace domain = florn::domain;
namespace cmd = florn::domain::command;

struct Frames {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  std::vector<domain::NodeId> nodes;
};

Frames make_frames(std::size_t count) {
  Frames made;
  domain::Scene scene =
      domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (std::size_t i = 0; i < count; ++i) {
    domain::Node node;
    node.id = domain::NodeId::fresh();
    node.name = "Frame " + std::to_string(i);
    node.transform.translation = florn::base::Vec3{float(i % 300) * 12.0F, float(i / 300) * 12.0F, 0.0F};
    domain::Frame frame = domain::Frame::with_size(10.0F, 10.0F);
    frame.fill = domain::Paint::one(domain::Rgba{float(i % 7) / 7.0F, 0.25F, float(i % 11) / 11.0F, 1.0F});
    node.data = domain::NodeData{frame};
    made.nodes.push_back(node.id);
    if (!scene.push_root(std::move(node))) std::abort();
  }
  made.scene = scene.id();
  made.document.add_scene(std::move(scene));
  return made;
}

const Frames& frames() {
  static const Frames made = make_frames(florn::bench::size<std::size_t>(100000, 2000));
  return made;
}

cmd::Command rename(const Frames& f, std::size_t step) {
  return cmd::SetName{f.scene, f.nodes[(step * 7919) % f.nodes.size()], "Renamed " + std::to_string(step)};
}

void BM_SessionRename(benchmark::State& state) {
  const Frames& f = frames();
  florn::renderer::window::EditorClock clock;
  florn::renderer::window::DocumentSession session(f.document, clock);
  // The first step measures the whole document.
  if (!session.apply_command(rename(f, 0), {})) std::abort();
  std::size_t step = 1;
  for (auto _ : state) {
    if (!session.apply_command(rename(f, step++), {})) std::abort();
  }
}
BENCHMARK(BM_SessionRename)->Unit(benchmark::kMicrosecond);

void BM_HistoryRename(benchmark::State& state) {
  const Frames& f = frames();
  domain::Document document = f.document;
  cmd::History history(200);
  std::size_t step = 0;
  for (auto _ : state) {
    if (!history.apply(document, rename(f, step++))) std::abort();
  }
}
BENCHMARK(BM_HistoryRename)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
