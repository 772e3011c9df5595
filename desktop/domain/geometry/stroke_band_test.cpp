/*
 * Strokes a 10 by 10 square with `region::stroke_band`, on its outside or its inside, and checks
 * the resulting region. Results are judged mostly by probing: `expect_probes` asks the band
 * whether it contains chosen points on either side of an expected boundary, so a test need not fix
 * the exact vertices. Inputs that leave nothing to stroke must come back as an error, not as an
 * empty region.
 */
#include "domain/geometry/stroke_band.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "domain/geometry/internal/region_printing.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;

// Closed, so the edge from (0, 10) back to (0, 0) is implied. The tests share it and read it only.
const std::vector<Subpath> square{
    Subpath::polyline(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)};

struct Probe {
  RegionPoint point;
  bool inside;
};

void expect_probes(const Region& band, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) {
    // Puts the probe's coordinates into a failure message, which would otherwise show just two
    // booleans.
    SCOPED_TRACE(::testing::Message() << probe.point.x << ", " << probe.point.y);
    EXPECT_EQ(band.contains(probe.point), probe.inside);
  }
}

TEST(StrokeBand, NothingToStrokeIsEmpty) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A width must be positive and finite; each of these has to end in the same error.
  for (const double width : {0.0, -1.0, nan, inf}) {
    SCOPED_TRACE(width);
    const auto band = region::stroke_band(square, false, StrokeJoin::Miter, width, 0.1, 8);
    ASSERT_FALSE(band.has_value());
    EXPECT_EQ(band.error().message(), "the result region is empty; there is no geometry to store");
  }
  // An open line encloses no area, so a band restricted to the inside has nothing to cover.
  const std::vector<Subpath> open_line{
      Subpath::polyline(std::vector<Vec2>{{0, 0}, {10, 0}}, false)};
  const auto band = region::stroke_band(open_line, true, StrokeJoin::Miter, 1, 0.1, 8);
  ASSERT_FALSE(band.has_value());
  EXPECT_EQ(band.error().kind(), RegionError::Kind::EmptyRegion);
}

TEST(StrokeBand, OutsideMiterCornersAreSharpWithinTheLimit) {
  const auto band = region::stroke_band(square, false, StrokeJoin::Miter, 1, 0.1, 8);
  ASSERT_TRUE(band.has_value()) << band.error().message();
  // The outer outline, its corners on the miters' tips at distance w·√2,
  // and the square itself as a hole.
  ASSERT_EQ(band->rings.size(), 2U);
  const Ring outer{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}};
  const Ring hole{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Compares rings as sets of points, so the test depends neither on the starting vertex nor on
  // the direction. Different lengths compare unequal. The two rings may also come in either order,
  // hence the pairs of checks below.
  const auto same_points = [](const Ring& a, const Ring& b) {
    return std::is_permutation(a.begin(), a.end(), b.begin(), b.end());
  };
  EXPECT_TRUE(same_points(band->rings[0], outer) || same_points(band->rings[1], outer));
  EXPECT_TRUE(same_points(band->rings[0], hole) || same_points(band->rings[1], hole));
  expect_probes(*band, {{{-0.5, 5}, true},
                        {{5, 10.5}, true},
                        {{-0.9, -0.9}, true},  // the miter's tip is at (-1, -1)
                        {{10.9, 10.9}, true},
                        {{5, 5}, false},
                        {{0.5, 5}, false},
                        {{-1.1, 5}, false}});
}

TEST(StrokeBand, MiterPastTheLimitIsBeveled) {
  // The corners' miters reach w·√2 > 1·w.
  const auto band = region::stroke_band(square, false, StrokeJoin::Miter, 1, 0.1, 1);
  ASSERT_TRUE(band.has_value()) << band.error().message();
  // The bevel runs from (-1, 0) to (0, -1), the line x + y = -1. The first probe sums to -0.8 and
  // lies within it; the second sums to -1.2 and lies beyond. The third shows that the sides keep
  // their full width.
  expect_probes(*band, {{{-0.4, -0.4}, true}, {{-0.6, -0.6}, false}, {{-0.5, 5}, true}});
}

TEST(StrokeBand, InsideBandStaysWithinTheRings) {
  const auto band = region::stroke_band(square, true, StrokeJoin::Miter, 1, 0.1, 8);
  ASSERT_TRUE(band.has_value()) << band.error().message();
  // (1.5, 5) is inside the square but deeper than the width of 1, and (-0.5, 5) would belong to an
  // outside band.
  expect_probes(*band, {{{0.5, 5}, true},
                        {{0.9, 0.9}, true},
                        {{9.5, 9.5}, true},
                        {{5, 5}, false},
                        {{1.5, 5}, false},
                        {{-0.5, 5}, false}});
}

TEST(StrokeBand, RoundJoinStepsFollowTheTolerance) {
  // A tolerance of at least the width leaves one step: the corner is cut
  // straight from (-1, 0) to (0, -1).
  const auto coarse = region::stroke_band(square, false, StrokeJoin::Round, 1, 1, 8);
  ASSERT_TRUE(coarse.has_value()) << coarse.error().message();
  // The probes sum to -0.9 and -1.1, just either side of the cut x + y = -1.
  expect_probes(*coarse, {{{-0.45, -0.45}, true}, {{-0.55, -0.55}, false}});

  // A fine tolerance follows the circle of radius 1 around the corner.
  const auto fine = region::stroke_band(square, false, StrokeJoin::Round, 1, 0.001, 8);
  ASSERT_TRUE(fine.has_value()) << fine.error().message();
  // The probes lie about 0.976 and 1.018 from the corner, either side of radius 1. The straight
  // cut above would leave both out.
  expect_probes(*fine, {{{-0.69, -0.69}, true}, {{-0.72, -0.72}, false}});
}

}  // namespace
}  // namespace florn::domain
