/*
 * Pins down the exact positions the shelf packing and the page choice give, since the expected
 * numbers follow from the one-texel border round each mask. The allocator is tested on single
 * pages first, then `GlyphAtlas` for shrinking, opening pages and the meaning of its used flags.
 * Small pages of 40 and 64 texels make rows and pages fill up after a mask or two.
 */
#include "renderer/passes/text/glyph_atlas.hpp"

#include <gtest/gtest.h>

namespace florn::renderer::text {
namespace FLORN_UNIT {

TEST(AtlasAllocator, PacksShelvesTwoTexelsApart) {
  AtlasAllocator page(2048);
  // 2046 + 2 fills the side of 2048 exactly; 2047 + 2 is one too many, however low the mask.
  EXPECT_EQ(page.allocate(2046, 2046), (AtlasRect{1, 1, 2046, 2046}));
  AtlasAllocator other(2048);
  EXPECT_FALSE(other.allocate(2047, 1));
  EXPECT_EQ(other.allocate(10, 10), (AtlasRect{1, 1, 10, 10}));
  // The first cell covers columns 0 to 11, so the second starts at 12 and its mask at 13. Its
  // padded height of 10 fits the shelf of 12.
  EXPECT_EQ(other.allocate(10, 8), (AtlasRect{13, 1, 10, 8}));
  EXPECT_EQ(other.next_y(), 12U);
  ASSERT_EQ(other.shelves().size(), 1U);
  EXPECT_EQ(other.shelves()[0].height, 12U);
}

TEST(AtlasAllocator, ChoosesTheLowestShelfThatFitsAndOpensNewOnesBelow) {
  // Shelves of heights 20 and 12, both with room: a 10-high mask goes to the 12.
  AtlasAllocator two(40);
  ASSERT_TRUE(two.allocate(30, 18));
  const auto below = two.allocate(30, 10);  // no room on the first row: a new shelf
  ASSERT_TRUE(below);
  EXPECT_EQ(below->y, 21U);
  ASSERT_EQ(two.shelves().size(), 2U);
  // The mask needs a cell of 6 × 12, and both shelves have 8 columns left after their cell of 32.
  const auto onto_twelve = two.allocate(4, 10);
  ASSERT_TRUE(onto_twelve);
  EXPECT_EQ(onto_twelve->y, 21U);
  EXPECT_EQ(onto_twelve->x, 33U);
  // With two 12-high shelves it goes to the upper one.
  AtlasAllocator equal(40);
  ASSERT_TRUE(equal.allocate(30, 10));
  ASSERT_TRUE(equal.allocate(30, 10));
  const auto upper = equal.allocate(4, 10);
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->y, 1U);
  // Reset frees everything.
  equal.reset();
  EXPECT_EQ(equal.next_y(), 0U);
  EXPECT_TRUE(equal.shelves().empty());
  // A side of 0 is stored as 1.
  EXPECT_EQ(AtlasAllocator(0).side(), 1U);
}

TEST(GlyphAtlas, ShrinksMasksNoPageCouldHold) {
  struct Case {
    std::uint32_t w, h, shift;
    std::uint32_t fw, fh;
    float scale;
  };
  // 10 / 1.0005 is just under 10 and is floored to 9, while the shift rounds up, taking 999 to
  // 500.
  const Case cases[] = {
      {2047, 10, 0, 2046, 9, 2047.0F / 2046.0F},
      {5000, 100, 0, 2046, 40, 5000.0F / 2046.0F},
      {1000, 999, 1, 500, 500, 1.0F},
      {0, 7, 0, 1, 7, 1.0F},
      {100, 100, 33, 50, 50, 1.0F},  // shift modulo 32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    GlyphAtlas atlas;
    const AtlasPlacement p = atlas.place_glyph(c.w, c.h, c.shift);
    EXPECT_EQ(p.width, c.fw);
    EXPECT_EQ(p.height, c.fh);
    EXPECT_FLOAT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.page, 0U);
  }
  EXPECT_NEAR(5000.0F / 2046.0F, 2.44379F, 1e-5F);
}

TEST(GlyphAtlas, OpensPagesInOrderWhenFull) {
  GlyphAtlas atlas(64);
  const AtlasPlacement a = atlas.place_glyph(62, 62, 0);
  EXPECT_EQ(a.page, 0U);
  const AtlasPlacement b = atlas.place_glyph(10, 10, 0);
  EXPECT_EQ(b.page, 1U);
  ASSERT_EQ(atlas.used().size(), 2U);
  EXPECT_TRUE(atlas.used()[1]);
  // Clearing the flag alone frees nothing: page 0 keeps its full shelf until it is reset, so the
  // next mask goes to page 1, beside the one there.
  atlas.used()[0] = false;
  const AtlasPlacement c = atlas.place_glyph(10, 10, 0);
  EXPECT_EQ(c.page, 1U);
  EXPECT_EQ(c.x, 13U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
