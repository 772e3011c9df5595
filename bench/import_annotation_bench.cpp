// The outside-tool import's annotation road on a 50 000-node imported
// scene (the scene written as its JSON value, the root's import note set,
// the scene read back), beside writing the value and reading it back alone:
// the road must add no copy of the value or the scene.

#include <benchmark/benchmark.h>

#include <string>

#include "base/json/decode.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/frame.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/text_payload.hpp"
#include "infrastructure/format/scene_json.hpp"
#include "protocol/json/import_annotation.hpp"

namespace {

using florn::domain::Node;
using florn::domain::NodeId;
using florn::domain::Scene;

constexpr int kNodes = 50000;

// An imported page: a root holding frames, each with a text, as an import
// lays them out.
Scene imported_scene() {
  const Scene plain = Scene::new_with_root(
      "Imported", florn::domain::SceneCamera{florn::domain::SceneCamera::Orthographic{{0, 0}, 1}});
  florn::domain::OrderedNodes nodes = plain.nodes();
  Node root = *plain.node(plain.root());
  root.import_warnings = {"lost a blur"};
  for (int i = 0; i + 1 < kNodes; i += 2) {
    Node frame;
    frame.id = NodeId::fresh();
    frame.name = "Card " + std::to_string(i);
    frame.parent = root.id;
    frame.transform.translation = {static_cast<float>(i % 100) * 10.5F, static_cast<float>(i / 100) * 8.25F, 0};
    frame.data.kind = florn::domain::Frame::with_size(120.5F, 80.25F);
    Node text;
    text.id = NodeId::fresh();
    text.name = "Label";
    text.parent = frame.id;
    florn::domain::TextSpan span;
    span.text = "Hello " + std::to_string(i);
    span.style.family = "Inter";
    span.style.size = 14.0F;
    span.style.color = {0.1F, 0.2F, 0.3F, 1.0F};
    text.data.kind = florn::domain::Text::styled(std::move(span));
    frame.children.push_back(text.id);
    root.children.push_back(frame.id);
    nodes.insert(text.id, std::move(text));
    nodes.insert(frame.id, std::move(frame));
  }
  nodes.insert(root.id, std::move(root));
  return Scene(plain.id(), plain.name(), plain.kind(), plain.camera(), {}, plain.root(), std::move(nodes));
}

const Scene& scene() {
  static const Scene built = imported_scene();
  return built;
}

void BM_ValueWrittenAndRead(benchmark::State& state) {
  for (auto _ : state) {
    auto value = florn::infrastructure::format::scene_to_json_value(scene());
    auto read = florn::json::decode(*value, &florn::infrastructure::format::read_scene);
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ValueWrittenAndRead)->Unit(benchmark::kMillisecond);

void BM_AnnotationRoad(benchmark::State& state) {
  const std::string note = R"(Tovrek document notes: [{"path":"page/1","message":"font missing"}])";
  for (auto _ : state) {
    auto read = florn::protocol::scene_with_import_note(scene(), note);
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_AnnotationRoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
