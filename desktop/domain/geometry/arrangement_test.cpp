/*
 * Checks `region::arrangement` from outside: each test builds a list of edges, passes it with an
 * inside test, and compares the resulting rings or the error. `closed_edges` turns a ring into
 * such a list, and `in_box` serves as the inside test where a region is expected. The limit tests
 * use constant inside tests, so their outcome depends on edge and piece counts rather than on
 * shape.
 */
#include "domain/geometry/arrangement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "domain/geometry/internal/region_printing.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

// The modulo joins the last point back to the first: for a triangle, i = 2 gives (2 + 1) % 3 = 0.
// An empty ring gives no edges.
std::vector<RegionEdge> closed_edges(const Ring& ring) {
  std::vector<RegionEdge> edges;
  for (std::size_t i = 0; i < ring.size(); ++i)
    edges.push_back({ring[i], ring[(i + 1) % ring.size()]});
  return edges;
}

// Strict comparisons leave points on the border outside.
bool in_box(RegionPoint p, double x0, double y0, double x1, double y1) {
  return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
}

TEST(Arrangement, TracesTheBoundaryOfTheInsideTest) {
  // Two triangles' edges crossing in a star; the test keeps the square in
  // the middle, whatever the edges say.
  const std::vector<RegionEdge> edges{{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}},
                                      {{0, 10}, {0, 0}}, {{5, -5}, {5, 15}},  {{-5, 5}, {15, 5}}};
  // The bottom edge is cut at (5, 0) and the left one at (0, 5); the two long lines supply the
  // other sides, meeting at (5, 5). Pieces beyond the square have outside on both sides and drop
  // out.
  const auto region =
      region::arrangement(edges, [](RegionPoint p) { return in_box(p, 0, 0, 5, 5); });
  ASSERT_TRUE(region.has_value()) << region.error().message();
  EXPECT_EQ(region->rings, (std::vector<Ring>{{{0, 0}, {5, 0}, {5, 5}, {0, 5}}}));
}

TEST(Arrangement, NothingInsideIsEmpty) {
  const std::vector<RegionEdge> edges = closed_edges({{0, 0}, {10, 0}, {10, 10}});
  const auto none = region::arrangement(edges, [](RegionPoint) { return false; });
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().message(), "the result region is empty; there is no geometry to store");
  // A test that holds everywhere also gives no ring, since no piece has outside on either side.
  const auto all = region::arrangement(edges, [](RegionPoint) { return true; });
  ASSERT_FALSE(all.has_value());
  EXPECT_EQ(all.error().kind(), RegionError::Kind::EmptyRegion);
  const auto no_edges = region::arrangement({}, [](RegionPoint) { return true; });
  ASSERT_FALSE(no_edges.has_value());
  EXPECT_EQ(no_edges.error().kind(), RegionError::Kind::EmptyRegion);
}

TEST(Arrangement, RepeatedAndReversedEdgesCountOnce) {
  Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<RegionEdge> edges = closed_edges(square);
  // Direction must not matter: the inside test decides which way the ring runs.
  for (const RegionEdge& e : closed_edges(square)) edges.push_back({e.end, e.start});
  edges.push_back({{0, 0}, {10, 0}});
  edges.push_back({{3, 3}, {3, 3}});  // no length: ignored
  const auto region =
      region::arrangement(edges, [](RegionPoint p) { return in_box(p, 0, 0, 10, 10); });
  ASSERT_TRUE(region.has_value()) << region.error().message();
  EXPECT_EQ(region->rings, std::vector<Ring>{square});
}

TEST(Arrangement, EdgeLimitCountsOnlyEdgesWithLength) {
  // 4096 edges of a polygon, plus one without length.
  Ring polygon;
  for (int k = 0; k < 4096; ++k) {
    const double angle = 2.0 * M_PI * k / 4096;
    polygon.push_back({1000.0 * std::cos(angle), 1000.0 * std::sin(angle)});
  }
  std::vector<RegionEdge> edges = closed_edges(polygon);
  edges.push_back({{1, 1}, {1, 1}});
  // With nothing inside, `EmptyRegion` shows that the 4096 edges passed the limit.
  const auto region = region::arrangement(edges, [](RegionPoint) { return false; });
  ASSERT_FALSE(region.has_value());
  EXPECT_EQ(region.error().kind(), RegionError::Kind::EmptyRegion);

  // This edge has length, so it is number 4097 and goes over the limit.
  edges.push_back({{1, 1}, {2, 2}});
  const auto too_many = region::arrangement(edges, [](RegionPoint) { return false; });
  ASSERT_FALSE(too_many.has_value());
  EXPECT_EQ(too_many.error().message(),
            "the operands flatten to more than 4096 edges; simplify the geometry or combine fewer "
            "paths at once");
}

TEST(Arrangement, TooManyPiecesAfterSplitting) {
  // 100 horizontal and 100 vertical lines cut each other into 20 000 pieces.
  std::vector<RegionEdge> edges;
  // Each line meets the 100 lines of the other direction strictly between its ends, which cuts it
  // into 101 pieces, though the 200 edges stay far below the edge limit.
  for (int k = 0; k < 100; ++k) {
    const double at = k + 0.5;
    edges.push_back({{0, at}, {100, at}});
    edges.push_back({{at, 0}, {at, 100}});
  }
  const auto region = region::arrangement(edges, [](RegionPoint) { return true; });
  ASSERT_FALSE(region.has_value());
  EXPECT_EQ(region.error().message(),
            "the operands' edges cross into more than 16384 pieces; simplify the geometry or combine fewer "
            "paths at once");
}

}  // namespace
}  // namespace florn::domain
