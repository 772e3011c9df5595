// Boolean path operations beside Clipper (libpolyclipping-dev) on the same
// flattened operands, each operation's figure registered next to Clipper's
// so the two run in interleaved rounds of one process:
//   - stars: two random stars of 50 to 2 000 edges each, offset so that
//     their outlines cross each other many times: spiky ones (radii from 0.3
//     to 1 of the largest, whose long spikes cross by the thousand) and round
//     ones (0.9 to 1); at each size the largest star pair the arrangement's
//     limits accept, when they refuse the full size (the name then gives
//     the size used in brackets);
//   - glyphs: a word in DejaVu Sans Bold beside the same word in DejaVu
//     Serif Bold, outlined by the shaper and laid on top of each other;
//   - waves: two overlapping wavy rings of 500 to 4 000 edges between them;
//   - crossings: the crossing step alone, by the grid over the edges' boxes
//     and by testing every pair, up to 8 000 edges.
// Every combine figure carries the area of its result and the area of
// Clipper's (as counters), which agree to 0.1 unit².

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "domain/geometry/combine_paths.hpp"
#include "domain/geometry/flatten.hpp"
#include "domain/geometry/internal/edge_crossings.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace {

using florn::base::Vec2;
using florn::domain::PathOp;
using florn::domain::Region;
using florn::domain::RegionEdge;
using florn::domain::Ring;
using florn::domain::Segment;
using florn::domain::Subpath;
using Operands = std::vector<std::vector<Subpath>>;

// ---------------------------------------------------------------------------
// Inputs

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

Operands waves_of(int total) { return {wavy_ring(0, 0, total / 2), wavy_ring(60, 10, total / 2)}; }

// A star of `edges` points around (cx, cy), each at a random radius between
// `low` and 1 times 100.
std::vector<Subpath> random_star(std::mt19937_64& random, float cx, float cy, int edges, double low) {
  std::vector<Vec2> points;
  for (int k = 0; k < edges; ++k) {
    const double angle = 2.0 * M_PI * k / edges;
    const double radius = 100.0 * (low + (1.0 - low) * static_cast<double>(random() >> 11) * 0x1.0p-53);
    points.push_back({cx + static_cast<float>(radius * std::cos(angle)),
                      cy + static_cast<float>(radius * std::sin(angle))});
  }
  return {Subpath::polyline(points, true)};
}

Operands stars_of(int each, double low) {
  std::mt19937_64 random(static_cast<std::uint64_t>(each));
  Operands operands;
  operands.push_back(random_star(random, 0, 0, each, low));
  operands.push_back(random_star(random, 30, 10, each, low));
  return operands;
}

// The largest star pair of at most `each` edges a star that every operation
// accepts, and its size.
std::pair<Operands, int> accepted_stars(int each, double low) {
  for (int size = each; size > 0; size -= 50) {
    Operands operands = stars_of(size, low);
    bool accepted = true;
    for (const PathOp op : {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude}) {
      const auto result = florn::domain::region::combine_paths(operands, op);
      using Kind = florn::domain::RegionError::Kind;
      if (!result && (result.error().kind() == Kind::TooManyEdges || result.error().kind() == Kind::TooManyPieces)) {
        accepted = false;
      }
    }
    if (accepted) return {std::move(operands), size};
  }
  return {{}, 0};
}

// `text` in `family` at weight 700 and 200 pixels, outlined without
// hinting, y up, as one operand.
std::vector<Subpath> outlined(florn::renderer::text::Shaper& shaper, const std::string& text,
                              const std::string& family) {
  using florn::renderer::text::OutlineCommand;
  florn::renderer::text::ShapeRequest request = florn::renderer::text::ShapeRequest::plain(text, family, 200.0F);
  request.runs[0].weight = 6;
  const auto shaped = shaper.shape(request);
  std::vector<florn::renderer::text::GlyphKey> keys;
  for (const auto& glyph : shaped.glyphs) {
    keys.push_back(glyph.key);
    keys.back().flags |= florn::renderer::text::GlyphKey::no_hinting;
  }
  const auto outlines = shaper.glyph_outlines(keys);
  std::vector<Subpath> subpaths;
  for (std::size_t g = 0; g < outlines.size(); ++g) {
    if (!outlines[g].commands) continue;
    const Vec2 at{shaped.glyphs[g].x, -shaped.glyphs[g].baseline};
    const auto p = [&](const OutlineCommand& c, int k) { return Vec2{c.p[2 * k], c.p[2 * k + 1]} + at; };
    for (const OutlineCommand& c : *outlines[g].commands) {
      switch (c.tag) {
        case OutlineCommand::MoveTo: subpaths.push_back({.start = p(c, 0), .segments = {}, .closed = false}); break;
        case OutlineCommand::LineTo: subpaths.back().segments.push_back(Segment{Segment::Line{p(c, 0)}}); break;
        case OutlineCommand::QuadTo:
          subpaths.back().segments.push_back(Segment{Segment::Quadratic{p(c, 0), p(c, 1)}});
          break;
        case OutlineCommand::CurveTo:
          subpaths.back().segments.push_back(Segment{Segment::Cubic{p(c, 0), p(c, 1), p(c, 2)}});
          break;
        case OutlineCommand::Close:
          if (!subpaths.empty()) subpaths.back().closed = true;
          break;
      }
    }
  }
  return subpaths;
}

Operands glyphs() {
  florn::renderer::text::Shaper shaper;
  return {outlined(shaper, "Boolean paths", "DejaVu Sans"), outlined(shaper, "Boolean paths", "DejaVu Serif")};
}

// Each operand flattened as `combine_paths` flattens it.
std::vector<std::vector<Ring>> flattened(const Operands& operands) {
  const double tolerance = florn::domain::region::flattening_tolerance(operands);
  std::vector<std::vector<Ring>> rings;
  for (const auto& operand : operands) rings.push_back(florn::domain::region::flatten(operand, tolerance));
  return rings;
}

std::size_t edge_count(const std::vector<Ring>& rings) {
  std::size_t count = 0;
  for (const Ring& ring : rings) count += ring.size();
  return count;
}

// ---------------------------------------------------------------------------
// The two sides

double area(const Region& region) {
  double twice = 0.0;
  for (const Ring& ring : region.rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) twice += ring[i].cross(ring[(i + 1) % ring.size()]);
  }
  return 0.5 * twice;
}

// Clipper works on integers: 1e4 units a point keeps the rings' detail.
constexpr double clipper_scale = 1e4;

ClipperLib::Paths clipper_paths(const std::vector<Ring>& rings) {
  ClipperLib::Paths paths;
  for (const Ring& ring : rings) {
    ClipperLib::Path path;
    for (const auto& p : ring) {
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * clipper_scale)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * clipper_scale)));
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

constexpr ClipperLib::ClipType clip_types[] = {ClipperLib::ctUnion, ClipperLib::ctDifference,
                                               ClipperLib::ctIntersection, ClipperLib::ctXor};

ClipperLib::Paths clip(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip_paths, PathOp op) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(subject, ClipperLib::ptSubject, true);
  clipper.AddPaths(clip_paths, ClipperLib::ptClip, true);
  ClipperLib::Paths solution;
  clipper.Execute(clip_types[static_cast<int>(op)], solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return solution;
}

double clipper_area(const ClipperLib::Paths& paths) {
  double total = 0.0;
  for (const ClipperLib::Path& path : paths) total += ClipperLib::Area(path);
  return total / (clipper_scale * clipper_scale);
}

void combine(benchmark::State& state, Operands operands, PathOp op) {
  const auto first = florn::domain::region::combine_paths(operands, op);
  if (!first) {
    state.SkipWithError(first.error().message().c_str());
    return;
  }
  for (auto _ : state) {
    auto region = florn::domain::region::combine_paths(operands, op);
    benchmark::DoNotOptimize(region);
  }
  state.counters["area"] = area(*first);
}

void clipper(benchmark::State& state, const Operands& operands, PathOp op) {
  const auto rings = flattened(operands);
  const ClipperLib::Paths subject = clipper_paths(rings[0]);
  const ClipperLib::Paths other = clipper_paths(rings[1]);
  for (auto _ : state) {
    auto solution = clip(subject, other, op);
    benchmark::DoNotOptimize(solution);
  }
  state.counters["area"] = clipper_area(clip(subject, other, op));
}

constexpr const char* op_names[] = {"union", "subtract", "intersect", "exclude"};

// Our figure and Clipper's for every operation on `operands`.
void register_pair(const std::string& input, const Operands& operands) {
  const auto rings = flattened(operands);
  std::printf("%s: %zu + %zu edges\n", input.c_str(), edge_count(rings[0]), edge_count(rings[1]));
  for (int k = 0; k < 4; ++k) {
    const auto op = static_cast<PathOp>(k);
    const std::string name = input + "/" + op_names[k];
    benchmark::RegisterBenchmark(("combine/" + name).c_str(), combine, operands, op)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("clipper/" + name).c_str(), clipper, operands, op)->Unit(benchmark::kMillisecond);
  }
}

// ---------------------------------------------------------------------------
// The crossing step

std::vector<RegionEdge> edges_of(const Operands& operands) {
  std::vector<RegionEdge> edges;
  for (const auto& rings : flattened(operands)) {
    for (const Ring& ring : rings) {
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

void crossings_grid(benchmark::State& state) {
  const auto edges = edges_of(waves_of(static_cast<int>(state.range(0))));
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
  const auto edges = edges_of(waves_of(static_cast<int>(state.range(0))));
  const double epsilon = epsilon_of(edges);
  for (auto _ : state) {
    benchmark::DoNotOptimize(florn::domain::internal::edge_crossings_all_pairs(edges, epsilon));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(crossings_all_pairs)->Apply(edge_counts);

}  // namespace

int main(int argc, char** argv) {
  for (const auto& [kind, low] : {std::pair{"spiky", 0.3}, std::pair{"round", 0.9}}) {
    for (const int each : {50, 150, 500, 1000, 1500, 2000}) {
      auto [operands, size] = accepted_stars(each, low);
      register_pair(std::string("stars/") + kind + "/" + std::to_string(each) +
                        (size == each ? "" : "(" + std::to_string(size) + ")"),
                    operands);
    }
  }
  register_pair("glyphs", glyphs());
  for (const int total : {500, 1000, 2000, 4000}) register_pair("waves/" + std::to_string(total), waves_of(total));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
