/*
 * Checks the overlay builders by the quads and texts they emit, read by index, so the order in
 * which the builders push them is part of what is tested. Most cases use a UI scale or zoom other
 * than 1 and convert sizes back to screen units, which shows that a factor is neither missing nor
 * applied twice. The later tests cover merging, counting and the palette colour.
 */
#include "renderer/interaction/selection/selection_overlay.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::selection {
namespace FLORN_UNIT {

constexpr Color red{1, 0, 0, 1};
const SelectionStyle style{red, {0, 0, 1, 1}};

// Scene origin at the centre of an 800 × 600 viewport, so at zoom 1 scene x 10 is at screen x 410.
camera::Camera2d camera_at(float zoom) { return camera::Camera2d{{0, 0}, {800, 600}, zoom}; }

// Six points a character whatever the size, so the chips don't depend on a real font.
base::Vec2 fixed_measure(std::string_view text, float size) {
  return {6.0F * static_cast<float>(text.size()), 1.25F * size};
}

TEST(SelectionOverlay, BandsStayOnePointWhateverTheScale) {
  // Zoom 2, UI scale 2, a node scaled (3, 1).
  const hit::Hit hit{base::Affine2{3, 0, 0, 1, 10, 20}, domain::NodeId::fresh(), {0, 0, 50, 40}};
  const Overlay out = overlay(hit, camera_at(2), style, 2);
  ASSERT_EQ(out.quads.size(), 8U);
  const float zoom = 2;
  // Thickness on screen: local size × axis length × zoom.
  EXPECT_FLOAT_EQ(out.quads[2].place[2] * 3 * zoom, 2.0F);         // left band
  EXPECT_FLOAT_EQ(out.quads[3].place[2] * 3 * zoom, 2.0F);         // right band
  // The thickness of 1/3 local unit comes from the x axis, which is three times as long as the y
  // axis here: 1/3 × 1 × 2 = 2/3.
  EXPECT_FLOAT_EQ(out.quads[0].place[3] * 1 * zoom, 2.0F / 3.0F);  // top band
  EXPECT_FLOAT_EQ(out.quads[4].place[2] * 3 * zoom, 14.0F);        // handles: 7 points along x
  EXPECT_EQ(out.quads[0].axes, (std::array<float, 4>{3, 0, 0, 1}));
  // The top band starts one point above the node's top-left corner.
  EXPECT_FLOAT_EQ(out.quads[0].place[0], 10.0F);
  EXPECT_FLOAT_EQ(out.quads[0].place[1], 20.0F - 1.0F / 3.0F);
  EXPECT_EQ(out.quads[0].color, red);
  EXPECT_EQ(out.quads[7].color, style.handle);
  EXPECT_TRUE(overlay(hit, camera_at(2), style, 0).empty());
}

TEST(SelectionOverlay, MarqueeIsAnOutlineAroundTheRectangle) {
  const Overlay out = marquee(camera_at(2), red, 0, 0, 100, 50, 2);
  ASSERT_EQ(out.quads.size(), 4U);
  EXPECT_EQ(out.quads[0].place, (std::array<float, 4>{0, -1, 100, 1}));
  // One point is 2 / 2 = 1 world unit. The right band starts that much above the rectangle and is
  // 50 + 2 × 1 = 52 tall, so it covers both corners.
  EXPECT_EQ(out.quads[3].place, (std::array<float, 4>{100, -1, 1, 52}));
  // Both corners share x 5, so the rectangle has no width.
  EXPECT_TRUE(marquee(camera_at(2), red, 5, 0, 5, 50, 2).empty());
}

TEST(Measurements, GapsNestingAndRounding) {
  struct Case {
    const char* what;
    domain::Bounds a, b;
    std::vector<std::uint32_t> values;
  };
  // Values come in the order the lines are added, along x before along y. Lines of zero length are
  // missing from the list, while the gap of 0.4 is present with the value 0, and 2.5 rounds up to
  // 3.
  const Case cases[] = {
      {"identical boxes", {0, 0, 10, 10}, {0, 0, 10, 10}, {}},
      {"inside, sharing the left edge", {0, 0, 100, 100}, {0, 40, 20, 60}, {80, 40, 40}},
      {"a gap of 2.5 along x", {0, 0, 10, 10}, {12.5F, 0, 20, 10}, {3}},
      {"a gap of 0.4 along x", {0, 0, 10, 10}, {10.4F, 0, 20, 10}, {0}},
      {"apart on both axes", {0, 0, 10, 10}, {12.5F, 20, 20, 30}, {3, 10}},
      {"touching along x", {0, 0, 10, 10}, {10, 20, 20, 30}, {10}},
      {"an inverted box", {10, 0, 0, 10}, {20, 0, 30, 10}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> values;
    for (const auto& m : measurements(c.a, c.b)) values.push_back(m.value);
    EXPECT_EQ(values, c.values);
  }
  const auto gap = measurements({0, 0, 10, 10}, {12.5F, 0, 20, 10});
  // The boxes overlap in y from 0 to 10, so the line runs at the middle, y 5.
  EXPECT_EQ(gap[0].from, (base::Vec2{10, 5}));
  EXPECT_EQ(gap[0].to, (base::Vec2{12.5F, 5}));
}

TEST(Measurements, DrawnOnWholePixelsWithLabels) {
  const auto camera = camera_at(2);
  // The boxes are 2.5 apart along x and 10 along y, so two lines are drawn, labelled 3 and 10.
  const Overlay out = measurement_overlay({0, 0, 10, 10}, {12.5F, 20, 20, 30}, camera, style, fixed_measure, 2);
  ASSERT_EQ(out.quads.size(), 4U);  // line, chip, line, chip
  ASSERT_EQ(out.texts.size(), 2U);
  EXPECT_EQ(out.texts[1].layout->runs[0].text, "10");
  EXPECT_EQ(out.texts[0].layout->runs[0].text, "3");
  EXPECT_FLOAT_EQ(out.texts[0].layout->runs[0].size, 11.0F);  // 11 points at s 2, zoom 2
  // The horizontal line: one point (2 px = 1 unit) thick, on whole pixels.
  const auto& line = out.quads[0];
  EXPECT_FLOAT_EQ(line.place[3], 1.0F);
  // Converted back to the screen, since whole pixels are a property of the screen and not of world
  // units.
  const float top_pixel = camera.scene_to_screen({0, line.place[1]}).y;
  EXPECT_FLOAT_EQ(top_pixel, std::round(top_pixel));
  EXPECT_TRUE(measurement_overlay({0, 0, 1, 1}, {2, 2, 3, 3}, camera, style, fixed_measure, 0).empty());
}

TEST(Guides, LinesAndSpacingLabels) {
  snap::SnapResult result;
  result.guides = std::pair{std::optional(snap::SnapGuide{10, 0, 0}), std::optional<snap::SnapGuide>()};
  snap::SpacingMark mark;
  mark.kind = 1;
  mark.value = 24.4F;
  // Only the second slot is filled; the first stays empty and has to be skipped.
  result.spacing[1] = mark;
  const auto camera = camera_at(1);
  const Overlay out = guides(result, camera, red, 1);
  ASSERT_EQ(out.quads.size(), 4U);  // the x guide, then three chips
  EXPECT_FLOAT_EQ(out.quads[0].place[3], 600.0F);
  // The guide is one pixel wide and centred on 410, so its left edge is 409.5 before rounding.
  EXPECT_FLOAT_EQ(camera.scene_to_screen({out.quads[0].place[0], 0}).x, std::round(410.0F - 0.5F));
  ASSERT_EQ(out.texts.size(), 3U);
  EXPECT_EQ(out.texts[0].layout->runs[0].text, "24");
  EXPECT_FLOAT_EQ(out.quads[1].place[2], 7.0F * 2 + 8.0F);
  EXPECT_EQ(out.quads[1].radius[0], 3.0F);
  mark.kind = 0;
  // The result holds its own copy of the mark, so the changed kind has to be assigned again. Kind
  // 0 leaves segment 0 without a label.
  result.spacing[1] = mark;
  EXPECT_EQ(guides(result, camera, red, 1).texts.size(), 2U);
  EXPECT_EQ(saturate_i64(std::nanf("")), 0);
}

TEST(Overlay, MergeAppendsAndTheStackCountsRecordedQuads) {
  Overlay a;
  a.quads.resize(2);
  Overlay b;
  b.quads.resize(3);
  scene_draw::DrawList recorded;
  recorded.quads.resize(5);
  b.recorded.push_back(RecordedOverlay{base::Shared<scene_draw::DrawList>(std::move(recorded)), camera_at(1)});
  // The recorded list moves along with the three quads, so `a` now has five quads of its own and
  // five recorded ones.
  a.merge(std::move(b));
  EXPECT_EQ(a.quads.size(), 5U);
  OverlayStack stack;
  stack.layers[0] = a;
  stack.layers[7].quads.resize(1);
  // Five own quads and five recorded in the first layer, plus one in the last.
  EXPECT_EQ(stack.quad_count(), 11U);
}

TEST(SelectionStyle, SelectionColourAsThePaletteEncodesIt) {
  Palette palette;
  palette.bytes[50] = 255;
  palette.bytes[51] = 0;
  palette.bytes[52] = 10;
  const auto s = SelectionStyle::from_palette(palette);
  EXPECT_FLOAT_EQ(s.outline[0], 1.0F);
  EXPECT_FLOAT_EQ(s.outline[2], 10.0F / 255.0F);
  EXPECT_EQ(s.outline, s.handle);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::selection
