// The tile filters: list order kept, containment at the regions' edges,
// and the empty key set.

#include "renderer/core/tiles/tile_filters.hpp"

#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace FLORN_UNIT {
namespace {

using namespace florn::renderer;

// Every key differs only in its column, so `tx` alone tells the tiles apart in the results below.
VisibleTile tile(std::int32_t tx, double x0, double y0) { return {TileKey{0, tx, 0}, x0, y0, x0 + 256, y0 + 256}; }

// The forwarding reference matters: a filter view caches its first match, so it cannot be iterated
// through a const reference.
std::vector<std::int32_t> columns(auto&& tiles) {
  std::vector<std::int32_t> out;
  for (const VisibleTile& t : tiles) out.push_back(t.key.tx);
  return out;
}

TEST(TileFilters, OutsideTheSetKeepsListOrder) {
  const std::vector<VisibleTile> tiles{tile(3, 0, 0), tile(1, 256, 0), tile(2, 512, 0), tile(0, 768, 0)};
  const std::set<TileKey> held{TileKey{0, 1, 0}, TileKey{0, 0, 0}};
  // The list order is 3, 1, 2, 0 and the set holds 1 and 0, so 3 comes before 2; sorted output
  // would be 2, 3.
  EXPECT_EQ(columns(tiles_outside_set(tiles, held)), (std::vector<std::int32_t>{3, 2}));
  // The temporary set lives until the end of the full expression, and `columns` drains the view
  // before that; a stored view would dangle.
  EXPECT_EQ(columns(tiles_outside_set(tiles, std::set<TileKey>{})), (std::vector<std::int32_t>{3, 1, 2, 0}));
  EXPECT_TRUE(columns(uncovered_tiles_in_set(tiles, std::set<TileKey>{}, {})).empty());
}

TEST(TileFilters, ATileTouchingARegionsEdgeFromInsideIsCovered) {
  const ScissorRect region{0, 0, 512, 256};
  struct Case {
    const char* name;
    VisibleTile tile;
    bool inside;
  };
  const std::vector<Case> cases{
      {"flush with the right and bottom edges", tile(1, 256, 0), true},
      {"flush with the left and top edges", tile(0, 0, 0), true},
      {"half a pixel beyond the right edge", tile(2, 256.5, 0), false},
      {"half a pixel above the top edge", tile(3, 0, -0.5), false},
  };
  std::set<TileKey> keys;
  std::vector<VisibleTile> tiles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tile_inside(c.tile, region), c.inside);
    // All four keys are held, so geometry alone decides what the filter drops.
    keys.insert(c.tile.key);
    tiles.push_back(c.tile);
  }
  const ScissorRect regions[] = {region};
  // The tile at 256 ends at 512, exactly on the right edge, and is covered; the one at 256.5 ends
  // at 512.5 and stays.
  EXPECT_EQ(columns(uncovered_tiles_in_set(tiles, keys, regions)), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(columns(uncovered_tiles_in_set(tiles, keys, {})), (std::vector<std::int32_t>{1, 0, 2, 3}))
      << "no regions: every held tile";
}

TEST(TileFilters, RegionEdgesSumAsUnsigned32BitIntegers) {
  // x + width wraps to 256, so a tile starting at x fits no longer.
  const ScissorRect wrapping{0xFFFFFF00U, 0, 0x200U, 1024};
  EXPECT_FALSE(tile_inside(tile(0, double(0xFFFFFF00U), 0), wrapping));
  // 0xFFFFFE00 + 0x100 is 0xFFFFFF00 without wrapping, which is exactly where the tile ends.
  const ScissorRect plain{0xFFFFFE00U, 0, 0x100U, 1024};
  EXPECT_TRUE(tile_inside(tile(0, double(0xFFFFFE00U), 0), plain));
}

}  // namespace
}  // namespace FLORN_UNIT
