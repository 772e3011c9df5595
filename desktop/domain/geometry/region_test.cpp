/*
 * Pins down the error texts, the even-odd membership test and the conversion of rings to subpaths.
 * Regions are written out by hand, so no boolean operation has to work first.
 */
#include "domain/geometry/region.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/geometry/internal/region_printing.hpp"
#include "domain/geometry/region_error.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

TEST(RegionError, EveryVariantHasItsText) {
  struct Case {
    RegionError error;
    std::string message;
  };
  // The numbers are spelled out rather than read from the constants, so changing a limit fails
  // here until the text is changed too.
  const std::vector<Case> cases{
      {RegionError::Kind::TooManyEdges,
       "the operands flatten to more than 4096 edges; simplify the geometry or combine fewer "
       "paths at once"},
      {RegionError::Kind::EmptyRegion, "the result region is empty; there is no geometry to store"},
      {RegionError::Kind::TooFewPaths,
       "a boolean operation needs at least two paths; one was given"},
      {RegionError::Kind::TooManyPieces,
       "the operands' edges cross into more than 16384 pieces; simplify the geometry or combine fewer "
       "paths at once"},
      {RegionError::Kind::TooSmall,
       "the operands measure less than 0.001 units across, too small to combine exactly; scale them up "
       "first"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    // Formatting the error directly must give the same text as `message()`.
    EXPECT_EQ(fmt::format("{}", c.error), c.message);
  }
}

TEST(Region, ContainsByTheEvenOddRule) {
  // A square with a square inside it (same direction): the inner one is a hole.
  const Region region{{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}};
  struct Case {
    RegionPoint point;
    bool inside;
  };
  // At (5, 5) both right-hand edges count, giving winding 2, which is even. At (8, 5) only the
  // outer one does. At (-0.5, 5) the left edges cancel the right ones, giving 0.
  const std::vector<Case> cases{
      {{1, 1}, true}, {{5, 5}, false},  // in both rings
      {{8, 5}, true}, {{11, 5}, false}, {{5, -1}, false}, {{-0.5, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(region.contains(c.point), c.inside);
  }
  EXPECT_FALSE(Region{}.contains({0, 0}));
}

TEST(Region, ToSubpathsMakesClosedPolylines) {
  const Region region{
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0.5, 0.25}, {2, 0}, {1, 1}}, {{0, 0}, {1, 1}}}};
  const std::vector<Subpath> subpaths = region::to_subpaths(region);
  // The two-point ring yields nothing. The coordinates are exact in f32, so strict equality holds.
  const std::vector<Subpath> expected{
      Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true),
      Subpath::polyline(std::vector<base::Vec2>{{0.5F, 0.25F}, {2, 0}, {1, 1}}, true),
  };
  EXPECT_EQ(subpaths, expected);
}

}  // namespace
}  // namespace florn::domain
