// Boolean operations and stroke bands against recorded results: every case
// below gives the rings it gave when testing/boolean_results.txt was
// recorded, in the same order, to the bit of their f32 points after
// `region::to_subpaths` (or the same refusal). The cases are generated
// deterministically: random stars and random polygons crossing one another,
// and hand-made operands that touch along edges, share vertices, overlap
// collinearly, hold holes, cross themselves or fold three or more operands
// from the left.
//
// To record the file again (only when a result is meant to change), run this
// test with FLORN_RECORD_BOOLEAN_RESULTS=1 and FLORN_SOURCE_DIR set to the
// checkout; it then writes the file instead of comparing.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/system/testing/checkout_folder.hpp"
#include "domain/geometry/combine_paths.hpp"
#include "domain/geometry/region.hpp"
#include "domain/geometry/stroke_band.hpp"
#include "domain/geometry/testing/segment_builders.hpp"
#include "domain/geometry/testing/sliver_pairs.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;
using testing::cubic;
using testing::line;
using testing::quadratic;
using Operand = std::vector<Subpath>;

// ---------------------------------------------------------------------------
// Shapes

// Uniform in [0, 1) from the engine's raw output, the same on every library.
double unit(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

float between(std::mt19937_64& random, double low, double high) {
  return static_cast<float>(low + (high - low) * unit(random));
}

Subpath polygon(const std::vector<Vec2>& points) { return Subpath::polyline(points, true); }

Subpath rect(float x0, float y0, float x1, float y1) { return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// A star-shaped ring of `n` points around (cx, cy), each at a random radius
// between `low` and 1 times `radius`.
Subpath star(std::mt19937_64& random, float cx, float cy, float radius, int n, double low) {
  std::vector<Vec2> points;
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * M_PI * k / n;
    const double r = radius * (low + (1.0 - low) * unit(random));
    points.push_back({cx + static_cast<float>(r * std::cos(angle)), cy + static_cast<float>(r * std::sin(angle))});
  }
  return polygon(points);
}

// `n` random points in the box: a polygon crossing itself many times.
Subpath scribble(std::mt19937_64& random, float x0, float y0, float x1, float y1, int n) {
  std::vector<Vec2> points;
  for (int k = 0; k < n; ++k) points.push_back({between(random, x0, x1), between(random, y0, y1)});
  return polygon(points);
}

// Random points on a coarse lattice: many shared vertices, collinear
// overlaps and touching edges.
Subpath lattice_scribble(std::mt19937_64& random, int cells, float step, int n) {
  std::vector<Vec2> points;
  for (int k = 0; k < n; ++k) {
    points.push_back({step * static_cast<float>(random() % static_cast<unsigned>(cells + 1)),
                      step * static_cast<float>(random() % static_cast<unsigned>(cells + 1))});
  }
  return polygon(points);
}

Subpath circle(float cx, float cy, float r) {
  const float k = 0.5522848F * r;
  Subpath s{.start = {cx + r, cy}, .segments = {}, .closed = true};
  s.segments.push_back(cubic({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}));
  s.segments.push_back(cubic({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}));
  s.segments.push_back(cubic({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}));
  s.segments.push_back(cubic({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}));
  return s;
}

// A regular polygon of `n` corners, turned by `turn` radians.
Subpath regular(float cx, float cy, float r, int n, double turn) {
  std::vector<Vec2> points;
  for (int k = 0; k < n; ++k) {
    const double angle = turn + 2.0 * M_PI * k / n;
    points.push_back({cx + r * static_cast<float>(std::cos(angle)), cy + r * static_cast<float>(std::sin(angle))});
  }
  return polygon(points);
}

// The five-pointed star drawn in one stroke: it crosses itself five times.
Subpath pentagram(float cx, float cy, float r) {
  std::vector<Vec2> points;
  for (int k = 0; k < 5; ++k) {
    const double angle = M_PI / 2.0 + 4.0 * M_PI * k / 5.0;
    points.push_back({cx + r * static_cast<float>(std::cos(angle)), cy + r * static_cast<float>(std::sin(angle))});
  }
  return polygon(points);
}

// ---------------------------------------------------------------------------
// Cases

struct Case {
  std::string name;
  std::function<base::Result<Region, RegionError>()> run;
};

constexpr PathOp all_ops[] = {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude};
constexpr const char* op_names[] = {"union", "subtract", "intersect", "exclude"};

void add_combination(std::vector<Case>& cases, const std::string& name, const std::vector<Operand>& operands) {
  for (std::size_t k = 0; k < 4; ++k) {
    const PathOp op = all_ops[k];
    cases.push_back({name + "/" + op_names[k], [operands, op] { return region::combine_paths(operands, op); }});
  }
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  std::mt19937_64 random(20260101);

  // Random stars crossing one another, from a few points to many.
  const int star_sizes[] = {5, 8, 12, 17, 24, 33, 40, 60, 90, 120, 160, 240, 320, 500, 800};
  for (std::size_t k = 0; k < std::size(star_sizes); ++k) {
    const int n = star_sizes[k];
    const double low = k % 3 == 0 ? 0.3 : (k % 3 == 1 ? 0.8 : 0.95);
    const Operand a{star(random, 0, 0, 100, n, low)};
    const Operand b{star(random, between(random, -40, 40), between(random, -40, 40), 100, n + static_cast<int>(k % 4), low)};
    add_combination(cases, "stars-" + std::to_string(k) + "-" + std::to_string(n), {a, b});
  }
  // Stars of very different sizes and several rings an operand.
  for (int k = 0; k < 6; ++k) {
    const Operand a{star(random, 0, 0, 50, 30 + 7 * k, 0.5), star(random, 60, 5, 20, 11 + k, 0.6)};
    const Operand b{star(random, 20, -10, 70, 25 + 5 * k, 0.4), star(random, 0, 0, 10, 9, 0.7)};
    add_combination(cases, "star-sets-" + std::to_string(k), {a, b});
  }
  // Random polygons crossing themselves and each other.
  for (int k = 0; k < 10; ++k) {
    const int n = 4 + 5 * k;
    const Operand a{scribble(random, 0, 0, 100, 100, n)};
    const Operand b{scribble(random, 30, 20, 130, 110, n + 3)};
    add_combination(cases, "scribbles-" + std::to_string(k), {a, b});
  }
  // Lattice polygons: shared vertices, collinear overlaps, touching edges.
  for (int k = 0; k < 12; ++k) {
    const int n = 4 + 3 * k;
    const Operand a{lattice_scribble(random, 6, 10, n)};
    const Operand b{lattice_scribble(random, 6, 10, n)};
    add_combination(cases, "lattice-" + std::to_string(k), {a, b});
  }

  // Hand-made operands.
  const std::vector<std::pair<std::string, std::vector<Operand>>> made{
      {"disjoint-squares", {{rect(0, 0, 10, 10)}, {rect(20, 0, 30, 10)}}},
      {"half-overlap", {{rect(0, 0, 10, 10)}, {rect(5, 0, 15, 10)}}},
      {"shared-edge", {{rect(0, 0, 10, 10)}, {rect(10, 0, 20, 10)}}},
      {"shared-part-of-edge", {{rect(0, 0, 10, 10)}, {rect(10, 4, 20, 14)}}},
      {"shared-corner", {{rect(0, 0, 10, 10)}, {rect(10, 10, 20, 20)}}},
      {"identical", {{rect(0, 0, 10, 10)}, {rect(0, 0, 10, 10)}}},
      {"identical-reversed", {{rect(0, 0, 10, 10)}, {polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}})}}},
      {"inside", {{rect(0, 0, 10, 10)}, {rect(3, 3, 7, 7)}}},
      {"inside-touching", {{rect(0, 0, 10, 10)}, {rect(0, 3, 7, 7)}}},
      {"collinear-overlap", {{rect(0, 0, 10, 10)}, {rect(2, 10, 8, 12)}}},
      {"collinear-inner", {{rect(0, 0, 10, 10)}, {rect(2, 0, 8, 5)}}},
      {"with-hole", {{rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, {rect(5, -2, 12, 12)}}},
      {"hole-filled", {{rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, {rect(3, 3, 7, 7)}}},
      {"hole-crossed", {{rect(0, 0, 10, 10), rect(3, 3, 7, 7)}, {rect(-2, 4, 12, 6)}}},
      {"vertex-on-edge", {{rect(0, 0, 10, 10)}, {polygon({{5, 10}, {10, 15}, {0, 15}})}}},
      {"vertex-inside-edge", {{rect(0, 0, 10, 10)}, {polygon({{10, 5}, {15, 0}, {15, 10}})}}},
      {"diamond-in-square", {{rect(0, 0, 10, 10)}, {polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}})}}},
      {"bowtie", {{polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}, {rect(2, 2, 8, 8)}}},
      {"bowties", {{polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}, {polygon({{0, 0}, {10, 10}, {0, 10}, {10, 0}})}}},
      {"pentagram-circle", {{pentagram(0, 0, 10)}, {circle(2, 1, 6)}}},
      {"pentagrams", {{pentagram(0, 0, 10)}, {pentagram(0, 0, 7)}}},
      {"circles", {{circle(0, 0, 10)}, {circle(7, 2, 8)}}},
      {"circles-concentric", {{circle(0, 0, 10)}, {circle(0, 0, 5)}}},
      {"circles-touching", {{circle(0, 0, 10)}, {circle(20, 0, 10)}}},
      {"circle-nearly-same", {{circle(0, 0, 10)}, {circle(0.0001F, 0, 10)}}},
      {"quadratic-lens",
       {{Subpath{{0, 0}, {quadratic({5, 8}, {10, 0}), quadratic({5, -8}, {0, 0})}, true}}, {rect(2, -10, 8, 10)}}},
      {"squares-turned", {{regular(0, 0, 10, 4, 0)}, {regular(0, 0, 10, 4, M_PI / 4)}}},
      {"hexagon-triangle", {{regular(0, 0, 10, 6, 0)}, {regular(0, 0, 10, 3, 0)}}},
      {"nearly-coincident", {{rect(0, 0, 10, 10)}, {rect(0.000001F, 0, 10.000001F, 10)}}},
      {"sliver", {{rect(0, 0, 10, 10)}, {polygon({{-1, 5}, {11, 5.0001F}, {11, 5.0002F}})}}},
      {"spike", {{polygon({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {5, 10}, {0, 10}})}, {rect(2, 2, 8, 15)}}},
      {"zero-area-ring", {{rect(0, 0, 10, 10), polygon({{1, 1}, {5, 5}, {9, 9}})}, {rect(5, 5, 15, 15)}}},
      {"open-subpath", {{Subpath::polyline(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}, false)}, {rect(5, -5, 15, 5)}}},
      {"empty-operand", {{rect(0, 0, 10, 10)}, {}}},
      {"checkerboard",
       {{rect(0, 0, 10, 10), rect(20, 0, 30, 10), rect(10, 10, 20, 20), rect(30, 10, 40, 20)},
        {rect(10, 0, 20, 10), rect(0, 10, 10, 20), rect(20, 10, 30, 20), rect(5, 5, 35, 15)}}},
      {"tiny-and-huge", {{rect(0, 0, 0.01F, 0.01F)}, {rect(-10000, -10000, 10000, 10000)}}},
      {"far-from-origin", {{rect(1e6F, 1e6F, 1e6F + 10, 1e6F + 10)}, {rect(1e6F + 5, 1e6F + 5, 1e6F + 15, 1e6F + 15)}}},
      // An operand whose base doubles back over itself, and a ring of no area
      // lying along another operand's edge: collinear edges overlapping.
      {"doubled-base-and-square",
       {{polygon({{0, 0}, {4, 0}, {2, 0}, {10, 0}, {5, 5}})}, {polygon({{12, 0}, {12.5F, 0.5F}, {12, 1}, {11.5F, 0.5F}})}}},
      {"doubled-base-and-band", {{polygon({{0, 0}, {4, 0}, {2, 0}, {10, 0}, {5, 5}})}, {rect(-1, -1, 11, 2)}}},
      {"flat-ring-on-edge", {{polygon({{0, 4}, {1, 4}, {2, 4}})}, {rect(0, 0, 4, 4)}}},
      {"tiny-squares", {{rect(0, 0, 1.2e-9F, 1.2e-9F)}, {rect(0.6e-9F, 0.6e-9F, 1.8e-9F, 1.8e-9F)}}},
      {"combs",
       {{polygon({{0, 0}, {40, 0}, {40, 10}, {35, 10}, {35, 2}, {30, 2}, {30, 10}, {25, 10}, {25, 2}, {20, 2},
                  {20, 10}, {15, 10}, {15, 2}, {10, 2}, {10, 10}, {0, 10}})},
        {polygon({{-5, 5}, {45, 5}, {45, 8}, {-5, 8}})}}},
  };
  for (const auto& [name, operands] : made) add_combination(cases, name, operands);
  // Slivers millions of units long whose corners come within the snapping
  // distance of each other's sides.
  for (const testing::SliverPair& pair : testing::sliver_pairs()) {
    add_combination(cases, pair.name,
                    {{polygon({pair.a.begin(), pair.a.end()})}, {polygon({pair.b.begin(), pair.b.end()})}});
  }

  // Three and more operands fold from the left.
  add_combination(cases, "three-squares", {{rect(0, 0, 10, 10)}, {rect(5, 0, 15, 10)}, {rect(2, 5, 12, 15)}});
  add_combination(cases, "three-nested", {{rect(0, 0, 30, 30)}, {rect(5, 5, 25, 25)}, {rect(10, 10, 20, 20)}});
  add_combination(cases, "three-circles", {{circle(0, 0, 10)}, {circle(8, 0, 10)}, {circle(4, 7, 10)}});
  add_combination(cases, "three-stars",
                  {{star(random, 0, 0, 50, 40, 0.5)}, {star(random, 10, 5, 50, 45, 0.5)}, {star(random, -5, 10, 50, 50, 0.5)}});
  add_combination(cases, "four-squares",
                  {{rect(0, 0, 10, 10)}, {rect(5, 0, 15, 10)}, {rect(2, 5, 12, 15)}, {rect(-3, -3, 4, 4)}});
  add_combination(cases, "five-scribbles",
                  {{scribble(random, 0, 0, 50, 50, 9)}, {scribble(random, 0, 0, 50, 50, 8)},
                   {scribble(random, 0, 0, 50, 50, 7)}, {scribble(random, 0, 0, 50, 50, 6)},
                   {scribble(random, 0, 0, 50, 50, 5)}});
  add_combination(cases, "same-twice-then-far", {{rect(0, 0, 4, 4)}, {rect(0, 0, 4, 4)}, {rect(20, 0, 24, 4)}});
  add_combination(cases, "one-operand", {{rect(0, 0, 10, 10)}});

  // The limits: too many edges, and too many pieces.
  {
    std::vector<Vec2> many;
    for (int k = 0; k < 4097; ++k) {
      const double angle = 2.0 * M_PI * k / 4097;
      many.push_back({static_cast<float>(100 * std::cos(angle)), static_cast<float>(100 * std::sin(angle))});
    }
    add_combination(cases, "edge-limit", {{polygon(many)}, {rect(0, 0, 10, 10)}});
    const Operand a{star(random, 0, 0, 100, 700, 0.3)};
    const Operand b{star(random, 20, 0, 100, 700, 0.3)};
    add_combination(cases, "spiky-stars-700", {a, b});
    // Few enough edges, but they cross into too many pieces.
    const Operand c{star(random, 0, 0, 100, 1800, 0.3)};
    const Operand d{star(random, 20, 0, 100, 1800, 0.3)};
    add_combination(cases, "piece-limit", {c, d});
  }

  // Stroke bands go through the same arrangement with their own test.
  const std::vector<std::pair<std::string, Operand>> outlines{
      {"square", {rect(0, 0, 10, 10)}},
      {"circle", {circle(0, 0, 10)}},
      {"pentagram", {pentagram(0, 0, 10)}},
      {"star", {star(random, 0, 0, 20, 24, 0.4)}},
      {"with-hole", {rect(0, 0, 10, 10), rect(3, 3, 7, 7)}},
  };
  for (const auto& [name, outline] : outlines) {
    for (const bool inside : {true, false}) {
      for (const StrokeJoin join : {StrokeJoin::Miter, StrokeJoin::Round, StrokeJoin::Bevel}) {
        const std::string label = "band-" + name + (inside ? "-inside-" : "-outside-") +
                                  std::to_string(static_cast<int>(join));
        cases.push_back({label, [outline, inside, join] {
                           return region::stroke_band(outline, inside, join, 1.5, 0.05, 8.0);
                         }});
      }
    }
  }
  return cases;
}

// ---------------------------------------------------------------------------
// Results

// A result in one line: the refusal, or the ring and point counts and a
// hash of every f32 bit of the subpaths.
std::string summary(const base::Result<Region, RegionError>& result) {
  if (!result) {
    switch (result.error().kind()) {
      case RegionError::Kind::TooManyEdges: return "TooManyEdges";
      case RegionError::Kind::EmptyRegion: return "EmptyRegion";
      case RegionError::Kind::TooFewPaths: return "TooFewPaths";
      case RegionError::Kind::TooManyPieces: return "TooManyPieces";
      case RegionError::Kind::TooSmall: return "TooSmall";
    }
    return "?";
  }
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto mix = [&](std::uint32_t word) {
    for (int k = 0; k < 4; ++k) {
      hash ^= (word >> (8 * k)) & 0xFFU;
      hash *= 0x100000001b3ULL;
    }
  };
  std::size_t points = 0;
  const std::vector<Subpath> subpaths = region::to_subpaths(*result);
  for (const Subpath& subpath : subpaths) {
    mix(static_cast<std::uint32_t>(subpath.segments.size()));
    mix(std::bit_cast<std::uint32_t>(subpath.start.x));
    mix(std::bit_cast<std::uint32_t>(subpath.start.y));
    for (const Segment& segment : subpath.segments) {
      const Vec2 to = segment.to();
      mix(std::bit_cast<std::uint32_t>(to.x));
      mix(std::bit_cast<std::uint32_t>(to.y));
    }
    points += subpath.segments.size() + 1;
  }
  char text[80];
  std::snprintf(text, sizeof text, "%zu %zu %016llx", subpaths.size(), points, static_cast<unsigned long long>(hash));
  return text;
}

std::string fixture_path() {
  return florn::base_testing::checkout_folder() + "/desktop/domain/geometry/testing/boolean_results.txt";
}

TEST(BooleanResults, EveryCaseGivesItsRecordedRings) {
  const std::vector<Case> cases = all_cases();
  ASSERT_GE(cases.size(), 200U);
  if (std::getenv("FLORN_RECORD_BOOLEAN_RESULTS") != nullptr) {
    std::ofstream out(fixture_path());
    ASSERT_TRUE(out) << fixture_path();
    out << "# name, then the refusal or: rings, points, hash of the f32 bits (boolean_results_test.cpp)\n";
    for (const Case& c : cases) out << c.name << ' ' << summary(c.run()) << '\n';
    GTEST_SKIP() << "recorded " << cases.size() << " cases in " << fixture_path();
  }
  std::ifstream in(fixture_path());
  ASSERT_TRUE(in) << fixture_path();
  std::map<std::string, std::string> recorded;
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    const std::size_t space = row.find(' ');
    recorded[row.substr(0, space)] = row.substr(space + 1);
  }
  EXPECT_EQ(recorded.size(), cases.size());
  for (const Case& c : cases) {
    const auto found = recorded.find(c.name);
    ASSERT_NE(found, recorded.end()) << c.name << " is not recorded";
    EXPECT_EQ(summary(c.run()), found->second) << c.name;
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain
