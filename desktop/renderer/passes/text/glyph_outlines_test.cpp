/*
 * Checks the path from a shaped glyph's key to its outline against real fonts, then the measuring
 * and recording helpers on hand-made shapes. Most tests take keys from a one-glyph text through
 * `key_for`, pass them to `glyph_outlines` and compare the results by position. The face set-up
 * count is read as a difference around a call, because shaping comes first on the same shaper. The
 * last two tests need no font.
 */
#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::text {
namespace FLORN_UNIT {

// `step` counts weights in hundreds from 100: the tests below use 7 for 800 and 8 for 900, so 3 is
// 400. `at(0)` throws if the text shapes to no glyph.
GlyphKey key_for(Shaper& shaper, const std::string& text, const std::string& family, std::uint8_t step) {
  ShapeRequest request = ShapeRequest::plain(text, family, 40.0F);
  request.runs[0].weight = step;
  return shaper.shape(request).glyphs.at(0).key;
}

TEST(GlyphOutlines, RepeatedKeysGiveOneOutlineEachFromOneFaceSetUp) {
  Shaper shaper;
  const GlyphKey a = key_for(shaper, "A", "Inter", 3);
  const GlyphKey b = key_for(shaper, "B", "Inter", 3);
  const std::vector<GlyphKey> keys{a, b, a};
  // Read after both keys are shaped, so that the difference covers `glyph_outlines` alone.
  const auto before = shaper.outline_face_loads();
  const auto outlines = shaper.glyph_outlines(keys);
  EXPECT_EQ(shaper.outline_face_loads() - before, 1U);
  ASSERT_EQ(outlines.size(), 3U);
  for (const auto& o : outlines) ASSERT_TRUE(o.commands);
  EXPECT_EQ(*outlines[0].commands, *outlines[2].commands);
  EXPECT_NE(*outlines[0].commands, *outlines[1].commands);
  EXPECT_EQ(outlines[0].commands->back().tag, OutlineCommand::Close);
  // An "A" 40 pixels tall: its box is about the cap height.
  EXPECT_GT(outlines[0].height, 25U);
  EXPECT_LT(outlines[0].height, 35U);
  // Two faces interleaved: one set-up per run.
  const GlyphKey m = key_for(shaper, "m", "JetBrains Mono", 3);
  // The face changes twice, which makes three runs. Inter counts again on its return, although the
  // call above had already set it up.
  const std::vector<GlyphKey> mixed{a, m, a};
  const auto loads = shaper.outline_face_loads();
  EXPECT_EQ(shaper.glyph_outlines(mixed).size(), 3U);
  EXPECT_EQ(shaper.outline_face_loads() - loads, 3U);
}

TEST(GlyphOutlines, ASpaceHasNoOutline) {
  Shaper shaper;
  const GlyphKey space = key_for(shaper, " ", "Inter", 3);
  const auto outlines = shaper.glyph_outlines(std::vector<GlyphKey>{space});
  ASSERT_EQ(outlines.size(), 1U);
  EXPECT_FALSE(outlines[0].commands);
}

TEST(GlyphOutlines, WeightSetsTheVariableAxis) {
  Shaper shaper;
  GlyphKey thin = key_for(shaper, "H", "Inter", 0);
  GlyphKey black = key_for(shaper, "H", "Inter", 8);
  // Both weights come from one variable face, so the face cannot tell the two keys apart; the
  // weight in the key must.
  ASSERT_EQ(thin.face, black.face);
  const auto outlines = shaper.glyph_outlines(std::vector<GlyphKey>{thin, black});
  ASSERT_TRUE(outlines[0].commands && outlines[1].commands);
  // The black stems are wider, so the glyph is.
  EXPECT_GT(outlines[1].bounds[2] - outlines[1].bounds[0], outlines[0].bounds[2] - outlines[0].bounds[0] + 2.0F);
  // JetBrains Mono has no weight above 800: 900 draws the 800 face.
  const GlyphKey mono900 = key_for(shaper, "M", "JetBrains Mono", 8);
  const GlyphKey mono800 = key_for(shaper, "M", "JetBrains Mono", 7);
  EXPECT_EQ(mono900.face, mono800.face);
}

TEST(GlyphOutlines, FakeItalicShearsByFourteenDegrees) {
  Shaper shaper;
  GlyphKey upright = key_for(shaper, "I", "Inter", 3);
  // Both keys carry `no_hinting`, so the shear is the one difference between the two outlines.
  upright.flags |= GlyphKey::no_hinting;
  GlyphKey slanted = upright;
  slanted.flags |= GlyphKey::fake_italic;
  const auto outlines = shaper.glyph_outlines(std::vector<GlyphKey>{upright, slanted});
  ASSERT_TRUE(outlines[0].commands && outlines[1].commands);
  const auto& a = *outlines[0].commands;
  const auto& b = *outlines[1].commands;
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // 0.249328 is tan 14°. A point at height 30 moves right by about 7.48, one on the baseline
    // stays, and y never changes.
    EXPECT_NEAR(b[i].p[0], a[i].p[0] + 0.249328F * a[i].p[1], 1e-4F);
    EXPECT_EQ(b[i].p[1], a[i].p[1]);
  }
  // The top right corner moves right by 0.249328 × its height.
  EXPECT_NEAR(outlines[1].bounds[2], outlines[0].bounds[2] + 0.249328F * outlines[0].bounds[3], 1e-3F);
}

TEST(GlyphOutlines, PixelBoxFollowsTheQuarterPixelOffset) {
  const std::vector<OutlineCommand> square{
      {OutlineCommand::MoveTo, {0.0F, 0.0F}}, {OutlineCommand::LineTo, {3.6F, 0.0F}},
      {OutlineCommand::LineTo, {3.6F, 2.0F}}, {OutlineCommand::Close, {}}};
  GlyphKey key;
  // `x_bin` counts quarter pixels: 2 is 0.5, which moves the square's right edge from 3.6 to 4.1.
  key.x_bin = 2;
  GlyphOutline o = measure_outline(square, key);
  EXPECT_EQ(o.offset[0], 0.5F);
  EXPECT_EQ(o.left, 0);
  EXPECT_EQ(o.width, 5U);  // ceil(4.1) − 0
  EXPECT_EQ(o.top, 2);
  EXPECT_EQ(o.height, 2U);
  ASSERT_TRUE(o.commands);
  // A pixel font rounds the offset to whole pixels.
  key.flags = GlyphKey::pixel_font;
  // A quarter rounds down to 0, and three quarters, below, round up to 1.
  key.x_bin = 1;
  EXPECT_EQ(measure_outline(square, key).offset[0], 0.0F);
  key.x_bin = 3;
  EXPECT_EQ(measure_outline(square, key).offset[0], 1.0F);
  // A box without area has no outline.
  const std::vector<OutlineCommand> flat{
      {OutlineCommand::MoveTo, {0.0F, 1.0F}}, {OutlineCommand::LineTo, {3.0F, 1.0F}}, {OutlineCommand::Close, {}}};
  EXPECT_FALSE(measure_outline(flat, GlyphKey{}).commands);
}

TEST(OutlineCommands, EveryContourEndsClosed) {
  OutlineCommands sink;
  sink.move_to(0, 0);
  sink.line_to(1, 0);
  sink.move_to(2, 2);
  sink.quad_to(3, 3, 4, 2);
  sink.finish();
  const auto& c = sink.commands();
  // The second `move_to` closes the open contour first, and `finish` closes the last: move, line,
  // close, move, quad, close.
  ASSERT_EQ(c.size(), 6U);
  EXPECT_EQ(c[2].tag, OutlineCommand::Close);
  EXPECT_EQ(c[5].tag, OutlineCommand::Close);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
