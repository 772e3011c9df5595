/*
 * Checks alignment and even spreading on small selections whose results can be worked out by hand.
 * `box` builds an item from a number, a position and a size, and `id_of` turns the number into the
 * node id expected in the answer. Expected lists hold only the boxes that move, in the order they
 * are answered, and positions are compared exactly.
 */
#include "domain/layout/alignment.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain::layout::align {
namespace FLORN_UNIT {

NodeId id_of(std::uint8_t n) {
  std::array<std::uint8_t, 16> bytes{};
  // The number goes into the last byte, so different numbers give different ids.
  bytes[15] = n;
  return NodeId::from_bytes(bytes);
}

// A box at (x, y) of width × height whose visible box starts at its origin.
Item box(std::uint8_t n, float x, float y, float width, float height, base::Vec2 origin = {}) {
  // The frame takes origin and size before the position, unlike the parameters here.
  return Item{id_of(n), ResolvedFrame{origin, width, height, x, y, false}};
}

TEST(Aligned, MovesEachBoxToTheCommonBoundsOnOneAxis) {
  // The horizontal centre is 25, so the second box, 30 wide, goes to 10. The vertical centre is
  // 22, so the third, 4 high, goes to 20.
  const std::vector<Item> items{box(1, 0, 0, 10, 10), box(2, 20, 5, 30, 20), box(3, 5, 40, 10, 4)};
  struct Case {
    Align align;
    std::vector<NodePosition> expected;
  };
  // Common bounds: (0, 0) to (50, 44). Boxes already in place are left out.
  const std::vector<Case> cases{
      {Align::Left, {{id_of(2), 0, 5}, {id_of(3), 0, 40}}},
      {Align::HorizontalCenter, {{id_of(1), 20, 0}, {id_of(2), 10, 5}, {id_of(3), 20, 40}}},
      {Align::Right, {{id_of(1), 40, 0}, {id_of(3), 40, 40}}},
      {Align::Top, {{id_of(2), 20, 0}, {id_of(3), 5, 0}}},
      {Align::VerticalCenter, {{id_of(1), 0, 17}, {id_of(2), 20, 12}, {id_of(3), 5, 20}}},
      {Align::Bottom, {{id_of(1), 0, 34}, {id_of(2), 20, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    EXPECT_EQ(aligned(items, c.align), c.expected);
  }
}

TEST(Aligned, AlreadyAlignedBoxesAnswerNothing) {
  // All start at x = 10; their differing widths do not matter for the left edge.
  const std::vector<Item> items{box(1, 10, 0, 20, 5), box(2, 10, 30, 50, 5), box(3, 10, 60, 1, 1)};
  EXPECT_TRUE(aligned(items, Align::Left).empty());
  EXPECT_TRUE(aligned({}, Align::Left).empty());
}

TEST(Aligned, LinesUpVisibleBoxesNotOrigins) {
  // Two paths whose geometry lies 10 and 30 units right of their origins.
  const std::vector<Item> items{box(1, 0, 0, 10, 10, {10, 0}), box(2, 0, 20, 10, 10, {30, 0})};
  // The boxes start at 10 and 30, so the common left edge is 10. The second must move 20 to the
  // left, which takes its node to x = -20.
  EXPECT_EQ(aligned(items, Align::Left), (std::vector<NodePosition>{{id_of(2), -20, 20}}));
}

TEST(Aligned, NotANumberBoundAnswersNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Item> items{box(1, 0, 0, 10, 10), box(2, nan, 0, 10, 10)};
  // Top alignment uses only y, yet the bad x bound still empties the answer.
  EXPECT_TRUE(aligned(items, Align::Top).empty());
  EXPECT_TRUE(aligned(items, Align::Left).empty());
}

TEST(AlignedWithin, AlignsOneBoxInAGivenRectangle) {
  const std::vector<Item> items{box(1, 5, 5, 20, 10)};
  // The centre is 50, less half the width of 20, giving 40; y is untouched.
  EXPECT_EQ(aligned_within(items, Rect{0, 0, 100, 50}, Align::HorizontalCenter),
            (std::vector<NodePosition>{{id_of(1), 40, 5}}));
  // The bottom edge 50 less the height 10 gives y = 40.
  EXPECT_EQ(aligned_within(items, Rect{0, 0, 100, 50}, Align::Bottom),
            (std::vector<NodePosition>{{id_of(1), 5, 40}}));
}

TEST(Distributed, ThreeItemsMoveOnlyTheMiddleOne) {
  const std::vector<Item> items{box(1, 0, 0, 10, 10), box(2, 30, 7, 10, 10), box(3, 90, 3, 10, 10)};
  // Span 0 to 100 and total 30 leave a gap of 35, so the middle box starts at 0 + 10 + 35 = 45 and
  // keeps its y of 7.
  EXPECT_EQ(distributed(items, Distribute::Horizontally), (std::vector<NodePosition>{{id_of(2), 45, 7}}));
  // Already evenly spread: nothing moves.
  const std::vector<Item> even{box(1, 0, 0, 10, 10), box(2, 45, 0, 10, 10), box(3, 90, 0, 10, 10)};
  EXPECT_TRUE(distributed(even, Distribute::Horizontally).empty());
  // Two boxes have no interior one to move.
  EXPECT_TRUE(distributed(std::span(items).first(2), Distribute::Horizontally).empty());
}

TEST(Distributed, SpreadsInStartCornerOrderKeepingTiesInInputOrder) {
  // Given out of order; items 2 and 4 share a start corner and keep their
  // input order (4 after 2) between the ends 3 and 1.
  const std::vector<Item> items{box(1, 0, 100, 10, 10), box(2, 0, 20, 10, 10), box(3, 0, 0, 10, 10),
                                box(4, 0, 20, 10, 10)};
  // Span 0..110, total 40, gap 70 / 3.
  const float gap = (110.0F - 0.0F - 40.0F) / 3.0F;
  // Added up in the same order as the implementation, because the gap is not exact in binary and
  // the positions are compared without tolerance.
  const float second = 0.0F + 10.0F + gap;
  const float third = second + 10.0F + gap;
  EXPECT_EQ(distributed(items, Distribute::Vertically),
            (std::vector<NodePosition>{{id_of(2), 0, second}, {id_of(4), 0, third}}));
}

TEST(Distributed, OversizedBoxesOverlapByANegativeGap) {
  // The middle box lands at 0 + 40 - 10 = 30 and ends at 70, overlapping each neighbour by 10.
  const std::vector<Item> items{box(1, 0, 0, 40, 1), box(2, 10, 0, 40, 1), box(3, 60, 0, 40, 1)};
  // Span 0..100, total 120: gap -10.
  EXPECT_EQ(distributed(items, Distribute::Horizontally), (std::vector<NodePosition>{{id_of(2), 30, 0}}));
}

}  // namespace
}  // namespace florn::domain::layout::align
