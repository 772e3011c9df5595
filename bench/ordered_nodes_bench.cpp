// The node container's costs as a scene grows: copying it, one edit on a
// copy, lookup by id, and beside them a deep copy of the same nodes held in a
// plain std::map.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/ordered_nodes.hpp"

namespace {

using florn::domain::BasicOrderedNodes;
using florn::domain::NodeId;
using florn::domain::SceneId;

// A record of roughly a node's weight: owned texts and lists that a deep
// copy has to allocate.
struct BenchNode {
  NodeId id;
  std::string name;
  std::optional<NodeId> parent;
  std::vector<NodeId> children;
  std::vector<float> geometry;
  float opacity = 1.0F;
  bool styled = false;

  bool operator==(const BenchNode&) const = default;
};

struct BenchNodeFacts {
  static bool references_style(const BenchNode& node) { return node.styled; }
  static std::optional<SceneId> instanced_scene(const BenchNode&) { return std::nullopt; }
  static bool is_mask(const BenchNode&) { return false; }
};

using Nodes = BasicOrderedNodes<BenchNode, BenchNodeFacts>;

BenchNode make_node(const NodeId& id, std::size_t n) {
  BenchNode node;
  node.id = id;
  node.name = "Rectangle with a longer name " + std::to_string(n);
  node.geometry.assign(16, static_cast<float>(n));
  return node;
}

struct Scene {
  std::vector<NodeId> ids;  // shuffled
  Nodes nodes;
  std::map<NodeId, BenchNode> plain;  // up to 100 000 nodes, to spare memory
};

// One scene per size, built once and kept for every benchmark that needs it.
const Scene& scene_of(std::size_t count) {
  static std::map<std::size_t, Scene> scenes;
  const auto found = scenes.find(count);
  if (found != scenes.end()) return found->second;
  Scene& scene = scenes[count];
  for (std::size_t n = 0; n < count; ++n) {
    const NodeId id = NodeId::fresh();
    scene.ids.push_back(id);
    scene.nodes.insert(id, make_node(id, n));
    if (count <= 100000) scene.plain.emplace(id, make_node(id, n));
  }
  std::shuffle(scene.ids.begin(), scene.ids.end(), std::mt19937_64(42));
  return scene;
}

void BM_CopyContainer(benchmark::State& state) {
  const Scene& scene = scene_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Nodes copy = scene.nodes;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyContainer)->Arg(10)->Arg(1000)->Arg(100000);

void BM_CopyStdMap(benchmark::State& state) {
  const Scene& scene = scene_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::map<NodeId, BenchNode> copy = scene.plain;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyStdMap)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Copy, change one node's opacity, drop the copy: the edit copies the shard
// table, one shard, the chunk list, one chunk and one node.
void BM_EditOnCopy(benchmark::State& state) {
  const Scene& scene = scene_of(static_cast<std::size_t>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    Nodes copy = scene.nodes;
    const NodeId& id = scene.ids[next++ % scene.ids.size()];
    benchmark::DoNotOptimize(copy.edit(id, [](BenchNode& node) { node.opacity = 0.5F; }));
  }
}
BENCHMARK(BM_EditOnCopy)->Arg(10)->Arg(1000)->Arg(100000)->Arg(1000000);

// The same change on a deep copy of a std::map, for scale.
void BM_EditOnStdMapCopy(benchmark::State& state) {
  const Scene& scene = scene_of(static_cast<std::size_t>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    std::map<NodeId, BenchNode> copy = scene.plain;
    copy.at(scene.ids[next++ % scene.ids.size()]).opacity = 0.5F;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_EditOnStdMapCopy)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Lookup(benchmark::State& state) {
  const Scene& scene = scene_of(static_cast<std::size_t>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.nodes.get(scene.ids[next++ % scene.ids.size()]));
  }
}
BENCHMARK(BM_Lookup)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_LookupStdMap(benchmark::State& state) {
  const Scene& scene = scene_of(static_cast<std::size_t>(state.range(0)));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.plain.find(scene.ids[next++ % scene.ids.size()]));
  }
}
BENCHMARK(BM_LookupStdMap)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
