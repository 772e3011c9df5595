// Boolean path operations: two closed polygons of 2 000 straight edges each,
// overlapping so that their outlines cross, combined by each operation.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "domain/geometry/combine_paths.hpp"

namespace {

using florn::base::Vec2;
using florn::domain::PathOp;
using florn::domain::Subpath;

// A wavy ring around (cx, cy): radius 100 with 40 waves of amplitude 8, so
// the two operands' outlines cross many times.
std::vector<Subpath> wavy_ring(float cx, float cy, int edges) {
  std::vector<Vec2> points;
  for (int k = 0; k < edges; ++k) {
    const double angle = 2.0 * M_PI * k / edges;
    const double radius = 100.0 + 8.0 * std::sin(40.0 * angle);
    points.push_back({cx + static_cast<float>(radius * std::cos(angle)),
                      cy + static_cast<float>(radius * std::sin(angle))});
  }
  return {Subpath::polyline(points, true)};
}

void combine_two_paths_of_2000_edges(benchmark::State& state) {
  const auto op = static_cast<PathOp>(state.range(0));
  const std::vector<std::vector<Subpath>> operands{wavy_ring(0, 0, 2000), wavy_ring(60, 10, 2000)};
  for (auto _ : state) {
    auto region = florn::domain::region::combine_paths(operands, op);
    if (!region) state.SkipWithError("combine_paths failed");
    benchmark::DoNotOptimize(region);
  }
}
BENCHMARK(combine_two_paths_of_2000_edges)
    ->ArgName("op")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
