/*
 * Drives a colour picker through the helpers of the testing namespace and checks the draw lists it
 * produces, without rendering a pixel. A test opens a picker on a paint, may send it presses,
 * moves or typed text, then takes one overlay and inspects its quads, texts and paths. The overlay
 * is held by value, so input has to come before that call to be seen in it. Positions are panel
 * points with the panel's origin added, and two lookup helpers find draws by text or by exact
 * rectangle.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/colour/testing_picker.hpp"
#include "renderer/canvas/widgets/testing/palette.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace FLORN_UNIT {

using florn::domain::Paint;
using florn::domain::Rgba;
using florn::renderer::canvas_chrome::ChromePalette;
using florn::renderer::scene_draw::QuadDraw;
using florn::renderer::scene_draw::TextDraw;
using florn::renderer::selection::Overlay;
using namespace florn::renderer::widgets::colour;
using namespace florn::renderer::widgets::colour::testing;

// Channels of 0 and 1 are the same in linear light and in sRGB, so this red can be compared
// without conversion.
constexpr Rgba kRed{1.0F, 0.0F, 0.0F, 1.0F};
// Expected colours are picked by index: 0 for the hue marker's fill and even checker cells, 1 for
// an unselected stop's ring, 5 for odd checker cells, 6 for the error line. Reordering the palette
// breaks these checks.
const ChromePalette kPalette = florn::renderer::widgets::testing::test_palette;

// Matches the whole first run, not a part of it, and returns the first hit or nullptr. The pointer
// refers into the overlay's own texts, so the overlay must outlive it. Each layout must have at
// least one run.
const TextDraw* label(const Overlay& overlay, std::string_view text) {
  const auto found = std::ranges::find_if(
      overlay.texts, [&](const TextDraw& draw) { return draw.layout->runs.front().text == text; });
  return found == overlay.texts.end() ? nullptr : &*found;
}

// The quads filling (x, y, w, h) relative to the panel.
std::vector<QuadDraw> quads_at(const Overlay& overlay, const ColourPicker& picker, float x, float y, float w,
                               float h) {
  // Keeps the overlay's order, which lets callers take [0] as the fill and [1] as the ring stroked
  // around it.
  std::vector<QuadDraw> out;
  const auto origin = picker.surface().origin;
  for (const QuadDraw& quad : overlay.quads) {
    // Exact float equality: a quad that merely overlaps the rectangle, such as a marker lying
    // across a bar's first column, is not counted.
    if (quad.place == std::array<float, 4>{origin.x + x, origin.y + y, w, h}) out.push_back(quad);
  }
  return out;
}


TEST(ColourPickerOverlay, MarkersFollowHueAndAlpha) {
  ColourPicker picker = open(solid(kRed));
  (void)press(picker, 16.0F, 290.0F);  // hue bar, dragged past its right edge
  (void)move(picker, 800.0F, 290.0F);
  (void)release(picker, 800.0F, 290.0F);
  (void)press(picker, 16.0F, 318.0F);  // opacity bar, at its left edge
  (void)release(picker, 16.0F, 318.0F);
  // The drag to x 800 is held at the bar's right edge and gives 360, not a hue wrapped round to 0.
  ASSERT_EQ(picker.hue(), 360.0F);
  ASSERT_EQ(picker.alpha(), 0.0F);
  const Overlay overlay = picker.overlay(kPalette);
  // Markers are 4 wide and centred on the value: the bar spans 16 to 304, so the right end gives
  // 304 - 2 = 302 and the left end 16 - 2 = 14. They also stand 2 points above and below the
  // 20-point bar.
  const auto hue_marker = quads_at(overlay, picker, 302.0F, 92.0F + 190.0F, 4.0F, 24.0F);
  ASSERT_EQ(hue_marker.size(), 2U);
  EXPECT_EQ(hue_marker[0].color, kPalette[0]);
  EXPECT_EQ(hue_marker[1].stroke_width, 1.0F);
  EXPECT_EQ(quads_at(overlay, picker, 14.0F, 92.0F + 218.0F, 4.0F, 24.0F).size(), 2U);

  // The hue bar starts red; the opacity bar's first column is all checker.
  const auto first_hue = quads_at(overlay, picker, 16.0F, 92.0F + 192.0F, 1.0F, 20.0F);
  ASSERT_EQ(first_hue.size(), 1U);
  EXPECT_EQ(first_hue[0].color, (std::array<float, 4>{1.0F, 0.0F, 0.0F, 1.0F}));
  const auto first_cell = quads_at(overlay, picker, 16.0F, 92.0F + 220.0F, 1.0F, 6.0F);
  ASSERT_EQ(first_cell.size(), 1U);
  EXPECT_EQ(first_cell[0].color, kPalette[0]);

  // The saturation-value field: white to the pure hue across, black over
  // that, opaque at the bottom.
  const auto& field = overlay.paths.front();
  ASSERT_EQ(field.path.fill.size(), 2U);
  const auto& across = std::get<Paint::Gradient>(field.path.fill[0].kind).gradient;
  EXPECT_EQ(across.rotation, 270.0F);
  ASSERT_EQ(across.stops.size(), 2U);
  EXPECT_EQ(across.stops[0].color, (Rgba{1, 1, 1, 1}));
  // Hue 360 gives the same red as hue 0. The stop stays opaque although the picker's alpha is 0 by
  // now, so the field doesn't take on the picked opacity.
  EXPECT_EQ(across.stops[1].color, kRed);
  const auto& down = std::get<Paint::Gradient>(field.path.fill[1].kind).gradient.stops;
  ASSERT_FALSE(down.empty());
  EXPECT_EQ(down.front().color.alpha, 0.0F);
  EXPECT_EQ(down.back().color.alpha, 1.0F);
  EXPECT_EQ(down.back().position, 1.0F);
  EXPECT_EQ(field.transform.translation(), (florn::base::Vec2{kOriginX + 16.0F, kOriginY + 92.0F}));
}

TEST(ColourPickerOverlay, GradientHandlesAndCheckerShowStops) {
  // The blue stop has alpha 0, so the bar fades out to the right and its end shows the checker.
  ColourPicker picker = open(gradient({{kRed, 0.0F}, {Rgba{0.0F, 0.0F, 1.0F, 0.0F}, 1.0F}}));
  const Overlay overlay = picker.overlay(kPalette);
  // A stop at 1 has its handle at 298 to 310; the selected stop 0 a bold ring.
  const auto last = quads_at(overlay, picker, 298.0F, 110.0F, 12.0F, 12.0F);
  ASSERT_EQ(last.size(), 2U);
  EXPECT_EQ(last[1].stroke_width, 1.0F);
  EXPECT_EQ(last[1].color, kPalette[1]);
  // Handles are 12 wide and centred on their stop: position 0 is at x 16, so the handle starts at
  // 10.
  const auto first = quads_at(overlay, picker, 10.0F, 110.0F, 12.0F, 12.0F);
  ASSERT_EQ(first.size(), 2U);
  EXPECT_EQ(first[1].stroke_width, 2.0F);
  // The bar's last column is fully transparent: checker only.
  const auto transparent = quads_at(overlay, picker, 16.0F + 287.0F, 92.0F, 1.0F, 6.0F);
  ASSERT_EQ(transparent.size(), 1U);
  // Cells are 6 points wide: 287 / 6 gives 47, while the first cell, number 0, is even and takes
  // colour 0.
  EXPECT_EQ(transparent[0].color, kPalette[5]) << "column 287 is cell column 47, an odd cell";
  ASSERT_NE(label(overlay, "Angle"), nullptr);
  ASSERT_NE(label(overlay, "Stop"), nullptr);
}

TEST(ColourPickerOverlay, FieldTextShowsItsLastCharacters) {
  ColourPicker picker = open(solid(kRed));
  type_into(picker, role::hex, "0123456789abcdefghij");
  const Overlay overlay = picker.overlay(kPalette);
  // Of the 20 typed characters the layout holds just the last 18, so the text is shortened before
  // shaping and not merely clipped.
  const TextDraw* text = label(overlay, "23456789abcdefghij");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->layout->runs.front().family, "JetBrains Mono");
  // The text is aligned to the right end: 92 + 152 - 9 = 235, less 18 characters of 7.2, starts it
  // at 105.4. A 19th would start at 98.2, just 6.2 points inside the field's left edge. The
  // products round, hence the tolerant comparison.
  EXPECT_FLOAT_EQ(text->position.x, kOriginX + 92.0F + 152.0F - 9.0F - 7.2F * 18.0F);
  EXPECT_EQ(text->position.y, kOriginY + 340.0F + 6.0F);
  // The caret sits at the text's end, limited to the field.
  const QuadDraw& caret = overlay.quads.back();
  // The caret must be the last quad emitted for this lookup to find it.
  EXPECT_EQ(caret.place[2], 1.0F);
  EXPECT_FLOAT_EQ(caret.place[0], kOriginX + 92.0F + 152.0F - 9.0F);
}

TEST(ColourPickerOverlay, TitleAndKindLabels) {
  struct Case {
    std::int32_t slot;
    std::uint64_t index, count;
    std::string want;
  };
  // Slot -1 reads as a fill and slot 0 as a stroke. The index counts from zero and is shown plus
  // one, so index 1 of 3 gives 2; with a count of 1 the number is dropped.
  const std::vector<Case> cases = {{-1, 0, 1, "Fill"}, {0, 1, 3, "Stroke \u00B7 2"}, {-1, 1, 2, "Fill \u00B7 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const ColourPicker picker = open(solid(kRed), {}, nullptr, c.slot, c.index, c.count);
    const Overlay overlay = picker.overlay(kPalette);
    ASSERT_FALSE(overlay.texts.empty());
    const TextDraw& title = overlay.texts.front();
    EXPECT_EQ(title.layout->runs.front().text, c.want);
    EXPECT_EQ(title.layout->runs.front().weight, 4);
    EXPECT_EQ(title.position, (florn::base::Vec2{kOriginX + 16.0F, kOriginY + 12.0F}));
    const TextDraw* solid_label = label(overlay, "Solid");
    ASSERT_NE(solid_label, nullptr);
    EXPECT_EQ(solid_label->layout->runs.front().size, 11.0F);
    EXPECT_GT(solid_label->position.x, kOriginX + 18.0F);
    EXPECT_LT(solid_label->position.x, kOriginX + 18.0F + 34.75F);
    EXPECT_GT(solid_label->position.y, kOriginY + 54.0F);
    EXPECT_LT(solid_label->position.y, kOriginY + 66.0F);
  }
}

TEST(ColourPickerOverlay, ShortWindowCutsQuadsButNotTheErrorLine) {
  // The colour row (y 340 to 368) is still on the panel; the panel's last
  // 24 points are not.
  ColourPicker picker = open(solid(kRed), {}, nullptr, -1, 0, 1, 1000.0F, 360.0F);
  ASSERT_EQ(picker.surface().size.y, 360.0F);
  // The text isn't a valid hex colour, so the commit leaves an error in the picker, which has to
  // outlast the press that drops the focus.
  type_into(picker, role::hex, "nope");
  (void)picker.commit_hex();
  (void)press(picker, 50.0F, 20.0F);  // leave the field: no caret
  ASSERT_EQ(picker.surface().focused, std::nullopt);
  const Overlay overlay = picker.overlay(kPalette);
  const float bottom = picker.surface().origin.y + 360.0F;
  for (const QuadDraw& quad : overlay.quads) {
    if (quad.softness > 0.0F) continue;  // the surface's soft shadow reaches past it
    EXPECT_LE(quad.place[1] + quad.place[3], bottom) << "quad at y " << quad.place[1];
  }
  const TextDraw* error = label(overlay, "InvalidHex: invalid colour picker value");
  ASSERT_NE(error, nullptr);
  // The line keeps its place from the full 384-point height: y 370, 10 points below the shortened
  // panel's bottom at 360.
  EXPECT_EQ(error->position.y, picker.surface().origin.y + 384.0F - 14.0F);
  EXPECT_EQ(error->span_colors.front(), kPalette[6]);
}

TEST(ColourPickerOverlay, OpenFitMenuCoversTheLabelsUnderIt) {
  ColourPicker picker = open(Paint{Paint::Image{}});
  (void)press(picker, 30.0F, 330.0F);
  ASSERT_EQ(picker.open_menu(), role::fit);
  const RegionRect m = picker.menu_rect(role::fit);
  // Three rows of 28 plus 4 points of padding above and below make 92. The menu ends at y 320,
  // above the press at 330 that opened it.
  EXPECT_EQ(m, (RegionRect{16, 228, 200, 92}));
  const Overlay overlay = picker.overlay(kPalette);
  EXPECT_EQ(label(overlay, "Choose image\u2026"), nullptr);
  ASSERT_NE(label(overlay, "No image"), nullptr);
  const std::vector<std::string> rows = {"Fill", "Fit", "Stretch"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    const auto row = std::ranges::find_if(overlay.texts, [&](const TextDraw& draw) {
      // Text alone is not enough to find a row, since a panel title can read "Fill" too; the rows'
      // shared left edge tells them apart.
      return draw.layout->runs.front().text == rows[i] && draw.position.x == kOriginX + m.x + 12.0F;
    });
    ASSERT_NE(row, overlay.texts.end());
    EXPECT_EQ(row->position.y, kOriginY + m.y + 11.0F + 28.0F * static_cast<float>(i));
  }
  for (const TextDraw& draw : overlay.texts) {
    // Any text that starts inside the menu must be one of its rows; labels beneath are left out of
    // the list, not just painted over.
    const bool on_row = draw.position.x == kOriginX + m.x + 12.0F;
    EXPECT_TRUE(on_row || !m.contains(draw.position.x - kOriginX, draw.position.y - kOriginY))
        << draw.layout->runs.front().text;
  }
  // The current row (stretch) is highlighted; the fit selector's chevron stays.
  EXPECT_EQ(quads_at(overlay, picker, m.x + 4.0F, m.y + 60.0F, m.width - 8.0F, 28.0F).size(), 1U);
  EXPECT_FALSE(overlay.paths.back().path.subpaths.empty());
}

TEST(ColourPickerOverlay, SwatchRowsScrolledPartlyOutAreLeftOut) {
  // There must be enough styles for a third row, or the empty check at y 484 would pass without
  // testing anything.
  std::vector<StyleChoice> styles(20, StyleChoice{"s", {}, kRed});
  const ColourPicker picker = open(solid(kRed), styles);
  const Overlay overlay = picker.overlay(kPalette);
  // Rows 0 and 1 fit the 56-point region; row 2 does not.
  EXPECT_EQ(quads_at(overlay, picker, 16.0F, 420.0F, 24.0F, 24.0F).size(), 2U);
  // Rows are 32 points apart and 24 tall, so row 1 ends at 476, exactly 56 below the top of row 0
  // at 420, and still counts as fitting.
  EXPECT_EQ(quads_at(overlay, picker, 16.0F, 452.0F, 24.0F, 24.0F).size(), 2U);
  EXPECT_TRUE(quads_at(overlay, picker, 16.0F, 484.0F, 24.0F, 24.0F).empty());
  ASSERT_NE(label(overlay, "STYLES"), nullptr);
  EXPECT_EQ(label(overlay, "STYLES")->layout->runs.front().size, 11.0F);
}

}  // namespace FLORN_UNIT
