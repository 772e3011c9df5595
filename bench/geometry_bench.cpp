// Boolean path operations as the operands grow: two overlapping wavy rings
// whose outlines cross many times, with 500 to 8 000 edges between them.
//   - combine: each operation end to end (up to the arrangement's limit of
//     4 096 edges);
//   - crossings: the crossing step alone, by the grid over the edges' boxes
//     and by testing every pair, up to 8 000 edges;
//   - clipper: Clipper's boolean operation on the same flattened rings,
//     scaled to its integer coordinates.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "domain/geometry/combine_paths.hpp"
#include "domain/geometry/flatten.hpp"
#include "domain/geometry/internal/edge_crossings.hpp"

namespace {

using florn::base::Vec2;
using florn::domain::PathOp;
using florn::domain::RegionEdge;
using florn::domain::Ring;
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

// The two operands of `total` edges between them.
std::vector<std::vector<Subpath>> operands_of(std::int64_t total) {
  const int each = static_cast<int>(total / 2);
  return {wavy_ring(0, 0, each), wavy_ring(60, 10, each)};
}

std::vector<Ring> flattened(const std::vector<Subpath>& operand) {
  return florn::domain::region::flatten(operand, 0.05);
}

std::vector<RegionEdge> edges_of(const std::vector<std::vector<Subpath>>& operands) {
  std::vector<RegionEdge> edges;
  for (const auto& operand : operands) {
    for (const Ring& ring : flattened(operand)) {
      for (std::size_t i = 0; i < ring.size(); ++i) edges.push_back({ring[i], ring[(i + 1) % ring.size()]});
    }
  }
  return edges;
}

// The arrangement's snapping distance for these edges.
double epsilon_of(const std::vector<RegionEdge>& edges) {
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const RegionEdge& e : edges) {
    min_x = std::fmin(min_x, std::fmin(e.start.x, e.end.x));
    min_y = std::fmin(min_y, std::fmin(e.start.y, e.end.y));
    max_x = std::fmax(max_x, std::fmax(e.start.x, e.end.x));
    max_y = std::fmax(max_y, std::fmax(e.start.y, e.end.y));
  }
  return 1e-9 * std::fmax(std::hypot(max_x - min_x, max_y - min_y), 1.0);
}

void combine(benchmark::State& state) {
  const auto op = static_cast<PathOp>(state.range(0));
  const auto operands = operands_of(state.range(1));
  for (auto _ : state) {
    auto region = florn::domain::region::combine_paths(operands, op);
    if (!region) state.SkipWithError("combine_paths failed");
    benchmark::DoNotOptimize(region);
  }
  state.SetComplexityN(state.range(1));
}
BENCHMARK(combine)
    ->ArgNames({"op", "edges"})
    ->ArgsProduct({{0, 1, 2, 3}, {500, 1000, 2000, 4000}})
    ->Unit(benchmark::kMillisecond);

void crossings_grid(benchmark::State& state) {
  const auto edges = edges_of(operands_of(state.range(0)));
  const double epsilon = epsilon_of(edges);
  for (auto _ : state) benchmark::DoNotOptimize(florn::domain::internal::edge_crossings(edges, epsilon));
  state.SetComplexityN(state.range(0));
}
// 500 to 8 000 edges, with the growth fitted.
void edge_counts(benchmark::internal::Benchmark* bench) {
  bench->ArgName("edges")->Unit(benchmark::kMillisecond)->Complexity();
  for (const int edges : {500, 1000, 2000, 4000, 8000}) bench->Arg(edges);
}
BENCHMARK(crossings_grid)->Apply(edge_counts);

void crossings_all_pairs(benchmark::State& state) {
  const auto edges = edges_of(operands_of(state.range(0)));
  const double epsilon = epsilon_of(edges);
  for (auto _ : state) {
    benchmark::DoNotOptimize(florn::domain::internal::edge_crossings_all_pairs(edges, epsilon));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(crossings_all_pairs)->Apply(edge_counts);

// Clipper works on integers: 1e4 units a point keeps the rings' detail.
ClipperLib::Paths clipper_paths(const std::vector<Subpath>& operand) {
  ClipperLib::Paths paths;
  for (const Ring& ring : flattened(operand)) {
    ClipperLib::Path path;
    for (const auto& p : ring) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * 1e4)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * 1e4)));
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

void clipper(benchmark::State& state) {
  static constexpr ClipperLib::ClipType types[] = {ClipperLib::ctUnion, ClipperLib::ctDifference,
                                                   ClipperLib::ctIntersection, ClipperLib::ctXor};
  const ClipperLib::ClipType type = types[state.range(0)];
  const auto operands = operands_of(state.range(1));
  const ClipperLib::Paths subject = clipper_paths(operands[0]);
  const ClipperLib::Paths clip = clipper_paths(operands[1]);
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    benchmark::DoNotOptimize(solution);
  }
  state.SetComplexityN(state.range(1));
}
BENCHMARK(clipper)
    ->ArgNames({"op", "edges"})
    ->ArgsProduct({{0, 1, 2, 3}, {500, 1000, 2000, 4000, 8000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
