/*
 * Puts one NaN or infinity at a time into a different stored point and expects the whole subpath
 * to be refused. Each case goes through the subpath overload and then, as part of a longer path,
 * through the span overload; the segment overload is reached through these two.
 */
#include "domain/geometry/finite_points.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/geometry/testing/segment_builders.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using base::Vec2;
using testing::cubic;
using testing::line;
using testing::quadratic;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Every stored point is checked, whichever segment kind holds it; a path is
// finite only when each of its subpaths is.
TEST(FinitePoints, EveryStoredPointOfEveryKindOfSegmentIsChecked) {
  struct Case {
    std::string what;
    Subpath subpath;
    bool finite;
  };
  // The first case is the only one expected to pass; it guards against a check that refuses
  // everything.
  const std::vector<Case> cases{
      {"finite points of each kind",
       {{0, 0}, {line({1, 1}), quadratic({2, 0}, {3, 1}), cubic({4, 0}, {5, 2}, {6, 1})}, true},
       true},
      {"a start without segments", {{kNan, 0}, {}, false}, false},
      {"a line's end", {{0, 0}, {line({1, kInf})}, false}, false},
      {"a quadratic's control", {{0, 0}, {quadratic({kNan, 0}, {1, 1})}, false}, false},
      {"a quadratic's end", {{0, 0}, {quadratic({0, 1}, {-kInf, 1})}, false}, false},
      {"a cubic's first control", {{0, 0}, {cubic({0, kNan}, {1, 1}, {2, 2})}, false}, false},
      {"a cubic's second control", {{0, 0}, {cubic({0, 1}, {kInf, 1}, {2, 2})}, false}, false},
      {"a cubic's end after finite segments", {{0, 0}, {line({1, 1}), cubic({0, 1}, {1, 1}, {2, kNan})}, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(points_finite(c.subpath), c.finite);
    const Subpath fine{{0, 0}, {line({1, 1})}, false};
    // The case sits between two finite subpaths, so looking at only the first or the last would
    // miss it.
    const std::vector<Subpath> path{fine, c.subpath, fine};
    EXPECT_EQ(points_finite(path), c.finite);
  }
  EXPECT_TRUE(points_finite(std::vector<Subpath>{}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain
