/*
 * Checks the hull points, end point and unit tangents of single segments, then the subpaths that
 * `Subpath::polyline` builds from a point list. A segment stores no start, so the tangent cases
 * pass the origin as the point each one is drawn from. Stored points are compared exactly,
 * tangents within a tolerance because normalizing rounds.
 */
#include "domain/geometry/segment.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/geometry/subpath.hpp"
#include "domain/geometry/testing/segment_builders.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;

constexpr float tolerance = 1e-6F;

void expect_near(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x of (" << actual.x << ", " << actual.y << ")";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y of (" << actual.x << ", " << actual.y << ")";
}

using testing::cubic;
using testing::line;
using testing::quadratic;

TEST(Segment, HullPointsAreThePointsAfterTheStart) {
  EXPECT_EQ(line({1.0F, 2.0F}).hull_points(), (std::vector<Vec2>{{1.0F, 2.0F}}));
  EXPECT_EQ(quadratic({1.0F, 2.0F}, {3.0F, 4.0F}).hull_points(),
            (std::vector<Vec2>{{1.0F, 2.0F}, {3.0F, 4.0F}}));
  EXPECT_EQ(cubic({1.0F, 2.0F}, {3.0F, 4.0F}, {5.0F, 6.0F}).hull_points(),
            (std::vector<Vec2>{{1.0F, 2.0F}, {3.0F, 4.0F}, {5.0F, 6.0F}}));
  EXPECT_EQ(cubic({1.0F, 2.0F}, {3.0F, 4.0F}, {5.0F, 6.0F}).to(), (Vec2{5.0F, 6.0F}));
}

// A tangent is taken between neighbouring points and skips the ones that coincide. With control2
// on the end at (2, 2), the end tangent runs from control1 at (2, 0) and gives (0, 1).
TEST(Segment, TangentsFallBackPastDegenerateControlPoints) {
  const Vec2 origin{0.0F, 0.0F};
  struct Case {
    std::string name;
    Segment segment;
    std::optional<SegmentTangents> tangents;
  };
  // The plain line to (3, 4) has length 5, hence (0.6, 0.8) at both ends.
  const std::vector<Case> cases = {
      {"line", line({3.0F, 4.0F}), SegmentTangents{{0.6F, 0.8F}, {0.6F, 0.8F}}},
      {"line of zero length", line(origin), std::nullopt},
      {"quadratic", quadratic({0.0F, 2.0F}, {2.0F, 2.0F}),
       SegmentTangents{{0.0F, 1.0F}, {1.0F, 0.0F}}},
      {"quadratic with control on the start", quadratic(origin, {0.0F, 5.0F}),
       SegmentTangents{{0.0F, 1.0F}, {0.0F, 1.0F}}},
      {"quadratic with control on the end", quadratic({4.0F, 0.0F}, {4.0F, 0.0F}),
       SegmentTangents{{1.0F, 0.0F}, {1.0F, 0.0F}}},
      {"cubic", cubic({0.0F, 1.0F}, {1.0F, 2.0F}, {2.0F, 2.0F}),
       SegmentTangents{{0.0F, 1.0F}, {1.0F, 0.0F}}},
      {"cubic with control1 on the start", cubic(origin, {0.0F, 3.0F}, {5.0F, 3.0F}),
       SegmentTangents{{0.0F, 1.0F}, {1.0F, 0.0F}}},
      {"cubic with both controls on the start", cubic(origin, origin, {0.0F, -2.0F}),
       SegmentTangents{{0.0F, -1.0F}, {0.0F, -1.0F}}},
      {"cubic with control2 on the end", cubic({2.0F, 0.0F}, {2.0F, 2.0F}, {2.0F, 2.0F}),
       SegmentTangents{{1.0F, 0.0F}, {0.0F, 1.0F}}},
      {"cubic of zero length", cubic(origin, origin, origin), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SegmentTangents> tangents = c.segment.tangents(origin);
    // Must stop the test on a mismatch, since the lines below read both optionals.
    ASSERT_EQ(tangents.has_value(), c.tangents.has_value());
    if (!tangents) continue;
    expect_near(tangents->start, c.tangents->start);
    expect_near(tangents->end, c.tangents->end);
  }
}

TEST(Subpath, PolylineDrawsALineToEachLaterPoint) {
  const std::vector<Vec2> points = {{1.0F, 1.0F}, {5.0F, 1.0F}, {5.0F, 4.0F}};
  const Subpath closed = Subpath::polyline(points, true);
  EXPECT_EQ(closed.start, (Vec2{1.0F, 1.0F}));
  // Three points give two lines: the edge back to (1, 1) is carried by the `closed` flag, not by a
  // segment.
  EXPECT_EQ(closed.segments, (std::vector<Segment>{line({5.0F, 1.0F}), line({5.0F, 4.0F})}));
  EXPECT_TRUE(closed.closed);

  // Without points the start falls back to the origin.
  const Subpath empty = Subpath::polyline({}, false);
  EXPECT_EQ(empty, (Subpath{.start = {0.0F, 0.0F}, .segments = {}, .closed = false}));

  // A lone point becomes the start with nothing drawn from it, and the `closed` flag is still
  // kept.
  const Subpath single = Subpath::polyline(std::vector<Vec2>{{7.0F, 8.0F}}, true);
  EXPECT_EQ(single, (Subpath{.start = {7.0F, 8.0F}, .segments = {}, .closed = true}));
}

}  // namespace
}  // namespace florn::domain
