#include "domain/geometry/internal/edge_crossings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/text/format.hpp"

namespace florn::domain::internal {
namespace FLORN_UNIT {

using Edges = std::vector<RegionEdge>;

// The snapping distance the arrangement uses for these edges: 1e-9 of the
// diagonal of their box, at least 1e-9.
double epsilon_of(const Edges& edges) {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  for (const RegionEdge& e : edges) {
    min_x = std::min({min_x, e.start.x, e.end.x});
    min_y = std::min({min_y, e.start.y, e.end.y});
    max_x = std::max({max_x, e.start.x, e.end.x});
    max_y = std::max({max_y, e.start.y, e.end.y});
  }
  return 1e-9 * std::max(std::hypot(max_x - min_x, max_y - min_y), 1.0);
}

void add_ring(Edges& edges, const std::vector<RegionPoint>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) edges.push_back({points[i], points[(i + 1) % points.size()]});
}

std::vector<RegionPoint> transformed(const std::vector<RegionPoint>& points, RegionPoint centre, double angle,
                                     RegionPoint shift) {
  std::vector<RegionPoint> out;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (const RegionPoint p : points) {
    const RegionPoint d = p - centre;
    out.push_back(RegionPoint{centre.x + c * d.x - s * d.y, centre.y + s * d.x + c * d.y} + shift);
  }
  return out;
}

// A star-shaped ring of `n` points around `centre`, radius varying at random.
std::vector<RegionPoint> random_ring(std::mt19937_64& random, RegionPoint centre, double radius, int n) {
  std::uniform_real_distribution<double> jitter(0.3, 1.0);
  std::vector<RegionPoint> points;
  for (int k = 0; k < n; ++k) {
    const double angle = 2.0 * M_PI * k / n;
    const double r = radius * jitter(random);
    points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
  }
  return points;
}

// Every parameter of every edge the same, bit for bit, in the same order,
// and every end found on an edge: everything after the crossing step is a
// function of these alone.
void expect_same_params(const EdgeParams& swept, const EdgeParams& reference, std::size_t& crossings_seen) {
  ASSERT_EQ(swept.size(), reference.size());
  for (std::size_t i = 0; i < swept.size(); ++i) {
    ASSERT_EQ(swept[i].size(), reference[i].size()) << "edge " << i;
    for (std::size_t k = 0; k < swept[i].size(); ++k) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(swept[i][k]), std::bit_cast<std::uint64_t>(reference[i][k]))
          << "edge " << i << " crossing " << k << ": " << swept[i][k] << " vs " << reference[i][k];
    }
    crossings_seen += swept[i].size();
    const auto swept_touches = swept.touches_of(i);
    const auto reference_touches = reference.touches_of(i);
    ASSERT_EQ(swept_touches.size(), reference_touches.size()) << "edge " << i;
    for (std::size_t k = 0; k < swept_touches.size(); ++k) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(swept_touches[k].param),
                std::bit_cast<std::uint64_t>(reference_touches[k].param))
          << "edge " << i << " touch " << k;
      ASSERT_EQ(swept_touches[k].point, reference_touches[k].point) << "edge " << i << " touch " << k;
    }
  }
}

// The grid's road, whatever the count of edges, and the road for few edges,
// with and without the neighbours asked for.
void expect_same_as_all_pairs(const Edges& edges, std::size_t& crossings_seen) {
  const double epsilon = epsilon_of(edges);
  const auto reference = edge_crossings_all_pairs(edges, epsilon);
  for (const double near : {0.0, 32.0 * epsilon}) {
    SCOPED_TRACE(fmt::format("neighbours within {}", near));
    {
      SCOPED_TRACE("gridded");
      expect_same_params(edge_crossings(edges, epsilon, near, 0), reference, crossings_seen);
    }
    SCOPED_TRACE("swept");
    expect_same_params(edge_crossings(edges, epsilon, near, edges.size()), reference, crossings_seen);
  }
}

TEST(EdgeCrossings, RandomOverlappingRingsMatchTheAllPairsStep) {
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> place(-50.0, 50.0);
  std::uniform_int_distribution<int> count(3, 120);
  std::size_t seen = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    Edges edges;
    add_ring(edges, random_ring(random, {place(random), place(random)}, 60.0, count(random)));
    add_ring(edges, random_ring(random, {place(random), place(random)}, 60.0, count(random)));
    // Self-crossing polylines too: points anywhere in the square.
    std::vector<RegionPoint> scribble;
    for (int k = count(random) / 4 + 3; k > 0; --k) scribble.push_back({place(random), place(random)});
    add_ring(edges, scribble);
    expect_same_as_all_pairs(edges, seen);
  }
  EXPECT_GT(seen, 1000U);
}

TEST(EdgeCrossings, NearlyParallelOperandsMatchTheAllPairsStep) {
  std::mt19937_64 random(7);
  std::size_t seen = 0;
  const double angles[] = {0.0, 1e-3, 1e-6, 1e-8, 1e-9, 1e-12, 1e-15};
  const double shifts[] = {0.0, 5e-10, 2e-9, 1e-7, 1e-4};
  for (const double scale : {1.0, 1000.0}) {
    for (const double angle : angles) {
      for (const double shift : shifts) {
        SCOPED_TRACE(fmt::format("scale {} angle {} shift {}", scale, angle, shift));
        const std::vector<RegionPoint> ring = random_ring(random, {0, 0}, 100.0 * scale, 80);
        Edges edges;
        add_ring(edges, ring);
        add_ring(edges, transformed(ring, {10.0 * scale, -5.0 * scale}, angle, {shift * scale, shift * scale}));
        expect_same_as_all_pairs(edges, seen);
      }
    }
  }
  EXPECT_GT(seen, 0U);
}

TEST(EdgeCrossings, TouchingAndOverlappingOperandsMatchTheAllPairsStep) {
  std::size_t seen = 0;
  struct Case {
    std::string label;
    Edges edges;
  };
  std::vector<Case> cases;
  {
    // A grid of unit squares: every square shares edges and corners.
    Edges edges;
    for (int x = 0; x < 8; ++x) {
      for (int y = 0; y < 8; ++y) {
        const double fx = x;
        const double fy = y;
        add_ring(edges, {{fx, fy}, {fx + 1, fy}, {fx + 1, fy + 1}, {fx, fy + 1}});
      }
    }
    cases.push_back({"grid of squares", edges});
  }
  {
    // Squares meeting only at corners, and a triangle whose tip touches an edge.
    Edges edges;
    add_ring(edges, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    add_ring(edges, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
    add_ring(edges, {{0.5, 1}, {0.2, 3}, {0.8, 3}});
    add_ring(edges, {{2, 0.5}, {3, 0}, {3, 1}});
    cases.push_back({"corners and tips", edges});
  }
  {
    // One ring twice, and again slid along one of its own edges.
    const std::vector<RegionPoint> ring{{0, 0}, {4, 0}, {4, 3}, {2, 5}, {0, 3}};
    Edges edges;
    add_ring(edges, ring);
    add_ring(edges, ring);
    add_ring(edges, transformed(ring, {0, 0}, 0.0, {1.5, 0}));
    cases.push_back({"repeated and collinear", edges});
  }
  {
    // Far from the origin, where the coordinates' rounding exceeds the
    // snapping distance of a small extent.
    std::mt19937_64 random(11);
    Edges edges;
    add_ring(edges, random_ring(random, {1e6, -3e6}, 2.0, 50));
    add_ring(edges, random_ring(random, {1e6 + 0.5, -3e6}, 2.0, 50));
    cases.push_back({"far from the origin", edges});
  }
  {
    // Edges of zero length and edges with a NaN coordinate cross nothing.
    Edges edges;
    add_ring(edges, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    edges.push_back({{1, 1}, {1, 1}});
    edges.push_back({{-1, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}});
    edges.push_back({{-1, 1.5}, {3, 1.5}});
    cases.push_back({"degenerate edges", edges});
  }
  {
    // Several edges without a box, one of them infinite, crossing one
    // another and the boxed ones.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Edges edges;
    add_ring(edges, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    edges.push_back({{-1, 1}, {nan, 1}});
    edges.push_back({{1, -1}, {1, inf}});
    edges.push_back({{nan, 0.5}, {3, 0.5}});
    edges.push_back({{0.5, -1}, {0.5, 3}});
    cases.push_back({"edges without a box", edges});
  }
  {
    // Vertical edges on one line, and a box with no width or height.
    Edges edges{{{0, 0}, {0, 1}}, {{0, 1}, {0, 2}}, {{0, 0.5}, {0, 1.5}}, {{0, 1}, {0, 1}}};
    cases.push_back({"one vertical line", edges});
  }
  {
    // Long diagonals over many short edges: the grid would file each
    // diagonal in too many cells, so the pairs come from the sweep.
    std::mt19937_64 random(13);
    Edges edges;
    for (int k = 0; k < 12; ++k) add_ring(edges, random_ring(random, {k * 30.0, (k % 4) * 30.0}, 12.0, 160));
    for (int k = 0; k < 20; ++k) {
      edges.push_back({{-20.0 + k, -20.0}, {350.0 - k, 350.0 - k * 0.5}});
      edges.push_back({{-20.0, 350.0 - k}, {350.0, -20.0 + k * 0.7}});
    }
    cases.push_back({"long diagonals over short edges", edges});
  }
  {
    // Neighbours along a ring that meet at more than their shared end:
    // spikes folding back along themselves, exactly and by small angles,
    // so that an end of one lies on the other or near it; and rings that
    // meet at a vertex, once with the vertex's zero written with the other
    // sign.
    Edges edges;
    for (int k = 0; k < 6; ++k) {
      const double aside = k == 0 ? 0.0 : std::pow(10.0, -3.0 * k);
      const double x = 20.0 * k;
      add_ring(edges, {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x + 5, 10}, {x + 5, 16}, {x + 5 + aside, 12}, {x, 10}});
      add_ring(edges, {{x + 5, 16}, {x + 5, 12}, {x + 5 - aside, 18}});
    }
    add_ring(edges, {{0, -10}, {0, 0}, {-5, -5}});
    add_ring(edges, {{-0.0, -10}, {-0.0, -20}, {-5, -15}});
    cases.push_back({"spikes folding back and rings meeting at vertices", edges});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expect_same_as_all_pairs(c.edges, seen);
  }
  EXPECT_GT(seen, 0U);
}

// Each edge's neighbours as a set.
std::vector<std::vector<std::uint32_t>> neighbour_sets(const EdgeParams& params) {
  std::vector<std::vector<std::uint32_t>> sets;
  for (std::size_t k = 0; k + 1 < params.neighbour_starts.size(); ++k) {
    const auto of = params.neighbours_of(k);
    sets.emplace_back(of.begin(), of.end());
    std::sort(sets.back().begin(), sets.back().end());
  }
  return sets;
}

// The sweep for a few edges orders their boxes by dealing them into as many
// buckets along x as there are boxes, and sorts them whole where there are
// too many boxes or too many share a bucket. Either side of both limits, and
// with every box starting at the same x, the sweep finds the all-pairs
// step's crossings and touches, and the grid's neighbours.
TEST(EdgeCrossings, BoxesDealtIntoBucketsMatchTheAllPairsStep) {
  struct Case {
    std::string label;
    Edges edges;
  };
  std::vector<Case> cases;
  std::mt19937_64 random(29);
  for (const int total : {510, 512, 514}) {
    Edges edges;
    add_ring(edges, random_ring(random, {0, 0}, 60.0, total / 2));
    add_ring(edges, random_ring(random, {25, 10}, 60.0, total - total / 2));
    cases.push_back({fmt::format("{} edges", total), edges});
  }
  for (const int teeth : {14, 15, 16, 17}) {
    // Teeth a thousandth apart, crossed by a bar that starts beside them: all
    // in the first bucket of a range stretched by a ring far off.
    Edges edges;
    for (int k = 0; k < teeth; ++k) edges.push_back({{k * 1e-3, 0}, {k * 1e-3, 10}});
    edges.push_back({{-1e-3, 5}, {1, 5}});
    add_ring(edges, random_ring(random, {1000, 0}, 10.0, 40));
    cases.push_back({fmt::format("{} teeth in one bucket", teeth), edges});
  }
  {
    // Every box starting at the same x: a vertical line of repeated and
    // collinear edges, and spikes from it to the right, one folding back.
    Edges edges;
    for (int k = 0; k < 6; ++k) edges.push_back({{0, k * 1.0}, {0, k + 1.0}});
    edges.push_back({{0, 2}, {0, 3}});
    edges.push_back({{-0.0, 1}, {4, 2}});
    edges.push_back({{0, 3}, {4, 1}});
    edges.push_back({{0, 4}, {4, 4}});
    edges.push_back({{0, 4}, {3, 4}});
    cases.push_back({"every box starting at one x", edges});
  }
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expect_same_as_all_pairs(c.edges, seen);
    const double epsilon = epsilon_of(c.edges);
    const double near = 32.0 * epsilon;
    EXPECT_EQ(neighbour_sets(edge_crossings(c.edges, epsilon, near, c.edges.size())),
              neighbour_sets(edge_crossings(c.edges, epsilon, near, 0)));
  }
  EXPECT_GT(seen, 500U);
}

// The square of the distance from `p` to the segment.
double squared_distance(RegionPoint p, const RegionEdge& e) {
  const RegionPoint d = e.end - e.start;
  const double t = std::clamp((p - e.start).dot(d) / d.dot(d), 0.0, 1.0);
  const RegionPoint apart = p - (e.start + t * d);
  return apart.dot(apart);
}

// An edge beside a base edge, by as far as the neighbours' distance, the
// touches' reach and the grid's margin, and either side of twice the
// margin, where pairs on one side of each other's line are passed over
// unseen: alongside, slanted away, in line beyond its end, stopping short
// of it and crossing it. Both roads give the all-pairs step's parameters
// and touches, and every edge within the distance asked for is among the
// base's neighbours.
TEST(EdgeCrossings, EdgesBesideAnotherAreTestedUpToTheirDistance) {
  // A frame far off fixes the extent, and with it the snapping distance.
  const Edges frame{{{-1, 20}, {12, 20}}, {{-1, -1}, {-1, 19}}};
  const double epsilon = epsilon_of(frame);
  const double near = 32.0 * epsilon;
  const double margin = 1000.0 * epsilon;
  const double offsets[] = {0.0,          1e-3 * epsilon, 0.5 * near,    near,          2.0 * near,
                            margin,       1.99 * margin,  2.0 * margin,  2.01 * margin, 4.01 * margin,
                            5.0 * margin, 1e-3};
  struct Shape {
    const char* label;
    RegionEdge (*beside)(double);
  };
  const Shape shapes[] = {
      {"alongside", [](double d) { return RegionEdge{{1, d}, {9, d}}; }},
      {"slanted away", [](double d) { return RegionEdge{{5, d}, {8, d + 3}}; }},
      {"in line beyond the end", [](double d) { return RegionEdge{{10 + d, 0}, {12, 0}}; }},
      {"stopping short below", [](double d) { return RegionEdge{{4, -1}, {4, -d}}; }},
      {"crossing up to", [](double d) { return RegionEdge{{6, -1}, {6, d}}; }},
      {"nearly parallel", [](double d) { return RegionEdge{{0.5, d}, {9.5, d + 1e-9}}; }},
  };
  std::size_t seen = 0;
  for (const Shape& shape : shapes) {
    for (const double offset : offsets) {
      SCOPED_TRACE(fmt::format("{} by {} snapping distances", shape.label, offset / epsilon));
      Edges edges = frame;
      edges.push_back({{0, 0}, {10, 0}});
      edges.push_back(shape.beside(offset));
      ASSERT_EQ(epsilon_of(edges), epsilon);
      const auto reference = edge_crossings_all_pairs(edges, epsilon);
      const RegionEdge& base = edges[2];
      const RegionEdge& other = edges[3];
      const double apart =
          std::sqrt(std::min({squared_distance(other.start, base), squared_distance(other.end, base),
                              squared_distance(base.start, other), squared_distance(base.end, other)}));
      const bool crossing = !reference[2].empty();
      for (const std::size_t few : {std::size_t{0}, edges.size()}) {
        SCOPED_TRACE(few == 0 ? "gridded" : "swept");
        const EdgeParams params = edge_crossings(edges, epsilon, near, few);
        expect_same_params(params, reference, seen);
        if (crossing || apart <= near) {
          const auto neighbours = params.neighbours_of(2);
          EXPECT_NE(std::find(neighbours.begin(), neighbours.end(), 3U), neighbours.end());
        }
      }
    }
  }
  EXPECT_GT(seen, 0U);
}

TEST(EdgeCrossings, CrossingParametersAreWhereTheEdgesMeet) {
  // A plus sign: each edge is crossed at its middle by the other.
  const Edges edges{{{-1, 0}, {1, 0}}, {{0, -2}, {0, 2}}, {{5, 5}, {6, 6}}};
  const auto params = edge_crossings(edges, 1e-9);
  ASSERT_EQ(params.size(), 3U);
  const auto at = [&](std::size_t edge) { return std::vector<double>(params[edge].begin(), params[edge].end()); };
  EXPECT_EQ(at(0), std::vector<double>{0.5});
  EXPECT_EQ(at(1), std::vector<double>{0.5});
  EXPECT_TRUE(params[2].empty());
  EXPECT_TRUE(params.touches.empty());
  // A snapping distance too large to square finitely leaves nothing to cut.
  const auto none = edge_crossings(edges, 1e200);
  ASSERT_EQ(none.size(), 3U);
  EXPECT_TRUE(none.values.empty());
}

TEST(EdgeCrossings, NearlyParallelEdgesCrossWhereTheirLinesDo) {
  // Edges of f32 points about 3000 long, at angles of 1e-8 radians: the
  // plain cross products of their directions round by about a billionth of
  // themselves, which moved their crossing by a thousandth of their length.
  const RegionPoint start{100.46409F, -444.46066F};
  const RegionPoint end{2449.7524F, -2310.1628F};
  const RegionPoint below{100.46409F, -444.46072F};  // two f32 steps below the start
  {
    // Ending at one point, the two cross there only: neither is cut.
    const Edges edges{{start, end}, {below, end}};
    const double epsilon = epsilon_of(edges);
    for (const auto& params : {edge_crossings(edges, epsilon), edge_crossings_all_pairs(edges, epsilon)}) {
      EXPECT_TRUE(params.values.empty());
    }
  }
  {
    // Ending apart, they cross where long double finds it (its products of
    // these directions are exact).
    const RegionPoint above{2449.7524F, -2310.1626F};
    const Edges edges{{start, end}, {below, above}};
    const auto da = end - start;
    const auto db = above - below;
    const auto r = below - start;
    const auto cross = [](long double px, long double py, long double qx, long double qy) { return px * qy - py * qx; };
    const long double c = cross(da.x, da.y, db.x, db.y);
    const long double t = cross(r.x, r.y, db.x, db.y) / c;
    const long double u = cross(r.x, r.y, da.x, da.y) / c;
    ASSERT_GT(t, 0.1L);
    ASSERT_LT(t, 0.9L);
    const double epsilon = epsilon_of(edges);
    for (const auto& params : {edge_crossings(edges, epsilon), edge_crossings_all_pairs(edges, epsilon)}) {
      ASSERT_EQ(params[0].size(), 1U);
      ASSERT_EQ(params[1].size(), 1U);
      EXPECT_NEAR(params[0][0], static_cast<double>(t), 1e-14);
      EXPECT_NEAR(params[1][0], static_cast<double>(u), 1e-14);
    }
  }
}

TEST(EdgeCrossings, EndsLyingOnAnotherEdgeAreFoundOnIt) {
  // A base that doubles back over itself: parallel edges, which the crossing
  // test passes over, overlap from 2 to 4; an edge stopping a thousandth of
  // the snapping distance short of another, at an angle; and one stopping
  // a tenth of it short, which is left to the crossings: apart by that much
  // the two are told apart beside their pieces.
  const double epsilon = 1e-6;
  const Edges edges{{{0, 0}, {4, 0}}, {{4, 0}, {2, 0}}, {{2, 0}, {10, 0}}, {{7, 3}, {7, 1e-9}}, {{8, 3}, {8, 1e-7}}};
  struct Expected {
    std::size_t edge;
    std::vector<std::pair<double, RegionPoint>> touches;
  };
  const std::vector<Expected> expected{
      {0, {{0.5, {2, 0}}, {0.5, {2, 0}}}},  // the second's end and the third's start
      {1, {}},                               // the others' ends there are its own
      {2, {{0.25, {4, 0}}, {0.25, {4, 0}}, {0.625, {7, 1e-9}}}},
      {3, {}},
      {4, {}},
  };
  for (const auto& params : {edge_crossings(edges, epsilon), edge_crossings_all_pairs(edges, epsilon)}) {
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.edge);
      std::vector<std::pair<double, RegionPoint>> found;
      for (const EdgeParams::Touch& t : params.touches_of(e.edge)) found.emplace_back(t.param, t.point);
      EXPECT_EQ(found, e.touches);
    }
  }
}

}  // namespace
}  // namespace florn::domain::internal
