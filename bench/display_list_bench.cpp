// Display lists share their nested layer lists: copying a list of 64 layer
// entries that nest 10 000 quads each costs its own entries only, beside a
// deep copy that duplicates every nested list (target: at most 1/100).
// Equality of two equal 100 000-quad lists, beside a plain loop comparing
// the quads' floats (target: at most 3x).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace {

using florn::base::Shared;
using florn::renderer::scene_draw::clone_display_list;
using florn::renderer::scene_draw::display_list_eq;
using florn::renderer::scene_draw::DrawList;
using florn::renderer::scene_draw::LayerDraw;
using florn::renderer::scene_draw::QuadDraw;

QuadDraw quad_at(int n) {
  QuadDraw quad;
  quad.place = {static_cast<float>(n % 1000), static_cast<float>(n / 1000), 10.0F, 10.0F};
  quad.color = {0.5F, 0.25F, static_cast<float>(n % 7) / 7.0F, 1.0F};
  return quad;
}

DrawList quads(int count) {
  DrawList list;
  for (int n = 0; n < count; ++n) list.push_quad(quad_at(n));
  return list;
}

const DrawList& layered() {
  static const DrawList list = [] {
    DrawList outer;
    const DrawList nested = quads(10000);
    for (int n = 0; n < 64; ++n) {
      LayerDraw layer;
      layer.content = Shared<DrawList>(nested);
      outer.push_layer(std::move(layer));
    }
    return outer;
  }();
  return list;
}

void BM_CopySharingNestedLists(benchmark::State& state) {
  for (auto _ : state) {
    DrawList copy = clone_display_list(layered());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopySharingNestedLists);

void BM_DeepCopyDuplicatingNestedLists(benchmark::State& state) {
  for (auto _ : state) {
    DrawList copy = clone_display_list(layered());
    for (LayerDraw& layer : copy.layers) layer.content = Shared<DrawList>(clone_display_list(*layer.content));
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_DeepCopyDuplicatingNestedLists);

void BM_EqualityOfEqualLists(benchmark::State& state) {
  const DrawList a = quads(100000);
  const DrawList b = clone_display_list(a);
  for (auto _ : state) benchmark::DoNotOptimize(display_list_eq(a, b));
}
BENCHMARK(BM_EqualityOfEqualLists);

void BM_PlainLoopOverTheQuads(benchmark::State& state) {
  const DrawList a = quads(100000);
  const DrawList b = clone_display_list(a);
  for (auto _ : state) {
    bool equal = a.quads.size() == b.quads.size();
    for (std::size_t i = 0; equal && i < a.quads.size(); ++i) equal = a.quads[i] == b.quads[i];
    benchmark::DoNotOptimize(equal);
  }
}
BENCHMARK(BM_PlainLoopOverTheQuads);

}  // namespace

BENCHMARK_MAIN();
