#include "domain/geometry/combine_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "domain/geometry/flatten.hpp"
#include "domain/geometry/internal/operand_arrangement.hpp"
#include "domain/geometry/internal/region_printing.hpp"
#include "domain/geometry/testing/exact_area.hpp"
#include "domain/geometry/testing/shared_edge_pairs.hpp"
#include "domain/geometry/testing/sliver_pairs.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;

Subpath rect(float x0, float y0, float x1, float y1) {
  const std::vector<Vec2> corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return Subpath::polyline(corners, true);
}

Ring ring_of(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A circle of radius r around (cx, cy) drawn with four cubics.
Subpath circle(float cx, float cy, float r) {
  const float k = 0.5522848F * r;
  Subpath s{.start = {cx + r, cy}, .segments = {}, .closed = true};
  s.segments.push_back(Segment{Segment::Cubic{{cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}}});
  s.segments.push_back(Segment{Segment::Cubic{{cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}}});
  s.segments.push_back(Segment{Segment::Cubic{{cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}}});
  s.segments.push_back(Segment{Segment::Cubic{{cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}}});
  return s;
}

base::Result<Region, RegionError> combine(std::vector<std::vector<Subpath>> operands, PathOp op) {
  return region::combine_paths(operands, op);
}

double area(const Ring& ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) twice += ring[i].cross(ring[(i + 1) % ring.size()]);
  return 0.5 * twice;
}

TEST(CombinePaths, OneOperandIsRefusedWhateverTheOperation) {
  for (const PathOp op : {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude}) {
    SCOPED_TRACE(static_cast<int>(op));
    const auto result = combine({{rect(0, 0, 10, 10)}}, op);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(),
              "a boolean operation needs at least two paths; one was given");
  }
}

TEST(CombinePaths, DisjointSquares) {
  const std::vector<std::vector<Subpath>> operands{{rect(0, 0, 10, 10)}, {rect(20, 0, 30, 10)}};
  const Ring first = ring_of(0, 0, 10, 10);
  const Ring second = ring_of(20, 0, 30, 10);
  struct Case {
    PathOp op;
    std::vector<Ring> rings;
  };
  const std::vector<Case> cases{
      {PathOp::Union, {first, second}},
      {PathOp::Subtract, {first}},
      {PathOp::Exclude, {first, second}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    const auto result = region::combine_paths(operands, c.op);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->rings, c.rings);
  }

  const auto intersect = region::combine_paths(operands, PathOp::Intersect);
  ASSERT_FALSE(intersect.has_value());
  EXPECT_EQ(intersect.error().message(),
            "the result region is empty; there is no geometry to store");
}

TEST(CombinePaths, SquaresOverlappingByHalf) {
  const std::vector<std::vector<Subpath>> operands{{rect(0, 0, 10, 10)}, {rect(5, 0, 15, 10)}};

  // The overlap's collinear points are gone: only the four outer corners.
  const auto united = region::combine_paths(operands, PathOp::Union);
  ASSERT_TRUE(united.has_value()) << united.error().message();
  ASSERT_EQ(united->rings.size(), 1U);
  EXPECT_EQ(united->rings[0], (Ring{{0, 0}, {15, 0}, {15, 10}, {0, 10}}));

  const auto excluded = region::combine_paths(operands, PathOp::Exclude);
  ASSERT_TRUE(excluded.has_value()) << excluded.error().message();
  ASSERT_EQ(excluded->rings.size(), 2U);
  EXPECT_EQ(excluded->rings[0], (Ring{{0, 0}, {5, 0}, {5, 10}, {0, 10}}));
  // Traced from the first boundary piece in input order: the first
  // square's right edge, turned to keep the second square's part on its left.
  EXPECT_EQ(excluded->rings[1], (Ring{{10, 10}, {10, 0}, {15, 0}, {15, 10}}));

  const auto intersected = region::combine_paths(operands, PathOp::Intersect);
  ASSERT_TRUE(intersected.has_value()) << intersected.error().message();
  EXPECT_EQ(intersected->rings, (std::vector<Ring>{{{5, 0}, {10, 0}, {10, 10}, {5, 10}}}));
}

TEST(CombinePaths, SquaresSharingAnEdgeUniteIntoOne) {
  const auto result = combine({{rect(0, 0, 10, 10)}, {rect(10, 0, 20, 10)}}, PathOp::Union);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->rings, (std::vector<Ring>{{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}));
}

TEST(CombinePaths, SquareMinusInnerSquareLeavesAHole) {
  const auto result = combine({{rect(0, 0, 30, 30)}, {rect(10, 10, 20, 20)}}, PathOp::Subtract);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  ASSERT_EQ(result->rings.size(), 2U);
  // Inside on the left: the outer ring runs counter-clockwise (y up), the hole clockwise.
  EXPECT_EQ(area(result->rings[0]), 900.0);
  EXPECT_EQ(area(result->rings[1]), -100.0);

  struct Case {
    RegionPoint point;
    bool inside;
  };
  const std::vector<Case> cases{
      {{5, 15}, true}, {{25, 25}, true}, {{15, 15}, false}, {{12, 18}, false}, {{35, 15}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(result->contains(c.point), c.inside);
  }
}

TEST(CombinePaths, ThreeOperandsFoldFromTheLeft) {
  // (A - B) - C keeps the hole B whole; A - (B - C) would leave C as an island.
  const auto result = combine(
      {{rect(0, 0, 30, 30)}, {rect(10, 10, 20, 20)}, {rect(12, 12, 18, 18)}}, PathOp::Subtract);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->rings.size(), 2U);
  EXPECT_FALSE(result->contains({15, 15}));
  EXPECT_FALSE(result->contains({11, 11}));
  EXPECT_TRUE(result->contains({5, 5}));
}

TEST(CombinePaths, OperandsAreReadEvenOdd) {
  // Two overlapping subpaths of one operand: their overlap is outside.
  const auto result = combine(
      {{rect(0, 0, 10, 10), rect(5, 0, 15, 10)}, {rect(100, 100, 101, 101)}}, PathOp::Union);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_TRUE(result->contains({2, 5}));
  EXPECT_FALSE(result->contains({7, 5}));
  EXPECT_TRUE(result->contains({12, 5}));
  EXPECT_TRUE(result->contains({100.5, 100.5}));
}

TEST(CombinePaths, RingsKeepTheInsideOnTheirLeft) {
  const auto result =
      combine({{circle(0, 0, 50)}, {rect(-20, -20, 80, 20), circle(0, 0, 10)}}, PathOp::Exclude);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  for (const Ring& ring : result->rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const RegionPoint a = ring[i];
      const RegionPoint b = ring[(i + 1) % ring.size()];
      const RegionPoint mid = 0.5 * (a + b);
      const RegionPoint left = normalize_or_zero(RegionPoint{a.y - b.y, b.x - a.x});
      SCOPED_TRACE(::testing::Message() << "edge at " << mid.x << ", " << mid.y);
      EXPECT_TRUE(result->contains(mid + 1e-3 * left));
      EXPECT_FALSE(result->contains(mid - 1e-3 * left));
    }
  }
}

TEST(CombinePaths, CurvesFlattenWithinTheExtentsTolerance) {
  // A circle of radius 50 clipped by a square around it is the flattened
  // circle: the tolerance is 0.0005 of the 100-unit box's diagonal.
  const double tolerance = std::hypot(100.0, 100.0) * 0.0005;
  const auto result =
      combine({{circle(50, 50, 50)}, {rect(-10, -10, 110, 110)}}, PathOp::Intersect);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  ASSERT_EQ(result->rings.size(), 1U);
  const Ring& ring = result->rings[0];
  EXPECT_GT(ring.size(), 16U);
  for (const RegionPoint p : ring) {
    const double radius = std::hypot(p.x - 50.0, p.y - 50.0);
    EXPECT_NEAR(radius, 50.0, 0.03) << p.x << ", " << p.y;
  }
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const RegionPoint mid = 0.5 * (ring[i] + ring[(i + 1) % ring.size()]);
    EXPECT_LT(50.0 - std::hypot(mid.x - 50.0, mid.y - 50.0), tolerance + 0.03);
  }
}

// A polygon with `edges` straight edges around a circle of radius 1000.
Subpath polygon(int edges) {
  std::vector<Vec2> points;
  for (int k = 0; k < edges; ++k) {
    const double angle = 2.0 * M_PI * k / edges;
    points.push_back({static_cast<float>(1000.0 * std::cos(angle)),
                      static_cast<float>(1000.0 * std::sin(angle))});
  }
  return Subpath::polyline(points, true);
}

TEST(CombinePaths, TooManyEdges) {
  const auto result = combine({{polygon(4093)}, {rect(0, 0, 10, 10)}}, PathOp::Union);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            "the operands flatten to more than 4096 edges; simplify the geometry or combine fewer "
            "paths at once");
}

// ---------------------------------------------------------------------------
// Against the exact referee

using Operands = std::vector<std::vector<Subpath>>;

Subpath polygon(std::vector<Vec2> points) { return Subpath::polyline(points, true); }

// Results are measured against the slab referee: the area the result covers,
// and the area where it differs from the operation applied to the operands
// (a result of the right size in the wrong place is caught too).
constexpr double relative_area_tolerance = 1e-9;

struct Measured {
  long double area;
  long double wrong;  // where the result and the exact operation differ
};

Measured measured(const Operands& operands, PathOp op, const Region& result) {
  const double tolerance = region::flattening_tolerance(operands);
  std::vector<std::vector<Ring>> sets{result.rings};
  for (const auto& operand : operands) sets.push_back(region::flatten(operand, tolerance));
  const auto folded = [&](std::uint32_t bits) {
    bool in = (bits & 2U) != 0;
    for (std::size_t k = 2; k < sets.size(); ++k) in = internal::apply(op, in, ((bits >> k) & 1U) != 0);
    return in;
  };
  return {testing::exact_area({result.rings}, [](std::uint32_t bits) { return bits == 1U; }),
          testing::exact_area(sets, [&](std::uint32_t bits) { return folded(bits) != ((bits & 1U) != 0); })};
}

const std::string empty_text = "the result region is empty; there is no geometry to store";

struct ExactCase {
  std::string label;
  Operands operands;
  PathOp op;
  double area;  // 0: refused as empty
};

void expect_exact(const std::vector<ExactCase>& cases) {
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.label + ", operation " + std::to_string(static_cast<int>(c.op)));
    const auto result = region::combine_paths(c.operands, c.op);
    if (c.area == 0.0) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), empty_text);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message();
    const Measured m = measured(c.operands, c.op, *result);
    EXPECT_NEAR(static_cast<double>(m.area), c.area, relative_area_tolerance * c.area);
    EXPECT_LE(static_cast<double>(m.wrong), relative_area_tolerance * c.area);
  }
}

TEST(CombinePaths, CollinearEdgesOverlappingKeepEveryShape) {
  // A triangle of area 25 whose base runs to 4, back to 2 and on to 10; a
  // small diamond beside it (area 0.5); a band over the triangle's foot.
  const Subpath doubled = polygon({{0, 0}, {4, 0}, {2, 0}, {10, 0}, {5, 5}});
  const Subpath diamond = polygon({{12, 0}, {12.5F, 0.5F}, {12, 1}, {11.5F, 0.5F}});
  const Subpath band = rect(-1, -1, 11, 2);
  // A ring of no area lying along the top edge of a square.
  const Subpath flat = polygon({{0, 4}, {1, 4}, {2, 4}});
  const Subpath square = rect(0, 0, 4, 4);
  expect_exact({
      {"doubled base and diamond", {{doubled}, {diamond}}, PathOp::Union, 25.5},
      {"doubled base and diamond", {{doubled}, {diamond}}, PathOp::Subtract, 25},
      {"doubled base and diamond", {{doubled}, {diamond}}, PathOp::Intersect, 0},
      {"doubled base and diamond", {{doubled}, {diamond}}, PathOp::Exclude, 25.5},
      {"doubled base and band", {{doubled}, {band}}, PathOp::Union, 45},
      {"doubled base and band", {{doubled}, {band}}, PathOp::Subtract, 9},
      {"doubled base and band", {{doubled}, {band}}, PathOp::Intersect, 16},
      {"doubled base and band", {{doubled}, {band}}, PathOp::Exclude, 29},
      {"band and doubled base", {{band}, {doubled}}, PathOp::Subtract, 20},
      {"flat ring on a square", {{flat}, {square}}, PathOp::Union, 16},
      {"flat ring on a square", {{flat}, {square}}, PathOp::Subtract, 0},
      {"flat ring on a square", {{flat}, {square}}, PathOp::Intersect, 0},
      {"flat ring on a square", {{flat}, {square}}, PathOp::Exclude, 16},
      {"square under a flat ring", {{square}, {flat}}, PathOp::Union, 16},
      {"square under a flat ring", {{square}, {flat}}, PathOp::Subtract, 16},
      {"square under a flat ring", {{square}, {flat}}, PathOp::Exclude, 16},
  });
}

TEST(CombinePaths, AnEmptyResultAlongTheFoldIsCarriedOn) {
  // A square excluded with itself is empty; the fold goes on and the far
  // square is what is left, in whichever order the three come.
  const Subpath square = rect(0, 0, 4, 4);
  const Subpath far = rect(20, 0, 24, 4);
  expect_exact({
      {"same, same, far", {{square}, {square}, {far}}, PathOp::Exclude, 16},
      {"same, far, same", {{square}, {far}, {square}}, PathOp::Exclude, 16},
      {"far, same, same", {{far}, {square}, {square}}, PathOp::Exclude, 16},
      {"same, same, far", {{square}, {square}, {far}}, PathOp::Union, 32},
      // Empty at the end stays refused.
      {"same, same", {{square}, {square}}, PathOp::Exclude, 0},
      {"same, same, same, same", {{square}, {square}, {square}, {square}}, PathOp::Exclude, 0},
      {"same, same, far", {{square}, {square}, {far}}, PathOp::Subtract, 0},
      {"same, far, same", {{square}, {far}, {square}}, PathOp::Intersect, 0},
  });
}

TEST(CombinePaths, SliversWhoseCornersComeWithinSnappingOfASideKeepTheirArea) {
  // A corner within the snapping distance of the other sliver's side, but
  // not on it, leaves that side whole: cut there, the side would bend onto
  // the corner, away from where the inside is tested beside it, and its
  // rings fell apart or lost their tips.
  std::vector<ExactCase> cases;
  for (const testing::SliverPair& pair : testing::sliver_pairs()) {
    const Operands operands{{polygon({pair.a.begin(), pair.a.end()})}, {polygon({pair.b.begin(), pair.b.end()})}};
    for (const PathOp op : {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude}) {
      cases.push_back({pair.name, operands, op, pair.areas[static_cast<std::size_t>(op)]});
    }
  }
  expect_exact(cases);
}

TEST(CombinePaths, ATriangleOnAnEdgeTwoF32StepsOffItsCornerKeepsItsArea) {
  // The triangle shares the quadrilateral's second corner and lies inside it
  // along its first edge, its first corner two f32 steps below the other's: the
  // two edges meet at an angle of about 1.6e-8 radians at the shared corner.
  // The crossing of those edges was found a thousandth of their length
  // short of that corner, and the ring lost the corner to simplification:
  // the intersection was refused as empty.
  const Operands operands{
      {polygon({{100.46409F, -444.46066F}, {2449.7524F, -2310.1628F}, {3216.6389F, -1344.5009F},
                {867.3507F, 521.2013F}})},
      {polygon({{100.46409F, -444.46072F}, {2449.7524F, -2310.1628F}, {1978.9724F, -1595.7291F}})}};
  expect_exact({
      {"triangle on an edge", operands, PathOp::Union, 3699400.3157468533},
      {"triangle on an edge", operands, PathOp::Subtract, 3299362.5608420937},
      {"triangle on an edge", operands, PathOp::Intersect, 400037.6832101790},
      {"triangle on an edge", operands, PathOp::Exclude, 3299362.6325366743},
  });
}

// `v` moved by `steps` f32 steps on each axis.
Vec2 stepped(Vec2 v, int steps_x, int steps_y) {
  const auto step = [](float x, int n) {
    for (; n > 0; --n) x = std::nextafter(x, std::numeric_limits<float>::infinity());
    for (; n < 0; ++n) x = std::nextafter(x, -std::numeric_limits<float>::infinity());
    return x;
  };
  return {step(v.x, steps_x), step(v.y, steps_y)};
}

// Every operation on the two polygons against the slab referee: its area,
// and the area where the result differs from the operation, within the
// snapping distance along the longest edge (the most that snapping one
// point can move) and a part in a billion.
void expect_referees_areas(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  const Operands operands{{polygon(a)}, {polygon(b)}};
  std::vector<std::vector<Ring>> sets;
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  double longest = 0.0;
  for (const std::vector<Vec2>* corners : {&a, &b}) {
    Ring ring;
    for (const Vec2 v : *corners) ring.push_back({v.x, v.y});
    for (std::size_t i = 0; i < ring.size(); ++i) {
      min_x = std::min(min_x, ring[i].x);
      min_y = std::min(min_y, ring[i].y);
      max_x = std::max(max_x, ring[i].x);
      max_y = std::max(max_y, ring[i].y);
      longest = std::max(longest, ring[i].distance(ring[(i + 1) % ring.size()]));
    }
    sets.push_back({ring});
  }
  const double snapping = 1e-9 * std::hypot(max_x - min_x, max_y - min_y);
  for (const PathOp op : {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude}) {
    SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)));
    const long double exact = testing::exact_area(
        sets, [&](std::uint32_t bits) { return internal::apply(op, (bits & 1U) != 0, (bits & 2U) != 0); });
    const double tolerance = 1e-9 * static_cast<double>(exact) + snapping * longest;
    const auto result = region::combine_paths(operands, op);
    if (!result) {
      EXPECT_EQ(result.error().message(), empty_text);
      EXPECT_LE(static_cast<double>(exact), tolerance);
      continue;
    }
    const Measured m = measured(operands, op, *result);
    EXPECT_NEAR(static_cast<double>(m.area), static_cast<double>(exact), tolerance);
    EXPECT_LE(static_cast<double>(m.wrong), tolerance);
  }
}

TEST(CombinePaths, ShapesSharingAnEdgeToAFewF32StepsMatchTheExactReferee) {
  // Pairs that went wrong: the ring lost a corner where an edge of the
  // result barely longer than the snapping distance met it, the crossing of
  // two nearly parallel edges was found far from where they cross, the
  // boundary passed between two ends only through a third within the
  // snapping distance of both, crossings a few snapping distances apart
  // round a corner left a chain of the boundary open, an end within the
  // snapping distance of an edge's inside left it uncut, a chain came back
  // through a point it had passed, a piece was tested beside another
  // past a repeat of a third, or a piece's side was tested between it and
  // its own repeat.
  const std::vector<testing::SharedEdgePair> found = testing::shared_edge_pairs();
  for (std::size_t k = 0; k < found.size(); ++k) {
    SCOPED_TRACE("pair found wrong " + std::to_string(k));
    expect_referees_areas(found[k].a, found[k].b);
  }
  // And generated ones: polygons of a few hundred to a few thousand units,
  // a second polygon drawn on one of their edges, its two corners there the
  // edge's ends as they are, moved a few f32 steps, or carried into a
  // turned and moved frame and back in f32; its other corners lie inside or
  // outside the first. In the second table the corners move up to six f32
  // steps and a quarter of the other corners lie a hair's breadth (a tenth
  // to a billionth of the edge's length) beside the edge; in the third up
  // to twenty steps, with up to five other corners, half of them a hair's
  // breadth beside it.
  struct Table {
    const char* name;
    std::uint64_t seed;
    int steps;            // a corner moves by -steps / 2 ..= steps / 2 f32 steps
    int most_corners;     // the second polygon has 1 ..= most_corners other corners
    int hairline_one_in;  // one other corner in so many lies a hair's breadth off (0: none)
    int pairs;
  };
  for (const Table& table : {Table{"generated", 162, 7, 3, 0, 300}, Table{"hairline", 1620, 13, 3, 4, 300},
                             Table{"twenty steps", 16200, 41, 5, 2, 2000}}) {
    std::mt19937_64 random(table.seed);
    const auto unit = [&] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
    const auto any_of = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int steps = table.steps;
    for (int pair = 0; pair < table.pairs; ++pair) {
      SCOPED_TRACE(std::string(table.name) + " pair " + std::to_string(pair));
      const double cx = -5000.0 + 10000.0 * unit();
      const double cy = -5000.0 + 10000.0 * unit();
      const double radius = 300.0 + 3000.0 * unit();
      const int corners = 3 + any_of(6);
      std::vector<Vec2> a;
      for (int c = 0; c < corners; ++c) {
        const double angle = 2.0 * M_PI * (c + 0.3 * unit()) / corners;
        const double r = radius * (0.6 + 0.4 * unit());
        a.push_back({static_cast<float>(cx + r * std::cos(angle)), static_cast<float>(cy + r * std::sin(angle))});
      }
      const auto e = static_cast<std::size_t>(any_of(corners));
      const Vec2 p = a[e];
      const Vec2 q = a[(e + 1) % a.size()];
      const int way = any_of(3);
      Vec2 p2 = p;
      Vec2 q2 = q;
      if (way == 0) {
        p2 = stepped(p, any_of(steps) - steps / 2, any_of(steps) - steps / 2);
        if (any_of(2) == 0) q2 = stepped(q, any_of(steps) - steps / 2, any_of(steps) - steps / 2);
      } else {
        const auto turn = static_cast<float>(2.0 * M_PI * unit());
        const float cs = std::cos(turn);
        const float sn = std::sin(turn);
        const auto tx = static_cast<float>(-3000.0 + 6000.0 * unit());
        const auto ty = static_cast<float>(-3000.0 + 6000.0 * unit());
        const auto there_and_back = [&](Vec2 v) {
          const Vec2 there{cs * v.x - sn * v.y + tx, sn * v.x + cs * v.y + ty};
          const Vec2 back{there.x - tx, there.y - ty};
          return Vec2{cs * back.x + sn * back.y, -sn * back.x + cs * back.y};
        };
        p2 = there_and_back(p);
        if (way == 2 || any_of(2) == 0) q2 = there_and_back(q);
      }
      const double side = any_of(2) == 0 ? 1.0 : -1.0;
      const double ex = double{q.x} - p.x;
      const double ey = double{q.y} - p.y;
      const double length = std::hypot(ex, ey);
      std::vector<Vec2> b{p2, q2};
      const int more = 1 + any_of(table.most_corners);
      for (int m = 0; m < more; ++m) {
        const double along = 1.0 - (m + 0.2 + 0.6 * unit()) / more;
        double off = side * length * (0.1 + 0.5 * unit());
        if (table.hairline_one_in > 0 && any_of(table.hairline_one_in) == 0) {
          off = side * length * std::pow(10.0, -1.0 - 8.0 * unit());
        }
        b.push_back({static_cast<float>(p.x + along * ex - off * ey / length),
                     static_cast<float>(p.y + along * ey + off * ex / length)});
      }
      if (any_of(2) == 0) std::reverse(b.begin(), b.end());
      expect_referees_areas(a, b);
    }
  }
}

TEST(CombinePaths, OperandsTooSmallToSnapAreRefusedWithTheLimit) {
  // Two squares of side 1.2e-9 overlapping by a quarter: the snapping
  // distance never falls below 1e-9, which would swallow them.
  const float side = 1.2e-9F;
  const Operands tiny{{rect(0, 0, side, side)}, {rect(side / 2, side / 2, 1.5F * side, 1.5F * side)}};
  for (const PathOp op : {PathOp::Union, PathOp::Subtract, PathOp::Intersect, PathOp::Exclude}) {
    SCOPED_TRACE(static_cast<int>(op));
    const auto result = region::combine_paths(tiny, op);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(),
              "the operands measure less than 0.001 units across, too small to combine exactly; scale them up "
              "first");
  }
  // Just above the limit the shapes combine exactly (a side that halves
  // and grows by half exactly in f32).
  const float small = 1.0F / 512.0F;
  expect_exact({
      {"small squares", {{rect(0, 0, small, small)}, {rect(small / 2, small / 2, 1.5F * small, 1.5F * small)}},
       PathOp::Union, 1.75 * double{small} * double{small}},
      {"small squares", {{rect(0, 0, small, small)}, {rect(small / 2, small / 2, 1.5F * small, 1.5F * small)}},
       PathOp::Intersect, 0.25 * double{small} * double{small}},
  });
}

}  // namespace
}  // namespace florn::domain
