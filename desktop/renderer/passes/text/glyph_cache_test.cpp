/*
 * Pins down the pure helper functions behind the glyph cache with hand-worked numbers, so no GPU
 * device, font or atlas is needed to run it.
 */
#include "renderer/passes/text/glyph_cache.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace florn::renderer::text {
namespace FLORN_UNIT {

TEST(GlyphCache, QuarterBinsCountQuartersRightOfThePixel) {
  struct Case {
    float p;
    std::int32_t pixel;
    std::uint8_t bin;
  };
  // The expected pairs follow the nearest quarter, then the floor: 10.9 goes to 11.0 and so to the
  // next pixel, while -0.2 goes to -0.25, which is pixel -1 plus three quarters. NaN must give
  // pixel 0, bin 0.
  for (const Case c : {Case{10.1F, 10, 0}, Case{10.2F, 10, 1}, Case{10.6F, 10, 2}, Case{10.9F, 11, 0},
                       Case{-0.2F, -1, 3}, Case{-0.9F, -1, 0}, Case{NAN, 0, 0}, Case{-0.5F, -1, 2}}) {
    SCOPED_TRACE(c.p);
    const auto [pixel, bin] = florn::text::quarter_bin(c.p);
    EXPECT_EQ(pixel, c.pixel);
    EXPECT_EQ(bin, c.bin);
  }
}

TEST(GlyphCache, ShapesAtAWholePixelSizeAndScalesBack) {
  // 13 × 1.5 is 19.5 pixels, rounded to 20, so shaping runs at 20/13 and the quads shrink by
  // 19.5/20 = 0.975.
  const float s = shaping_scale(1.5F, 13.0F);
  EXPECT_FLOAT_EQ(s, 20.0F / 13.0F);
  EXPECT_FLOAT_EQ(1.5F / s, 0.975F);
  EXPECT_EQ(shaping_scale(2.0F, 0.0F), 2.0F);
  EXPECT_EQ(shaping_scale(0.001F, 10.0F), 0.1F) << "at least one pixel";
  EXPECT_EQ(nearest(2.5F), 3.0F);
  EXPECT_EQ(nearest(-2.5F), -3.0F);
  EXPECT_EQ(nearest(19.5F), 20.0F);
}

TEST(GlyphCache, TheMaskShiftFitsEveryTileInTheBudget) {
  EXPECT_EQ(tile_side(2048), 1022U);
  EXPECT_EQ(tile_side(64), 30U);
  EXPECT_EQ(tile_side(5), 1U);
  std::vector<TileKey> tiles(3000);
  for (std::uint32_t i = 0; i < tiles.size(); ++i) tiles[i] = TileKey{0, i, 100, 100, 0, {}};
  // Padded, each mask is 102 × 102 texels, so 3000 need 31.2 million, over the budget; halved to
  // 52 × 52 they need 8.1 million. A thousand at full size need 10.4 million and fit.
  EXPECT_EQ(mask_shift(tiles, GlyphCache::default_texel_budget), 1U);
  EXPECT_EQ(mask_shift(std::span(tiles).first(1000), GlyphCache::default_texel_budget), 0U);
  // A budget below 9 texels a tile is raised to it: 3 × 3 masks always fit.
  EXPECT_LT(mask_shift(tiles, 1), 32U);
}

TEST(GlyphCache, OnlyTilesTouchingTheViewportAreKept) {
  const auto visible = [](std::uint32_t w, std::uint32_t h, std::array<float, 2> lo, std::array<float, 2> hi) {
    // The stale rectangle shows that earlier contents of the buffer are replaced, not appended to.
    std::vector<AtlasRect> out{AtlasRect{9, 9, 9, 9}};
    visible_tiles(w, h, lo, hi, 1022, out);
    return out;
  };
  // A 100 × 3000 glyph box, all of it visible: three rows of tiles.
  const auto tiles = visible(100, 3000, {0.0F, 0.0F}, {100.0F, 3000.0F});
  ASSERT_EQ(tiles.size(), 3U);
  EXPECT_EQ(tiles[0], (AtlasRect{0, 0, 100, 1022}));
  EXPECT_EQ(tiles[1], (AtlasRect{0, 1022, 100, 1022}));
  EXPECT_EQ(tiles[2], (AtlasRect{0, 2044, 100, 956}));
  // Only its middle visible: the middle tile alone.
  const auto middle = visible(100, 3000, {0.0F, 1500.0F}, {100.0F, 1600.0F});
  ASSERT_EQ(middle.size(), 1U);
  EXPECT_EQ(middle[0].y, 1022U);
  // A 2500-wide box visible in a corner: one tile.
  EXPECT_EQ(visible(2500, 2500, {2400.0F, 2400.0F}, {2500.0F, 2500.0F}).size(), 1U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
