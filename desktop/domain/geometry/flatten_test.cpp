#include "domain/geometry/flatten.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "domain/geometry/internal/region_printing.hpp"
#include "domain/geometry/testing/segment_builders.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;

// A quadratic is raised to a cubic with the f32 constant 2/3.
constexpr double raise_rounding = 1e-6;

using testing::line;

TEST(Flatten, RingsNeedThreeDistinctPoints) {
  struct Case {
    const char* name;
    Subpath subpath;
    std::vector<Ring> rings;
  };
  const std::vector<Case> cases{
      {"open single line", Subpath{{0, 0}, {line({10, 0})}, false}, {}},
      {"closed single line", Subpath{{0, 0}, {line({10, 0})}, true}, {}},
      {"no segments", Subpath{{0, 0}, {}, true}, {}},
      {"triangle returning to its start",
       Subpath{{0, 0}, {line({10, 0}), line({10, 10}), line({0, 0})}, true},
       {{{0, 0}, {10, 0}, {10, 10}}}},
      {"open triangle",
       Subpath{{0, 0}, {line({10, 0}), line({10, 10})}, false},
       {{{0, 0}, {10, 0}, {10, 10}}}},
      {"two lines back to the start", Subpath{{0, 0}, {line({10, 0}), line({0, 0})}, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(region::flatten(std::vector<Subpath>{c.subpath}, 0.1), c.rings);
  }
}

TEST(Flatten, CubicOnItsChordIsOnePoint) {
  const Subpath subpath{{0, 0}, {Segment{Segment::Cubic{{3, 0}, {7, 0}, {10, 0}}}}, false};
  EXPECT_EQ(region::polyline(subpath, 0.1), (std::vector<RegionPoint>{{0, 0}, {10, 0}}));
}

TEST(Flatten, CurvePointsStayWithinTheTolerance) {
  // The quadratic (0,0) (5,10) (10,0) is the parabola y = 2x - 0.2x²; the
  // chord between points dx apart sags 0.05·dx² below it.
  const Subpath subpath{{0, 0}, {Segment{Segment::Quadratic{{5, 10}, {10, 0}}}}, false};
  for (const double tolerance : {1.0, 0.1, 0.01}) {
    SCOPED_TRACE(tolerance);
    const std::vector<RegionPoint> points = region::polyline(subpath, tolerance);
    ASSERT_GE(points.size(), 3U);
    EXPECT_EQ(points.front(), (RegionPoint{0, 0}));
    EXPECT_EQ(points.back(), (RegionPoint{10, 0}));
    for (std::size_t i = 0; i < points.size(); ++i) {
      const RegionPoint p = points[i];
      EXPECT_NEAR(p.y, 2.0 * p.x - 0.2 * p.x * p.x, raise_rounding);
      if (i == 0) continue;
      const double dx = p.x - points[i - 1].x;
      EXPECT_GT(dx, 0.0);
      EXPECT_LT(0.05 * dx * dx, tolerance);
    }
  }
  EXPECT_LT(region::polyline(subpath, 1.0).size(), region::polyline(subpath, 0.01).size());
}

TEST(Flatten, SplittingStopsSixteenLevelsDeep) {
  // A tolerance below the smallest one is raised to it; NaN geometry is never
  // flat, so it splits to the depth limit and stops.
  const float nan = std::nanf("");
  const Subpath subpath{{0, 0}, {Segment{Segment::Cubic{{nan, 0}, {1, 1}, {2, 0}}}}, false};
  EXPECT_EQ(region::polyline(subpath, 0.0).size(), 1U + 65536U);
}

}  // namespace
}  // namespace florn::domain
