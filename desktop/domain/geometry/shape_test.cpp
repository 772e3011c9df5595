/*
 * Builds shapes from chosen parameters, generates their subpaths for a small box and compares them
 * with positions worked out by hand. The builder helpers do not validate, so they serve for the
 * invalid shapes too. Validation and generation are tested together: a valid shape must yield
 * subpaths and an invalid one none. Trigonometric positions are compared within a tolerance;
 * segment counts, kinds and `closed` flags are exact.
 */
#include "domain/geometry/shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;

// Compares false with every number, so a range check written only as "below the minimum or above
// the maximum" would let it through.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// f32 sines and cosines of the construction angles are a few ulps off.
constexpr float tolerance = 1e-4F;

void expect_near(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of (" << actual.x << ", " << actual.y << ")";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

Shape ellipse(float start, float sweep, float ratio) {
  return Shape{Shape::Ellipse{.start = start, .sweep = sweep, .ratio = ratio}};
}
Shape polygon(std::uint32_t sides, float radius) {
  return Shape{Shape::Polygon{.sides = sides, .radius = radius}};
}
Shape star(std::uint32_t points, float ratio) {
  return Shape{Shape::Star{.points = points, .ratio = ratio}};
}

// The end points of a subpath's segments, in order.
std::vector<Vec2> ends(const Subpath& subpath) {
  // The start is left out, so index i holds vertex i + 1 of a polygon or star outline.
  std::vector<Vec2> points;
  for (const Segment& segment : subpath.segments) points.push_back(segment.to());
  return points;
}

// Also true when there are no segments, so the tests using it check the segment count as well.
bool all_of_kind(const Subpath& subpath, std::size_t index) {
  return std::ranges::all_of(subpath.segments,
                             [&](const Segment& segment) { return segment.kind.index() == index; });
}

// Positions in the `Segment::Kind` variant; reordering its alternatives would change them.
constexpr std::size_t line_kind = 0;
constexpr std::size_t cubic_kind = 2;

TEST(Shape, ValidateNamesTheFirstParameterOutOfRange) {
  struct Case {
    std::string name;
    Shape shape;
    std::string parameter;  // empty: valid
  };
  // The limits are probed from both sides, and -0 must count as 0. Cases with several bad
  // parameters, such as 0 sides with a NaN radius, pin down which one is reported first.
  const std::vector<Case> cases = {
      {"polygon of 3", polygon(3, 0.0F), ""},
      {"polygon of 60", polygon(60, 0.0F), ""},
      {"polygon of 2", polygon(2, 0.0F), "sides"},
      {"polygon of 61", polygon(61, 0.0F), "sides"},
      {"polygon radius -0", polygon(5, -0.0F), ""},
      {"polygon radius -1", polygon(5, -1.0F), "radius"},
      {"polygon radius infinite", polygon(5, std::numeric_limits<float>::infinity()), "radius"},
      {"sides before radius", polygon(0, nan), "sides"},
      {"star of 3", star(3, 0.5F), ""},
      {"star of 2", star(2, 0.5F), "points"},
      {"star of 61", star(61, 0.5F), "points"},
      {"star ratio 1", star(3, 1.0F), "ratio"},
      {"star ratio 0", star(3, 0.0F), "ratio"},
      {"star ratio NaN", star(3, nan), "ratio"},
      {"full ellipse", ellipse(0.0F, 360.0F, 0.0F), ""},
      {"ellipse sweep 0", ellipse(0.0F, 0.0F, 0.0F), "sweep"},
      {"ellipse sweep 360.1", ellipse(0.0F, 360.1F, 0.0F), "sweep"},
      {"ellipse sweep negative", ellipse(0.0F, -90.0F, 0.0F), "sweep"},
      {"ellipse ratio 1", ellipse(0.0F, 360.0F, 1.0F), "ratio"},
      {"ellipse ratio -0", ellipse(0.0F, 360.0F, -0.0F), ""},
      {"ellipse ratio negative", ellipse(0.0F, 360.0F, -0.1F), "ratio"},
      {"ellipse any finite start", ellipse(-12345.0F, 10.0F, 0.99F), ""},
      {"ellipse NaN start", ellipse(nan, 360.0F, 0.0F), "start"},
      {"start before sweep", ellipse(nan, nan, nan), "start"},
      {"line", Shape{Shape::Line{}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto validated = c.shape.validate();
    if (c.parameter.empty()) {
      EXPECT_TRUE(validated.has_value());
      EXPECT_FALSE(c.shape.subpaths({10.0F, 10.0F}).empty());
      continue;
    }
    // Must stop here if validation succeeded, because the next line reads the error.
    ASSERT_FALSE(validated.has_value());
    EXPECT_EQ(validated.error().message(), "shape " + c.parameter + " is out of range");
    EXPECT_TRUE(c.shape.subpaths({10.0F, 10.0F}).empty());
  }
}

// Four vertices on the ellipse of a square box make a diamond: its corners touch the middles of
// the box's sides, at angles -90°, 0°, 90° and 180°.
TEST(Shape, PolygonVerticesRunClockwiseFromTheTop) {
  const std::vector<Subpath> subpaths = polygon(4, 0.0F).subpaths({100.0F, 100.0F});
  ASSERT_EQ(subpaths.size(), 1U);
  const Subpath& square = subpaths[0];
  EXPECT_TRUE(square.closed);
  EXPECT_TRUE(all_of_kind(square, line_kind));
  expect_near(square.start, {50.0F, 0.0F});
  const std::vector<Vec2> points = ends(square);
  // Four vertices but three lines, as the `closed` flag stands for the fourth edge.
  ASSERT_EQ(points.size(), 3U);
  expect_near(points[0], {100.0F, 50.0F});
  expect_near(points[1], {50.0F, 100.0F});
  expect_near(points[2], {0.0F, 50.0F});
}

TEST(Shape, PolygonCornersAreRounded) {
  // A diamond in a 100 × 100 box has 90° corners and edges of 50√2.
  const float offset = 10.0F / std::sqrt(2.0F);
  const std::vector<Subpath> subpaths = polygon(4, 10.0F).subpaths({100.0F, 100.0F});
  ASSERT_EQ(subpaths.size(), 1U);
  const Subpath& diamond = subpaths[0];
  EXPECT_TRUE(diamond.closed);
  // Four arcs and the three lines between them; the closing edge is not stored.
  ASSERT_EQ(diamond.segments.size(), 7U);
  // In a right-angled corner the arc begins as far from the vertex as the radius is long. Ten
  // units along a diagonal edge are about 7.07 on each axis, so the start is near (42.93, 7.07).
  expect_near(diamond.start, {50.0F - offset, offset});
  for (std::size_t i = 0; i < diamond.segments.size(); ++i) {
    SCOPED_TRACE(i);
    // The outline starts on the first corner's arc, which puts arcs at even indices and lines at
    // odd ones.
    EXPECT_EQ(diamond.segments[i].kind.index(), i % 2 == 0 ? cubic_kind : line_kind);
  }
  // The first corner's arc: handles of the quarter-circle length along the
  // edges towards the vertex.
  const auto& arc = std::get<Segment::Cubic>(diamond.segments[0].kind);
  // The arc turns by π/2, and a quarter of that is π/8, giving a handle of about 5.52.
  const float handle = (4.0F / 3.0F) * 10.0F * std::tan(std::numbers::pi_v<float> / 8.0F);
  const float along = handle / std::sqrt(2.0F);
  expect_near(arc.to, {50.0F + offset, offset});
  expect_near(arc.control1, {50.0F - offset + along, offset - along});
  expect_near(arc.control2, {50.0F + offset - along, offset - along});
  // The first line ends where the arc of the right-hand corner at (100, 50) begins, 10 units short
  // of that vertex.
  expect_near(diamond.segments[1].to(), {100.0F - offset, 50.0F - offset});

  // A radius too large for the edges cuts each corner at half of each edge.
  const Subpath clamped = polygon(4, 1000.0F).subpaths({100.0F, 100.0F})[0];
  // The edge from (50, 0) to (0, 50) has its middle at (25, 25), and the next edge has its middle
  // at (75, 25).
  expect_near(clamped.start, {25.0F, 25.0F});
  expect_near(clamped.segments[0].to(), {75.0F, 25.0F});
}

TEST(Shape, StarAlternatesOuterAndInnerVertices) {
  const std::vector<Subpath> subpaths = star(5, 0.5F).subpaths({100.0F, 100.0F});
  ASSERT_EQ(subpaths.size(), 1U);
  const Subpath& outline = subpaths[0];
  EXPECT_TRUE(outline.closed);
  EXPECT_TRUE(all_of_kind(outline, line_kind));
  // Five points make ten vertices, hence nine lines and the closing edge.
  ASSERT_EQ(outline.segments.size(), 9U);
  expect_near(outline.start, {50.0F, 0.0F});
  // Vertex 5 is the inner one straight below the centre; vertex 6 the outer
  // one 216° round from the top.
  const std::vector<Vec2> points = ends(outline);
  // Vertex 5 sits at index 4, since the start is not in the list. A ratio of 0.5 puts it 25 below
  // the centre.
  expect_near(points[4], {50.0F, 75.0F});
  // Ten vertices stand 36° apart, so vertex 6 is at 216° from the top; the 90° taken off turns
  // that into an angle from the x axis.
  const float angle = 216.0F * std::numbers::pi_v<float> / 180.0F - std::numbers::pi_v<float> / 2.0F;
  expect_near(points[5], {(std::cos(angle) + 1.0F) * 50.0F, (std::sin(angle) + 1.0F) * 50.0F});
}

TEST(Shape, FullEllipseAndRing) {
  const std::vector<Subpath> whole = ellipse(0.0F, 360.0F, 0.0F).subpaths({100.0F, 50.0F});
  ASSERT_EQ(whole.size(), 1U);
  EXPECT_TRUE(whole[0].closed);
  EXPECT_TRUE(all_of_kind(whole[0], cubic_kind));
  // Angle 0 is the middle of the right side; the radii are 50 and 25 around (50, 25).
  expect_near(whole[0].start, {100.0F, 25.0F});
  const std::vector<Vec2> outer = ends(whole[0]);
  // Four quarter turns, the last of which returns to the start itself instead of leaving that to
  // the `closed` flag.
  ASSERT_EQ(outer.size(), 4U);
  expect_near(outer[0], {50.0F, 50.0F});
  expect_near(outer[1], {0.0F, 25.0F});
  expect_near(outer[2], {50.0F, 0.0F});
  expect_near(outer[3], {100.0F, 25.0F});

  const std::vector<Subpath> ring = ellipse(0.0F, 360.0F, 0.5F).subpaths({100.0F, 50.0F});
  ASSERT_EQ(ring.size(), 2U);
  // The outer outline does not depend on the ratio, so it matches exactly.
  EXPECT_EQ(ring[0], whole[0]);
  EXPECT_TRUE(ring[1].closed);
  EXPECT_TRUE(all_of_kind(ring[1], cubic_kind));
  // Half the outer radii, 25 and 12.5, around the same centre.
  expect_near(ring[1].start, {75.0F, 25.0F});
  const std::vector<Vec2> inner = ends(ring[1]);
  ASSERT_EQ(inner.size(), 4U);
  // The hole runs the other way: up first.
  expect_near(inner[0], {50.0F, 12.5F});
  expect_near(inner[1], {25.0F, 25.0F});
  expect_near(inner[2], {50.0F, 37.5F});
  expect_near(inner[3], {75.0F, 25.0F});
}

TEST(Shape, PartialEllipsesAreArcsAndRingSectors) {
  // Start -90 is 270°, the top centre; a quarter turn is one cubic.
  const std::vector<Subpath> arc = ellipse(-90.0F, 90.0F, 0.0F).subpaths({100.0F, 50.0F});
  ASSERT_EQ(arc.size(), 1U);
  EXPECT_FALSE(arc[0].closed);
  ASSERT_EQ(arc[0].segments.size(), 1U);
  expect_near(arc[0].start, {50.0F, 0.0F});
  expect_near(arc[0].segments[0].to(), {100.0F, 25.0F});

  // Start 450 is 90°, the bottom centre; a sweep of 100 takes two pieces.
  const std::vector<Subpath> wrapped = ellipse(450.0F, 100.0F, 0.0F).subpaths({100.0F, 100.0F});
  ASSERT_EQ(wrapped.size(), 1U);
  expect_near(wrapped[0].start, {50.0F, 100.0F});
  // 100 / 90 rounds up to two pieces of 50° each.
  EXPECT_EQ(wrapped[0].segments.size(), 2U);

  const std::vector<Subpath> sector = ellipse(0.0F, 90.0F, 0.5F).subpaths({100.0F, 100.0F});
  ASSERT_EQ(sector.size(), 1U);
  const Subpath& piece = sector[0];
  EXPECT_TRUE(piece.closed);
  // Outer arc, line inwards and inner arc back; the side from (75, 50) to (100, 50) is the closing
  // edge.
  ASSERT_EQ(piece.segments.size(), 3U);
  expect_near(piece.start, {100.0F, 50.0F});
  EXPECT_EQ(piece.segments[0].kind.index(), cubic_kind);
  expect_near(piece.segments[0].to(), {50.0F, 100.0F});
  EXPECT_EQ(piece.segments[1].kind.index(), line_kind);
  // At 90° the outer point is the bottom centre, so the line runs straight up from y = 100 to y =
  // 75.
  expect_near(piece.segments[1].to(), {50.0F, 75.0F});
  EXPECT_EQ(piece.segments[2].kind.index(), cubic_kind);
  expect_near(piece.segments[2].to(), {75.0F, 50.0F});
}

TEST(Shape, UnusableExtentsCountAsZero) {
  const Subpath flat = polygon(3, 0.0F).subpaths({-10.0F, 40.0F})[0];
  // Exact equality holds because each x is a finite factor times a half width of 0.
  EXPECT_EQ(flat.start.x, 0.0F);
  for (const Vec2 point : ends(flat)) EXPECT_EQ(point.x, 0.0F);

  const Subpath no_height = star(4, 0.5F).subpaths({40.0F, nan})[0];
  EXPECT_EQ(no_height.start.y, 0.0F);
  for (const Vec2 point : ends(no_height)) EXPECT_EQ(point.y, 0.0F);

  const std::vector<Subpath> line = Shape{Shape::Line{}}.subpaths({30.0F, 20.0F});
  ASSERT_EQ(line.size(), 1U);
  // The corners are the extents themselves, with no trigonometry involved, so they compare
  // exactly.
  EXPECT_EQ(line[0], Subpath::polyline(std::vector<Vec2>{{0.0F, 0.0F}, {30.0F, 20.0F}}, false));
  // With both extents unusable the line is still there, running from the origin to itself.
  const Subpath degenerate =
      Shape{Shape::Line{}}.subpaths({std::numeric_limits<float>::infinity(), -3.0F})[0];
  EXPECT_EQ(degenerate.segments[0].to(), (Vec2{0.0F, 0.0F}));
}

}  // namespace
}  // namespace florn::domain
