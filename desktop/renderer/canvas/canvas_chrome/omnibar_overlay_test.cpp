/*
 * Checks the quads and texts that `omnibar_overlay` returns, and the width that `omnibar_strip`
 * gives. Text width comes from a fixed rule in place of a real font, so the expected places can be
 * worked out by hand.
 */
#include "renderer/canvas/canvas_chrome/omnibar_overlay.hpp"

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/testing/palette.hpp"

namespace FLORN_UNIT {

using florn::renderer::widgets::testing::test_palette;

using namespace florn::renderer;

// Ten points a character at 12 points.
float fixed_measure(std::string_view text, std::string_view, float size) {
  // Counts bytes, so it matches characters for ASCII text alone. The result grows with `size`: at
  // scale 2 a 12 point text is measured at 24, 20 device pixels a byte, which is still 10 points.
  return static_cast<float>(text.size()) * size * (10.0F / 12.0F);
}

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(OmnibarOverlay, EmptyStripSitsAtTheBottomLeftWithItsShadowFirst) {
  camera::Camera2d view;
  view.center = {1024.0F, 1024.0F};
  view.viewport = {2048.0F, 2048.0F};
  canvas_chrome::ChromeLayout frame{2048.0F, 2048.0F, 1.0F, 0.0F, 0.0F};
  const selection::Overlay drawn = canvas_chrome::omnibar_overlay(view, frame, {}, test_palette, fixed_measure);
  ASSERT_EQ(drawn.quads.size(), 3U);
  EXPECT_GT(drawn.quads[0].softness, 0.0F);
  // An empty strip is 108 points wide and starts 66 above the bottom edge: 2048 − 66 = 1982.
  EXPECT_EQ(drawn.quads[1].place, (std::array<float, 4>{16.0F, 1982.0F, 108.0F, 36.0F}));
  EXPECT_EQ(drawn.quads[1].color, test_palette[1]);
  EXPECT_EQ(drawn.quads[2].color, test_palette[0]);
  EXPECT_TRUE(drawn.texts.empty());
}

TEST(OmnibarOverlay, StripGrowsWithItsTextsUpToTheCanvas) {
  camera::Camera2d view;
  // At zoom 2 this centre puts the scene origin in the window's corner, so a scene unit equals a
  // point at scale 2.
  view.center = {400.0F, 300.0F};
  view.viewport = {1600.0F, 1200.0F};
  view.zoom = 2.0F;
  canvas_chrome::ChromeLayout frame{1600.0F, 1200.0F, 2.0F, 100.0F, 0.0F};
  canvas_chrome::OmnibarState state{"Model", "hello", 5, true};
  const selection::Overlay drawn = canvas_chrome::omnibar_overlay(view, frame, state, test_palette, fixed_measure);
  // 108 + (50 + 20) + 50 points, from x 116, y 600 − 66.
  EXPECT_EQ(drawn.quads[1].place, (std::array<float, 4>{116.0F, 534.0F, 228.0F, 36.0F}));
  ASSERT_EQ(drawn.texts.size(), 2U);
  ASSERT_EQ(drawn.quads.size(), 4U);
  // The last quad stands after the 12 point inset, the 70 points of "Model" and its gap, and the
  // 50 points of "hello".
  EXPECT_EQ(drawn.quads[3].place[0], 116.0F + 12.0F + 70.0F + 50.0F);

  // The panels leave 400 − 100 − 200 = 100 points, and 32 of margin bring that to 68, less than
  // the 108 of an empty strip.
  const canvas_chrome::OmnibarStrip narrow = canvas_chrome::omnibar_strip({400.0F, 300.0F, 1.0F, 100.0F, 200.0F}, 0, 0);
  EXPECT_EQ(narrow.width, 68.0F);
}

}  // namespace
