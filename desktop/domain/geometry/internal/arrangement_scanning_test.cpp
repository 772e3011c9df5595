// The arrangement's grids against scanning everything: the same rings, bit
// for bit, for operands that cross, nearly coincide, touch and overlap.

#include "domain/geometry/internal/arrangement_scanning_all.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "domain/geometry/arrangement.hpp"
#include "domain/geometry/internal/even_odd_index.hpp"
#include "domain/geometry/internal/operand_arrangement.hpp"
#include "domain/geometry/path_op.hpp"

namespace florn::domain::internal {
namespace FLORN_UNIT {

using Ring = std::vector<RegionPoint>;

struct Operands {
  std::string label;
  std::vector<Ring> a;
  std::vector<Ring> b;
};

Ring moved(const Ring& ring, double angle, RegionPoint shift) {
  Ring out;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (const RegionPoint p : ring) out.push_back(RegionPoint{c * p.x - s * p.y, s * p.x + c * p.y} + shift);
  return out;
}

// A star-shaped ring of `n` points around `centre`, radius varying at random.
Ring random_ring(std::mt19937_64& random, RegionPoint centre, double radius, int n) {
  std::uniform_real_distribution<double> jitter(0.3, 1.0);
  Ring points;
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * M_PI * k / n;
    const double r = radius * jitter(random);
    points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
  }
  return points;
}

Ring square(double x, double y, double side) { return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}; }

void append_edges(const std::vector<Ring>& rings, std::vector<RegionEdge>& edges) {
  for (const Ring& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) edges.push_back({ring[i], ring[(i + 1) % ring.size()]});
  }
}

bool apply(PathOp op, bool a, bool b) {
  switch (op) {
    case PathOp::Union: return a || b;
    case PathOp::Subtract: return a && !b;
    case PathOp::Intersect: return a && b;
    case PathOp::Exclude: return a != b;
  }
  return false;
}

std::vector<Operands> operand_cases() {
  std::vector<Operands> cases;
  std::mt19937_64 random(23);
  for (int k = 0; k < 6; ++k) {
    cases.push_back({"random overlapping rings " + std::to_string(k),
                     {random_ring(random, {0, 0}, 10.0, 40 + 20 * k)},
                     {random_ring(random, {3, 1}, 10.0, 40 + 20 * k), random_ring(random, {-4, -2}, 3.0, 17)}});
  }
  {
    // One ring against itself turned by far less than a degree: edges
    // nearly parallel and nearly on top of one another.
    const Ring ring = random_ring(random, {0, 0}, 50.0, 200);
    for (const double angle : {1e-7, 1e-10, 1e-13}) {
      cases.push_back({"nearly parallel " + std::to_string(angle), {ring}, {moved(ring, angle, {0, 0})}});
    }
    cases.push_back({"same ring", {ring}, {ring}});
  }
  {
    // Squares sharing edges and corners, a square inside another, and a
    // ring slid along one of its own edges.
    std::vector<Ring> grid_a;
    std::vector<Ring> grid_b;
    for (int x = 0; x < 6; ++x) {
      for (int y = 0; y < 6; ++y) ((x + y) % 2 == 0 ? grid_a : grid_b).push_back(square(x, y, 1));
    }
    cases.push_back({"checkerboard", grid_a, grid_b});
    cases.push_back({"square in square", {square(0, 0, 10)}, {square(2, 2, 3), square(10, 0, 2)}});
    const Ring ring{{0, 0}, {4, 0}, {4, 3}, {2, 5}, {0, 3}};
    cases.push_back({"slid along an edge", {ring}, {moved(ring, 0.0, {1.5, 0})}});
  }
  {
    // Far from the origin, where rounding exceeds the snapping distance.
    cases.push_back({"far from the origin",
                     {random_ring(random, {1e6, -3e6}, 2.0, 60)},
                     {random_ring(random, {1e6 + 0.5, -3e6}, 2.0, 60)}});
  }
  {
    // Long thin edges across many short ones.
    Ring comb;
    for (int k = 0; k < 60; ++k) {
      comb.push_back({k * 1.0, 0});
      comb.push_back({k * 1.0 + 0.5, 20});
    }
    comb.push_back({60, -1});
    comb.push_back({0, -1});
    cases.push_back({"comb against a long sliver", {comb}, {{{-5, 9.9}, {70, 10}, {70, 10.2}, {-5, 10.1}}}});
  }
  {
    // A square's long sides beside small triangles nearer to them than the
    // classification's largest offset: the long sides' pieces are found
    // through their samples, and each side finds the triangles' pieces.
    std::vector<Ring> triangles;
    for (int k = 0; k < 30; ++k) {
      const double at = 2.0 + 3.2 * k;
      triangles.push_back({{at, 0.004}, {at + 1.5, 0.004}, {at + 0.7, 1.0}});
      triangles.push_back({{0.003, at}, {1.0, at + 0.7}, {0.003, at + 1.5}});
    }
    cases.push_back({"long sides beside small triangles", {square(0, 0, 100)}, triangles});
  }
  {
    // A star beside a copy of itself turned by a hair and moved by a few
    // snapping distances, so the copy's edges cross the star's at shallow
    // angles and run within reach of its pieces' midpoints; and a star
    // with its points on a coarse grid against another, for collinear and
    // touching edges.
    const Ring star = random_ring(random, {0, 0}, 10.0, 40);
    const double epsilon = 1e-9 * 20.0 * std::sqrt(2.0);
    for (const double apart : {3.0, 20.0, 40.0, 70.0}) {
      cases.push_back({"a star and its copy " + std::to_string(static_cast<int>(apart)) + " snapping distances apart",
                       {star},
                       {moved(star, 1e-9, {apart * epsilon, 0.5 * apart * epsilon})}});
    }
    const auto snapped = [](Ring ring) {
      for (RegionPoint& p : ring) p = {std::round(p.x * 2.0) / 2.0, std::round(p.y * 2.0) / 2.0};
      return ring;
    };
    cases.push_back({"stars on a half-unit grid",
                     {snapped(random_ring(random, {0, 0}, 10.0, 48))},
                     {snapped(random_ring(random, {3, 2}, 10.0, 48))}});
  }
  {
    // Bars across a square's bottom and left sides cut them into pieces,
    // and a triangle's corner lies a few snapping distances from each
    // piece's midpoint, outside or inside: some pieces have another edge
    // nearer than the classification's reach of a lone piece, some are
    // just clear of it.
    const double epsilon = 1e-9 * std::hypot(101.5, 101.5);
    std::vector<Ring> others;
    for (int k = 0; k < 12; ++k) {
      const double at = 4.0 + 8.0 * k;
      others.push_back({{at, -1.0}, {at + 0.5, -1.0}, {at + 0.5, 1.0}, {at, 1.0}});
      others.push_back({{-1.0, at}, {1.0, at}, {1.0, at + 0.5}, {-1.0, at + 0.5}});
      const double mid = at + 0.5 + 3.75;
      const double gap = 5.0 * (k + 1) * epsilon;
      const double side = k % 2 == 0 ? -1.0 : 1.0;  // outside, inside
      others.push_back({{mid, side * gap}, {mid + 1.0, side * 1.5}, {mid - 1.0, side * 1.5}});
      others.push_back({{side * gap, mid}, {side * 1.5, mid - 1.0}, {side * 1.5, mid + 1.0}});
    }
    cases.push_back({"corners a few snapping distances from pieces", {square(0, 0, 100)}, others});
  }
  {
    // A triangle and its copy moved by less than the snapping distance
    // inside a frame, each corner and its copy one point to the lookups.
    // (Where cell borders fall is the lookup grid's own test.)
    const Ring frame = square(0, 0, 1000);
    const double cell = std::hypot(1000.0, 1000.0) / 4096.0;
    const double epsilon = 1e-9 * std::hypot(1000.0, 1000.0);
    const Ring triangle{{1000 * cell, 1000 * cell}, {2000 * cell, 1100 * cell}, {1500 * cell, 2500 * cell}};
    const Ring copy = moved(triangle, 0.0, {-0.4 * epsilon, -0.4 * epsilon});
    cases.push_back({"copies across cell borders", {frame, triangle}, {copy}});
    cases.push_back({"copies across cell borders, reversed", {frame, copy}, {triangle}});
  }
  {
    // Triangles' tips a few snapping distances from a square's corners, on
    // the diagonal inside the square and outside it: the way from beside
    // one side to beside the next round a corner passes them by or is
    // crossed by their edges. The square's edges are the same in every
    // case, so the extent is the box of square and triangles.
    const double epsilon = 1e-9 * std::hypot(120.0, 120.0);
    for (const double apart : {1.0, 3.0, 4.0, 5.0, 8.0, 40.0}) {
      const double d = apart * epsilon / std::sqrt(2.0);
      cases.push_back({"tips " + std::to_string(static_cast<int>(apart)) + " snapping distances from corners",
                       {square(0, 0, 100)},
                       {{{d, d}, {10, 5}, {5, 10}},
                        {{100 - d, 100 - d}, {90, 95}, {95, 90}},
                        {{100 + d, -d}, {110, -5}, {105, -10}},
                        {{-d, 100 + d}, {-10, 105}, {-5, 110}}}});
    }
    // Tips inside the square just where the way round its corners turns
    // (twice the snapping distance in from each side), where it cannot be
    // told which side of the tips' edges it passes.
    const double inside = 1e-9 * std::hypot(100.0, 100.0);
    cases.push_back({"tips on the way round corners",
                     {square(0, 0, 100)},
                     {{{100 - 2 * inside, 2 * inside}, {90, 5}, {95, 10}},
                      {{100 - 2 * inside, 100 - 2 * inside}, {95, 90}, {90, 95}}}});
  }
  {
    // Neighbours along a ring that do more than meet at their shared end:
    // a spike that folds back along itself, exactly and by ever smaller
    // angles (down to where the crossing test takes the two as parallel),
    // with a bar across it.
    for (const double aside : {0.0, 1e-17, 1e-12, 1e-9, 1e-7, 1e-3}) {
      cases.push_back({"spike folding back " + std::to_string(aside) + " aside",
                       {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 16}, {5 + aside, 12}, {0, 10}}},
                       {{{3, 11}, {8, 11}, {8, 14}, {3, 14}}}});
    }
    // Runs of collinear edges along one line, the other operand running
    // back along part of it; a ring that repeats a point (an edge of no
    // length between two neighbours).
    cases.push_back({"collinear runs",
                     {{{0, 0}, {3, 0}, {6, 0}, {10, 0}, {10, 10}, {0, 10}}},
                     {{{8, 0}, {2, 0}, {2, -5}, {8, -5}}, {{0, 10}, {0, 4}, {0, 2}, {-4, 2}}}});
    cases.push_back({"a repeated point", {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}}, {square(5, 5, 10)}});
    // Rings that meet at vertices: corner to corner, a tip on a corner
    // reaching inside, and a tip whose shared corner is written with the
    // other sign of zero.
    cases.push_back({"rings meeting at vertices",
                     {square(0, 0, 10)},
                     {square(10, 10, 10), {{10, 0}, {6, 3}, {7, 5}}, {{-0.0, 10}, {-5, 5}, {-0.0, 0.0}}}});
  }
  {
    // A quadrilateral drawn on a hexagon's edge, one corner a few f32 steps
    // off: ends within ε of a third point but not of each other, which the
    // tracing joins through that point.
    const auto f32 = [](double x, double y) { return RegionPoint{static_cast<float>(x), static_cast<float>(y)}; };
    cases.push_back({"an edge shared to a few f32 steps",
                     {{f32(991.422546, -904.258728), f32(-12.9899359, 364.89267), f32(-1911.82617, -123.225563),
                       f32(-2537.91406, -1661.09314), f32(-1509.84644, -3125.2312), f32(35.5644798, -3063.87476)}},
                     {{f32(-12.9899292, 364.89267), f32(-1911.82617, -123.225563), f32(-1462.83691, -956.213745),
                       f32(-459.527344, -554.040039)}}});
  }
  return cases;
}

void expect_same_rings(const base::Result<Region, RegionError>& gridded,
                       const base::Result<Region, RegionError>& scanned) {
  ASSERT_EQ(gridded.has_value(), scanned.has_value());
  if (!gridded) {
    EXPECT_EQ(gridded.error().kind(), scanned.error().kind());
    return;
  }
  ASSERT_EQ(gridded->rings.size(), scanned->rings.size());
  for (std::size_t r = 0; r < gridded->rings.size(); ++r) {
    ASSERT_EQ(gridded->rings[r].size(), scanned->rings[r].size()) << "ring " << r;
    for (std::size_t i = 0; i < gridded->rings[r].size(); ++i) {
      const RegionPoint g = gridded->rings[r][i];
      const RegionPoint s = scanned->rings[r][i];
      ASSERT_EQ(std::bit_cast<std::uint64_t>(g.x), std::bit_cast<std::uint64_t>(s.x)) << "ring " << r << " point " << i;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(g.y), std::bit_cast<std::uint64_t>(s.y)) << "ring " << r << " point " << i;
    }
  }
}

TEST(ArrangementScanning, GridsGiveTheRingsOfScanningEverything) {
  std::size_t rings_seen = 0;
  std::size_t filed_seen = 0;
  std::size_t unfiled_seen = 0;
  for (const Operands& c : operand_cases()) {
    std::vector<RegionEdge> edges;
    append_edges(c.a, edges);
    append_edges(c.b, edges);
    const EvenOddIndex in_a(Region{c.a});
    const EvenOddIndex in_b(Region{c.b});
    EvenOddIndex in_both(Region{c.a}, Region{c.b});
    for (const PathOp op : {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude}) {
      SCOPED_TRACE(c.label + ", operation " + std::to_string(static_cast<int>(op)));
      const region::InsideTest inside = [&](RegionPoint p) { return apply(op, in_a.contains(p), in_b.contains(p)); };
      const region::InsideTest by_regions = [&](RegionPoint p) {
        return apply(op, Region{c.a}.contains(p), Region{c.b}.contains(p));
      };
      const auto gridded = region::arrangement(edges, inside);
      const auto scanned = arrangement_scanning_all(edges, by_regions);
      expect_same_rings(gridded, scanned);
      // The boolean operation's own road: both operands in one index.
      expect_same_rings(operand_arrangement(edges, in_both, op), scanned);
      // Unfiled, the index scans every edge for the few points asked about
      // and is filed when they are many.
      EvenOddIndex unfiled(Region{c.a}, Region{c.b}, EvenOddIndex::Unfiled{});
      expect_same_rings(operand_arrangement(edges, unfiled, op), scanned);
      ++(unfiled.filed() ? filed_seen : unfiled_seen);
      if (gridded) rings_seen += gridded->rings.size();
    }
  }
  EXPECT_GT(rings_seen, 100U);
  EXPECT_GT(filed_seen, 0U);
  EXPECT_GT(unfiled_seen, 0U);
}

// The banded index answers as the region does, for points on and off its
// edges and corners, however its edges spread over the bands.
TEST(ArrangementScanning, EvenOddIndexAnswersAsTheRegion) {
  std::mt19937_64 random(5);
  std::vector<std::vector<Ring>> regions;
  for (const Operands& c : operand_cases()) {
    regions.push_back(c.a);
    regions.push_back(c.b);
  }
  // Long edges spanning every band beside many short ones.
  std::vector<Ring> tall{square(0, 0, 1)};
  for (int k = 0; k < 200; ++k) tall.push_back({{k * 0.1, -50}, {k * 0.1 + 0.05, -50}, {k * 0.1 + 0.05, 50}});
  regions.push_back(tall);
  std::size_t inside = 0;
  for (const std::vector<Ring>& rings : regions) {
    const Region region{rings};
    const EvenOddIndex index(region);
    std::vector<RegionPoint> probes;
    for (const Ring& ring : rings) {
      for (const RegionPoint p : ring) {
        probes.push_back(p);
        probes.push_back(p + RegionPoint{1e-9, -1e-9});
      }
    }
    const RegionPoint origin = rings.front().front();
    std::normal_distribution<double> spread(0.0, 20.0);
    for (int k = 0; k < 400; ++k) probes.push_back(origin + RegionPoint{spread(random), spread(random)});
    for (const RegionPoint p : probes) {
      ASSERT_EQ(index.contains(p), region.contains(p)) << p.x << ", " << p.y;
      inside += region.contains(p) ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 100U);
}

// Two regions in one index answer as each region does, for one point and
// for two points at once, whether the points share a band or not.
TEST(ArrangementScanning, EvenOddIndexOfTwoRegionsAnswersAsEach) {
  std::mt19937_64 random(11);
  std::size_t both = 0;
  for (const Operands& c : operand_cases()) {
    const Region a{c.a};
    const Region b{c.b};
    const EvenOddIndex index(a, b);
    std::vector<RegionPoint> probes;
    for (const std::vector<Ring>* rings : {&c.a, &c.b}) {
      for (const Ring& ring : *rings) {
        for (std::size_t k = 0; k < ring.size(); ++k) {
          const RegionPoint p = ring[k];
          probes.push_back(p);
          probes.push_back(p + RegionPoint{1e-9, -1e-9});
          // Beside the edge's middle, nearer than the rounding of its
          // coordinates and farther, on both sides: where the index's
          // x ranges must leave the question to the exact test.
          const RegionPoint along = ring[(k + 1) % ring.size()] - p;
          const RegionPoint mid = p + 0.5 * along;
          for (const double apart : {1e-15, 1e-12, 1e-7}) {
            probes.push_back(mid + apart * RegionPoint{-along.y, along.x});
            probes.push_back(mid - apart * RegionPoint{-along.y, along.x});
          }
          // An x that is not finite, in the edge's row: every edge is tested.
          for (const double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
            probes.push_back({x, mid.y});
          }
        }
      }
    }
    const RegionPoint origin = c.a.front().front();
    std::normal_distribution<double> spread(0.0, 10.0);
    for (int k = 0; k < 300; ++k) probes.push_back(origin + RegionPoint{spread(random), spread(random)});
    const auto expected = [&](RegionPoint p) { return (a.contains(p) ? 1U : 0U) | (b.contains(p) ? 2U : 0U); };
    std::uniform_real_distribution<double> nudge(-1e-3, 1e-3);
    for (std::size_t k = 0; k < probes.size(); ++k) {
      const RegionPoint p = probes[k];
      ASSERT_EQ(index.parities(p), expected(p)) << c.label << ": " << p.x << ", " << p.y;
      // A near point (usually in the same band) and a far one.
      for (const RegionPoint q : {p + RegionPoint{nudge(random), nudge(random)}, probes[(k * 7 + 3) % probes.size()]}) {
        const EvenOddIndex::Pair pair = index.parities(p, q);
        ASSERT_EQ(pair.p, expected(p)) << c.label << ": " << p.x << ", " << p.y;
        ASSERT_EQ(pair.q, expected(q)) << c.label << ": " << q.x << ", " << q.y;
      }
      both += expected(p) == 3U ? 1 : 0;
    }
  }
  EXPECT_GT(both, 100U);
}

// A small arrangement finds the pieces' ends through each edge's
// neighbours, a larger or more crowded one through cells: the same rings,
// bit for bit, for the cases above and for star pairs from round ones that
// cross a few times to spiky ones that cross by the hundred, around where
// the arrangement changes from one road to the other.
TEST(ArrangementScanning, EndsFoundThroughNeighboursGiveTheRingsOfCells) {
  std::vector<Operands> cases = operand_cases();
  std::mt19937_64 random(41);
  for (const double low : {0.95, 0.9, 0.8, 0.6, 0.3}) {
    for (const int n : {12, 50, 150}) {
      const auto star = [&](RegionPoint centre) {
        std::uniform_real_distribution<double> jitter(low, 1.0);
        Ring points;
        for (int k = 0; k < n; ++k) {
          const double angle = 2.0 * M_PI * k / n;
          const double r = 100.0 * jitter(random);
          points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
        }
        return points;
      };
      cases.push_back({"stars of " + std::to_string(n) + " from " + std::to_string(low), {star({0, 0})},
                       {star({30, 10})}});
    }
  }
  std::size_t rings_seen = 0;
  for (const Operands& c : cases) {
    std::vector<RegionEdge> edges;
    append_edges(c.a, edges);
    append_edges(c.b, edges);
    for (const PathOp op : {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude}) {
      SCOPED_TRACE(c.label + ", operation " + std::to_string(static_cast<int>(op)));
      EvenOddIndex for_neighbours(Region{c.a}, Region{c.b}, EvenOddIndex::Unfiled{});
      EvenOddIndex for_cells(Region{c.a}, Region{c.b}, EvenOddIndex::Unfiled{});
      const auto found = operand_arrangement(edges, for_neighbours, op);
      expect_same_rings(found, operand_arrangement_in_cells(edges, for_cells, op));
      if (found) rings_seen += found->rings.size();
    }
  }
  EXPECT_GT(rings_seen, 150U);
}

TEST(ArrangementScanning, DegenerateEdgesGiveTheRingsOfScanningEverything) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<RegionEdge>> cases = {
      // Zero-length and NaN edges beside a square.
      {{{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}, {{2, 2}, {0, 2}}, {{0, 2}, {0, 0}}, {{1, 1}, {1, 1}},
       {{-1, 1}, {nan, 1}}, {{-1, 1.5}, {3, 1.5}}},
      // An infinite coordinate stretches the extent past every grid.
      {{{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}, {{2, 2}, {0, 2}}, {{0, 2}, {0, 0}}, {{1, 1}, {inf, 1}}},
      // All on one line.
      {{{0, 0}, {4, 0}}, {{4, 0}, {0, 0}}, {{1, 0}, {3, 0}}},
  };
  const region::InsideTest inside = [](RegionPoint p) { return p.x > 0.5 && p.x < 1.5 && p.y > 0.5 && p.y < 1.5; };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("case " + std::to_string(k));
    expect_same_rings(region::arrangement(cases[k], inside), arrangement_scanning_all(cases[k], inside));
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain::internal
