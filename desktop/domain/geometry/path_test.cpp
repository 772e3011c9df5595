/*
 * Checks how far a path's strokes reach beyond its outline and which box tightly holds its curves.
 * Small builders make subpaths and strokes, `path_of` joins them into a path, and tables of named
 * cases feed `stroke_outset()` and `local_bounds()`. Strokes start at width 2, so half the width
 * is 1 and an expected outset reads directly as a multiple of the half-width.
 */
#include "domain/geometry/path.hpp"
#include "domain/geometry/testing/segment_builders.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/math/float_ops.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;

// Serves two expectations: the miter ratio of a 90° corner, and the distance from a line's end to
// the corner of its square cap, one half-width along and one across.
constexpr float sqrt2 = 1.4142135F;

using testing::line;

Subpath polyline(std::vector<Vec2> points, bool closed) {
  return Subpath::polyline(points, closed);
}

// Closed, it has four 90° corners and no ends; `closed` decides whether the edge from (0, 10) back
// to the start exists.
Subpath square_10(bool closed) {
  return polyline({{0.0F, 0.0F}, {10.0F, 0.0F}, {10.0F, 10.0F}, {0.0F, 10.0F}}, closed);
}

// Alignment and dashes keep what `Stroke::solid` gives; cases that need others set them on the
// result.
Stroke stroke(StrokeCap cap, StrokeJoin join, float miter_limit) {
  Stroke result = Stroke::solid(Rgba{0.0F, 0.0F, 0.0F, 1.0F}, 2.0F);
  result.cap = cap;
  result.join = join;
  result.miter_limit = miter_limit;
  return result;
}

// Dashes give a closed outline ends, and so caps. The stroke is taken by value, so the argument
// itself stays undashed.
Stroke dashed(Stroke base) {
  base.dashes = {4.0F, 2.0F};
  return base;
}

Path path_of(std::vector<Subpath> subpaths, std::vector<Stroke> strokes) {
  Path path;
  path.subpaths = std::move(subpaths);
  path.strokes = std::move(strokes);
  return path;
}

// Each expected outset is the largest reach of joins, caps and plain half-width, so a case keeps
// the other sources small to show which one decides.
TEST(Path, StrokeOutsetCountsCapsAndDrawnMiters) {
  const Subpath line_10 = polyline({{0.0F, 0.0F}, {10.0F, 0.0F}}, false);
  // A 90° corner, then a turn back at a sharp angle (miter ratio about 20).
  const Subpath hook = polyline({{0.0F, 10.0F}, {0.0F, 0.0F}, {10.0F, 0.0F}, {0.0F, 1.0F}}, false);
  // The miter ratio is 1 / cos(half the turn angle), written through the dot product of the unit
  // directions. Here the dot is about -0.995, so the ratio is 1 / sqrt(0.00248), about 20.1.
  const float hook_ratio = [] {
    const Vec2 a{1.0F, 0.0F};
    const Vec2 b = base::normalize_or_zero(Vec2{-10.0F, 1.0F});
    return 1.0F / std::sqrt((1.0F + a.dot(b)) * 0.5F);
  }();
  // A right triangle: its closing edge adds two 135° turns (ratio 2.6131).
  const Subpath triangle = polyline({{0.0F, 0.0F}, {10.0F, 0.0F}, {10.0F, 10.0F}}, true);
  // The same formula for a 135° turn, whose cosine is -1 / sqrt2: 1 / sqrt(0.1464) = 2.6131.
  const float closing_ratio = 1.0F / std::sqrt((1.0F - 1.0F / sqrt2) * 0.5F);
  // A zero-length piece between two edges: skipped without breaking the chain.
  Subpath stutter = polyline({{0.0F, 0.0F}, {10.0F, 0.0F}, {10.0F, 0.0F}, {10.0F, 10.0F}}, false);
  // Straight back on itself: an unbounded miter is never drawn.
  const Subpath reverse = polyline({{0.0F, 0.0F}, {10.0F, 0.0F}, {0.0F, 0.0F}}, false);
  const Subpath point_only{.start = {3.0F, 3.0F}, .segments = {}, .closed = false};
  // Square caps and a miter join would both reach outward under another alignment, so the expected
  // 0 rests on `Inside` alone.
  Stroke inside = stroke(StrokeCap::Square, StrokeJoin::Miter, 4.0F);
  inside.alignment = StrokeAlignment::Inside;
  // Lies wholly outside the outline, so it reaches the full width of 2 with no help from joins or
  // caps.
  Stroke outside = stroke(StrokeCap::Butt, StrokeJoin::Bevel, 4.0F);
  outside.alignment = StrokeAlignment::Outside;

  struct Case {
    std::string name;
    Path path;
    float outset;
  };
  // The limit is not compared one to one with the ratio above: a limit counted as 1 still draws
  // the square's 1.41 corner, and 11 admits the hook's 20.1. At limit 4 the hook's sharp turn
  // drops out and its 90° corner decides. The dashed case uses bevels, so only caps can give 1.41.
  // The last case expects 2, the maximum of 1.41 and 2, not their sum.
  const std::vector<Case> cases = {
      {"closed square, miter 4",
       path_of({square_10(true)}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 4.0F)}), sqrt2},
      {"closed square, bevel",
       path_of({square_10(true)}, {stroke(StrokeCap::Butt, StrokeJoin::Bevel, 4.0F)}), 1.0F},
      {"closed square, round join",
       path_of({square_10(true)}, {stroke(StrokeCap::Square, StrokeJoin::Round, 4.0F)}), 1.0F},
      {"closed square, miter limit below 1 counts as 1",
       path_of({square_10(true)}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 0.5F)}), sqrt2},
      {"closed square, NaN miter limit counts as 1",
       path_of({square_10(true)},
               {stroke(StrokeCap::Butt, StrokeJoin::Miter, std::numeric_limits<float>::quiet_NaN())}),
       sqrt2},
      {"open line, square caps",
       path_of({line_10}, {stroke(StrokeCap::Square, StrokeJoin::Miter, 4.0F)}), sqrt2},
      {"open line, butt caps",
       path_of({line_10}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 4.0F)}), 1.0F},
      {"closed square dashed, square caps",
       path_of({square_10(true)}, {dashed(stroke(StrokeCap::Square, StrokeJoin::Bevel, 4.0F))}),
       sqrt2},
      {"sharp turn beyond the limit",
       path_of({hook}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 4.0F)}), sqrt2},
      {"sharp turn within the limit",
       path_of({hook}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 11.0F)}), hook_ratio},
      {"open triangle has no closing joints",
       path_of({polyline({{0.0F, 0.0F}, {10.0F, 0.0F}, {10.0F, 10.0F}}, false)},
               {stroke(StrokeCap::Butt, StrokeJoin::Miter, 4.0F)}),
       sqrt2},
      {"closed triangle measures its closing joints",
       path_of({triangle}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 4.0F)}), closing_ratio},
      {"zero-length segment skipped",
       path_of({stutter}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 4.0F)}), sqrt2},
      {"doubling back",
       path_of({reverse}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 1.0e30F)}), 1.0F},
      {"subpath without segments",
       path_of({point_only}, {stroke(StrokeCap::Square, StrokeJoin::Miter, 4.0F)}), 1.0F},
      {"no subpaths", path_of({}, {stroke(StrokeCap::Square, StrokeJoin::Miter, 4.0F)}), 1.0F},
      {"inside stroke reaches nowhere", path_of({hook}, {inside}), 0.0F},
      {"no strokes", path_of({square_10(true)}, {}), 0.0F},
      {"widest stroke wins",
       path_of({square_10(true)}, {stroke(StrokeCap::Butt, StrokeJoin::Miter, 4.0F), outside}),
       2.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(c.path.stroke_outset(), c.outset);
  }
}

// Absolute, in path units; it absorbs f32 rounding where an extreme is computed from a curve's
// root.
constexpr float bounds_tolerance = 1e-3F;

// The fatal assertion leaves only this helper, before the empty optional would be dereferenced;
// the calling test goes on with its next case.
void expect_bounds(const std::optional<Bounds>& actual, Bounds expected) {
  ASSERT_TRUE(actual.has_value());
  EXPECT_NEAR(actual->min_x, expected.min_x, bounds_tolerance);
  EXPECT_NEAR(actual->min_y, expected.min_y, bounds_tolerance);
  EXPECT_NEAR(actual->max_x, expected.max_x, bounds_tolerance);
  EXPECT_NEAR(actual->max_y, expected.max_y, bounds_tolerance);
}

TEST(Path, LocalBoundsOfACircleAreItsBoxNotItsHandles) {
  // Starting at 45° puts every handle outside the circle's box.
  const Shape circle{Shape::Ellipse{.start = 45.0F, .sweep = 360.0F, .ratio = 0.0F}};
  // The four arcs meet on the diagonals, at x = 10 ± 7.07, so each side of the box is touched in
  // the middle of an arc. Anchors alone would give a box that is too small, handles one that is
  // too large.
  const Path path = path_of(circle.subpaths({20.0F, 20.0F}), {});
  ASSERT_EQ(path.subpaths.size(), 1U);
  ASSERT_EQ(path.subpaths[0].segments.size(), 4U);
  // The largest x over anchors and handles. For a cubic quarter arc it is about 17.07 + 3.91 =
  // 20.98, past the circle's right side at 20.
  float handle_max_x = 0.0F;
  for (const Segment& segment : path.subpaths[0].segments) {
    for (const Vec2 point : segment.hull_points()) handle_max_x = std::max(handle_max_x, point.x);
  }
  // Guards the premise: if no handle left the box, the check below could not tell a hull box from
  // a tight one.
  EXPECT_GT(handle_max_x, 20.5F);
  expect_bounds(path.local_bounds(), Bounds{0.0F, 0.0F, 20.0F, 20.0F});
}

TEST(Path, LocalBoundsIncludeCurveExtremes) {
  const Vec2 origin{0.0F, 0.0F};
  struct Case {
    std::string name;
    std::vector<Subpath> subpaths;
    std::optional<Bounds> bounds;
  };
  // The quadratic peaks at t = 0.5 with y = 2 × 0.25 × 10 = 5. The first cubic has y = 30t(1 -
  // t)(1 - 2t), with extremes of ±2.8868 near t = 0.211 and 0.789. The raised quadratic has y =
  // 30t(1 - t), peaking at 7.5; its derivative has no squared term, so a root finder must not
  // divide by that coefficient. The curve after a line reaches x = 15 only when measured from (10,
  // 0); from the origin it would stop at 13.33.
  const std::vector<Case> cases = {
      {"no subpaths", {}, std::nullopt},
      {"only a start", {Subpath{.start = {5.0F, 5.0F}, .segments = {}, .closed = true}},
       std::nullopt},
      {"start of an empty subpath ignored",
       {Subpath{.start = {-50.0F, 90.0F}, .segments = {}, .closed = false},
        polyline({{-5.0F, 3.0F}, {5.0F, 3.0F}}, false)},
       Bounds{-5.0F, 3.0F, 5.0F, 3.0F}},
      {"quadratic peak",
       {Subpath{.start = origin,
                .segments = {Segment{Segment::Quadratic{{5.0F, 10.0F}, {10.0F, 0.0F}}}},
                .closed = false}},
       Bounds{0.0F, 0.0F, 10.0F, 5.0F}},
      {"cubic with both roots inside",
       {Subpath{.start = origin,
                .segments = {Segment{Segment::Cubic{{0.0F, 10.0F}, {10.0F, -10.0F}, {10.0F, 0.0F}}}},
                .closed = false}},
       Bounds{0.0F, -2.886751F, 10.0F, 2.886751F}},
      {"cubic that is a raised quadratic",
       {Subpath{.start = origin,
                .segments = {Segment{Segment::Cubic{{2.0F, 10.0F}, {8.0F, 10.0F}, {10.0F, 0.0F}}}},
                .closed = false}},
       Bounds{0.0F, 0.0F, 10.0F, 7.5F}},
      {"curve after a line starts at the line's end",
       {Subpath{.start = origin,
                .segments = {line({10.0F, 0.0F}),
                             Segment{Segment::Quadratic{{20.0F, 5.0F}, {10.0F, 10.0F}}}},
                .closed = true}},
       Bounds{0.0F, 0.0F, 15.0F, 10.0F}},
      {"several subpaths",
       {polyline({{0.0F, 0.0F}, {1.0F, 1.0F}}, false),
        polyline({{-4.0F, 7.0F}, {2.0F, 9.0F}}, true)},
       Bounds{-4.0F, 0.0F, 2.0F, 9.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bounds> bounds = path_of(c.subpaths, {}).local_bounds();
    // Having no bounds is an answer of its own, distinct from a zero-sized box at the start point.
    if (!c.bounds) {
      EXPECT_FALSE(bounds.has_value());
      continue;
    }
    expect_bounds(bounds, *c.bounds);
  }
}

}  // namespace
}  // namespace florn::domain
