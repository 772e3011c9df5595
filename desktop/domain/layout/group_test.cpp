/*
 * Checks `enclose` and `release` against hand-worked positions of 10 by 10 boxes; the results
 * compare exactly, which works because the small whole numbers used are exact as floats.
 */
#include "domain/layout/group.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain::layout::group {
namespace FLORN_UNIT {

// Ids differ in their last byte alone, so equal numbers give equal ids.
NodeId id_of(std::uint8_t n) {
  std::array<std::uint8_t, 16> bytes{};
  bytes[15] = n;
  return NodeId::from_bytes(bytes);
}

// The start corner is the position plus `origin`, so a box without an origin starts at (x, y).
Item box(std::uint8_t n, float x, float y, base::Vec2 origin = {}) {
  return Item{id_of(n), ResolvedFrame{origin, 10, 10, x, y, false}};
}

TEST(Enclose, PlacesTheGroupAtTheLeastStartCornerKeepingMembersInPlace) {
  const std::vector<Item> items{box(1, 30, 10), box(2, 10, 50, {5, -20})};
  // Start corners (30, 10) and (15, 30): origin (15, 10).
  EXPECT_EQ(enclose(items), (Enclosure{{{id_of(1), 15, 0}, {id_of(2), -5, 40}}, 15, 10}));
}

TEST(Enclose, OneItemSitsAtItsOwnStartCorner) {
  const std::vector<Item> items{box(1, 30, 10, {4, 6})};
  EXPECT_EQ(enclose(items), (Enclosure{{{id_of(1), -4, -6}}, 34, 16}));
}

TEST(Enclose, NoFiniteOriginGivesNoEnclosure) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(enclose({}), std::nullopt);
  // The not-a-number item stands between usable ones: the -5 after it must not bring the least
  // back to a finite value.
  const std::vector<Item> with_nan{box(1, 0, 0), box(2, nan, 0), box(3, -5, 0)};
  EXPECT_EQ(enclose(with_nan), std::nullopt);
  const std::vector<Item> with_inf{box(1, 0, -inf)};
  EXPECT_EQ(enclose(with_inf), std::nullopt);
}

TEST(Release, AddsTheGroupPositionToEachMember) {
  const std::vector<NodePosition> members{{id_of(1), 0, 0}, {id_of(2), 5, -5}};
  EXPECT_EQ(release(members, 10, 20), (std::vector<NodePosition>{{id_of(1), 10, 20}, {id_of(2), 15, 15}}));
}

}  // namespace
}  // namespace florn::domain::layout::group
