/*
 * Runs `region::dash` on short axis-aligned paths whose cut points can be worked out by hand, and
 * compares whole lists of subpaths, so the order and the direction of the dashes count too. The
 * cases cover the offset, patterns that are refused, closed and cornered paths, dashes of no
 * length and the dash limit.
 */
#include "domain/geometry/dash.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;

Subpath line(Vec2 from, Vec2 to) { return Subpath::polyline(std::vector<Vec2>{from, to}, false); }

// A dash along the x axis from `from` to `to`.
Subpath dash_x(float from, float to) { return line({from, 0}, {to, 0}); }

TEST(Dash, TenUnitLineWithPatternFour) {
  const std::vector<Subpath> input{dash_x(0, 10)};
  const std::vector<float> pattern{4};
  struct Case {
    float offset;
    std::vector<Subpath> dashes;
  };
  // The single 4 is doubled to 4 drawn and 4 skipped, a period of 8. Offset 2 therefore leaves 2
  // of the first dash, and 16 is two whole periods.
  const std::vector<Case> cases{
      {0, {dash_x(0, 4), dash_x(8, 10)}},
      {2, {dash_x(0, 2), dash_x(6, 10)}},
      {-2, {dash_x(2, 6)}},                 // phase 6: starts inside a gap
      {16, {dash_x(0, 4), dash_x(8, 10)}},  // whole periods fall away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(region::dash(input, pattern, c.offset, 0.1), c.dashes);
  }
}

TEST(Dash, UnusablePatternsReturnTheInput) {
  // The closed quadratic must come back as a curve, which shows that nothing is flattened when the
  // pattern is refused.
  const std::vector<Subpath> input{
      dash_x(0, 10), Subpath{{5, 5}, {Segment{Segment::Quadratic{{6, 9}, {7, 5}}}}, true}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> pattern;
    float offset;
  };
  const std::vector<Case> cases{
      {{0, 0}, 0}, {{3, -1}, 0}, {{}, 0}, {{4, nan}, 0}, {{4, inf}, 0}, {{4}, nan}, {{4}, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pattern.size() << " entries, offset " << c.offset);
    EXPECT_EQ(region::dash(input, c.pattern, c.offset, 0.1), input);
  }
}

TEST(Dash, ClosedSquareGetsOneDashPerSide) {
  const std::vector<Subpath> square{
      Subpath::polyline(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)};
  const std::vector<float> pattern{5};
  // The period of 10 equals a side, so a dash starts at each corner. The last one lies on the
  // closing edge, from the fourth point back towards the first.
  const std::vector<Subpath> expected{line({0, 0}, {5, 0}), line({10, 0}, {10, 5}),
                                      line({10, 10}, {5, 10}), line({0, 10}, {0, 5})};
  EXPECT_EQ(region::dash(square, pattern, 0, 0.1), expected);
}

TEST(Dash, DashesFollowCornersAndRestartOnEverySubpath) {
  const std::vector<Subpath> input{
      Subpath::polyline(std::vector<Vec2>{{0, 0}, {3, 0}, {3, 3}}, false),
      Subpath{{0, 20}, {}, false},  // no segments: nothing
      dash_x(0, 10),
  };
  const std::vector<float> pattern{4, 1};
  // The first dash spends 3 on the bottom edge and 1 going up, the gap covers 1, and the path's
  // end cuts the next dash short. The last subpath starts again with a full dash of 4.
  const std::vector<Subpath> expected{
      Subpath::polyline(std::vector<Vec2>{{0, 0}, {3, 0}, {3, 1}}, false),
      line({3, 2}, {3, 3}),
      dash_x(0, 4),
      dash_x(5, 9),
  };
  EXPECT_EQ(region::dash(input, pattern, 0, 0.1), expected);
}

TEST(Dash, ZeroLengthDashIsTwoEqualPoints) {
  const std::vector<float> pattern{0, 5};
  // The zero entry at the start is passed over while the phase is found, so the walk opens with
  // the gap of 5 and the only dash falls at 5.
  EXPECT_EQ(region::dash(std::vector<Subpath>{dash_x(0, 10)}, pattern, 0, 0.1),
            std::vector<Subpath>{dash_x(5, 5)});
}

TEST(Dash, StopsSplittingAfterTheDashLimit) {
  const std::vector<Subpath> input{dash_x(0, 10000), dash_x(0, 10)};
  const std::vector<float> pattern{1};
  const std::vector<Subpath> dashes = region::dash(input, pattern, 0, 0.1);
  ASSERT_EQ(dashes.size(), 4096U);
  // Dashes start at every even number, so the 4096th starts at 2 * 4095 = 8190. The second subpath
  // adds none.
  EXPECT_EQ(dashes.back(), dash_x(8190, 8191));
}

}  // namespace
}  // namespace florn::domain
