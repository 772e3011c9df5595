#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/colour/testing_picker.hpp"

namespace FLORN_UNIT {

using florn::domain::GradientStop;
using florn::domain::Paint;
using florn::domain::Rgba;
using florn::protocol::Property;
using namespace florn::renderer::widgets::colour;
using namespace florn::renderer::widgets::colour::testing;

constexpr Rgba kRed{1.0F, 0.0F, 0.0F, 1.0F};
constexpr Rgba kBlue{0.0F, 0.0F, 1.0F, 1.0F};
using Words = std::vector<std::string>;

const std::vector<GradientStop>& stops_of(const ColourPicker& picker) {
  return std::get<Paint::Gradient>(picker.paint().kind).gradient.stops;
}


TEST(ColourPickerPointer, HueDragIsOneGesture) {
  ColourPicker picker = open(solid(kBlue));
  // The hue bar of a solid picker: (16, 284, 288, 20).
  const Commands pressed = press(picker, 16.0F, 290.0F);
  ASSERT_EQ(words(pressed), (Words{"begingesture", "paint color"}));
  EXPECT_EQ(picker.hue(), 0.0F);
  EXPECT_NEAR(property<Property::PaintColor>(pressed, 1)->red, 1.0F, 1e-7F);
  EXPECT_EQ(picker.gesture(), role::hue);

  EXPECT_EQ(words(move(picker, 160.0F, 290.0F)), (Words{"paint color"}));
  EXPECT_NEAR(picker.hue(), 144.0F / 288.0F * 360.0F, 1e-4F);
  // Past the right edge, and far below: still on the bar's scale.
  EXPECT_EQ(words(move(picker, 900.0F, 700.0F)), (Words{"paint color"}));
  EXPECT_EQ(picker.hue(), 360.0F);
  EXPECT_EQ(words(release(picker, 900.0F, 700.0F)), (Words{"commitgesture"}));
  EXPECT_EQ(picker.gesture(), std::nullopt);
  EXPECT_EQ(words(move(picker, 100.0F, 290.0F)), Words{});
}

TEST(ColourPickerPointer, SaturationValueFieldMapsBothAxes) {
  ColourPicker picker = open(solid(kRed));
  // The field: (16, 92, 288, 184).
  (void)press(picker, 16.0F, 92.0F);
  EXPECT_EQ(picker.saturation(), 0.0F);
  EXPECT_EQ(picker.value(), 1.0F);
  (void)move(picker, 16.0F + 144.0F, 92.0F + 183.0F);
  EXPECT_EQ(picker.saturation(), 0.5F);
  EXPECT_NEAR(picker.value(), 1.0F / 184.0F, 1e-6F);
  EXPECT_EQ(words(release(picker, 0.0F, 0.0F)), (Words{"commitgesture"}));
}

TEST(ColourPickerPointer, GradientBarAddsOrSelectsStops) {
  ColourPicker picker = open(gradient({{kRed, 0.0F}, {kBlue, 1.0F}}));
  // 100 points into the bar, away from the handles' row.
  const Commands added = press(picker, 116.0F, 100.0F);
  ASSERT_EQ(words(added), (Words{"paint value"}));
  ASSERT_EQ(stops_of(picker).size(), 3U);
  const GradientStop& stop = stops_of(picker)[1];
  EXPECT_NEAR(stop.position, 0.347F, 1e-3F);
  EXPECT_EQ(stop.color, stop_sample({{kRed, 0.0F}, {kBlue, 1.0F}}, 100.0F / 288.0F));
  EXPECT_EQ(picker.selected_stop(), 1U);
  EXPECT_EQ(property<Property::PaintValue>(added, 0)->value, picker.paint());
  (void)release(picker, 116.0F, 100.0F);

  // On the handles' row, 2 points right of the first handle's centre: the
  // press selects it without moving it.
  const Commands grabbed = press(picker, 18.0F, 116.0F);
  ASSERT_EQ(words(grabbed), (Words{"begingesture"}));
  EXPECT_EQ(picker.selected_stop(), 0U);
  EXPECT_EQ(stops_of(picker)[0].position, 0.0F);
  EXPECT_EQ(words(release(picker, 18.0F, 116.0F)), (Words{"commitgesture"}));
  EXPECT_EQ(stops_of(picker)[0].position, 0.0F);

  // Of two overlapping handles the later one is taken.
  ColourPicker overlapping = open(gradient({{kRed, 0.5F}, {kBlue, 0.5F}}));
  (void)press(overlapping, 16.0F + 144.0F, 116.0F);
  EXPECT_EQ(overlapping.selected_stop(), 1U);
  EXPECT_EQ(overlapping.hue(), 240.0F);

  // A full gradient takes no more stops.
  std::vector<GradientStop> full;
  for (int i = 0; i < 32; ++i) full.push_back({kRed, static_cast<float>(i) / 31.0F});
  ColourPicker crowded = open(gradient(full));
  EXPECT_EQ(words(press(crowded, 116.0F, 100.0F)), Words{});
  EXPECT_EQ(stops_of(crowded).size(), 32U);
}

TEST(ColourPickerPointer, StopMovesWithThePointerFromWhereItWasGrabbed) {
  // The last stop's handle is centred at x 304; a click 2 points left of it
  // leaves it at 1, as it leaves a stop grabbed off-centre anywhere.
  for (const float grab : {302.0F, 304.0F, 309.0F}) {
    ColourPicker picker = open(gradient({{kRed, 0.0F}, {kBlue, 1.0F}}));
    EXPECT_EQ(words(press(picker, grab, 116.0F)), (Words{"begingesture"})) << grab;
    EXPECT_EQ(picker.selected_stop(), 1U);
    EXPECT_EQ(words(release(picker, grab, 116.0F)), (Words{"commitgesture"}));
    EXPECT_EQ(stops_of(picker)[1].position, 1.0F) << grab;
  }
  // A real drag moves it by the pointer's travel, past the other stop too,
  // and one gesture holds the whole drag.
  ColourPicker picker = open(gradient({{kRed, 0.25F}, {kBlue, 1.0F}}));
  ASSERT_EQ(words(press(picker, 302.0F, 116.0F)), (Words{"begingesture"}));
  const Commands moved = move(picker, 302.0F - 72.0F, 120.0F);
  ASSERT_EQ(words(moved), (Words{"paint value"}));
  EXPECT_EQ(stops_of(picker)[1].position, 0.75F);
  (void)move(picker, 302.0F - 288.0F, 116.0F);
  EXPECT_EQ(stops_of(picker)[0].position, 0.0F);
  EXPECT_EQ(stops_of(picker)[0].color, kBlue);
  EXPECT_EQ(picker.selected_stop(), 0U);
  (void)move(picker, -500.0F, 116.0F);
  EXPECT_EQ(stops_of(picker)[0].position, 0.0F);
  EXPECT_EQ(words(release(picker, -500.0F, 116.0F)), (Words{"commitgesture"}));
}

TEST(ColourPickerPointer, OpacityFieldScrubsAfterThreePoints) {
  ColourPicker picker = open(solid(Rgba{1.0F, 0.0F, 0.0F, 0.25F}));
  // The opacity field of a solid picker: (248, 340, 56, 28).
  EXPECT_EQ(words(press(picker, 260.0F, 350.0F)), Words{});
  EXPECT_EQ(picker.surface().focused, role::opacity);
  EXPECT_EQ(picker.session().text(), "25%");
  EXPECT_EQ(words(move(picker, 262.0F, 350.0F)), Words{});
  const Commands scrubbed = move(picker, 310.0F, 350.0F);
  ASSERT_EQ(words(scrubbed), (Words{"begingesture", "paint color"}));
  EXPECT_EQ(property<Property::PaintColor>(scrubbed, 1)->alpha, 0.75F);
  EXPECT_EQ(picker.session().text(), "75%");
  EXPECT_EQ(words(release(picker, 310.0F, 350.0F)), (Words{"commitgesture"}));
  EXPECT_EQ(picker.drag().kind, 0U);

  // Pressing and releasing without moving leaves it focused for typing.
  ColourPicker still = open(solid(kRed));
  EXPECT_EQ(words(press(still, 260.0F, 350.0F)), Words{});
  EXPECT_EQ(words(release(still, 260.0F, 350.0F)), Words{});
  EXPECT_EQ(still.surface().focused, role::opacity);
}

TEST(ColourPickerPointer, EscapeAbortsTheDragAndCloses) {
  ColourPicker picker = open(solid(kRed));
  (void)press(picker, 100.0F, 100.0F);
  EXPECT_EQ(picker.key(1, false), (Commands{{florn::protocol::Command::AbortGesture{}}}));
  EXPECT_TRUE(picker.closed());
  EXPECT_EQ(picker.surface().focused, std::nullopt);
  EXPECT_EQ(words(move(picker, 120.0F, 100.0F)), Words{});
  EXPECT_TRUE(picker.overlay({}).empty());

  // Cancel with a menu open only closes the menu.
  ColourPicker menu = open(solid(kRed));
  (void)press(menu, 20.0F, 345.0F);
  ASSERT_EQ(menu.open_menu(), role::format);
  EXPECT_EQ(menu.edit_key(florn::ui::KeyEvent::named(florn::ui::KeyName::Escape)), Commands{});
  EXPECT_EQ(menu.open_menu(), std::nullopt);
  EXPECT_FALSE(menu.closed());
}

TEST(ColourPickerPointer, MenusPickRowsOrCloseOnAPressElsewhere) {
  ColourPicker picker = open(solid(kRed));
  (void)press(picker, 20.0F, 345.0F);
  const RegionRect menu = picker.menu_rect(role::format);
  EXPECT_EQ(menu, (RegionRect{16, 340 - 92, 160, 92}));
  EXPECT_EQ(words(press(picker, menu.x + 20.0F, menu.y + 4.0F + 28.0F + 5.0F)), Words{});
  EXPECT_EQ(picker.format(), ColourFormat::Rgb);
  EXPECT_EQ(picker.open_menu(), std::nullopt);
  EXPECT_EQ(picker.field_text(role::hex), "255 0 0");

  // A press outside the open menu closes it and is then handled: here it
  // starts a saturation-value drag.
  (void)press(picker, 20.0F, 345.0F);
  EXPECT_EQ(words(press(picker, 200.0F, 150.0F)), (Words{"begingesture", "paint color"}));
  EXPECT_EQ(picker.open_menu(), std::nullopt);

  // The fit menu sets the fit.
  ColourPicker image = open(Paint{Paint::Image{}});
  (void)press(image, 30.0F, 330.0F);
  ASSERT_EQ(image.open_menu(), role::fit);
  const RegionRect fit_menu = image.menu_rect(role::fit);
  EXPECT_EQ(words(press(image, fit_menu.x + 20.0F, fit_menu.y + 4.0F + 56.0F + 5.0F)), (Words{"paint value"}));
  EXPECT_EQ(std::get<Paint::Image>(image.paint().kind).fit, florn::domain::ImageFit::Stretch);
}

TEST(ColourPickerPointer, KindControlCloseAndRequests) {
  ColourPicker picker = open(solid(kRed));
  EXPECT_EQ(words(press(picker, 18.0F + 71.5F * 2.0F + 3.0F, 60.0F)), (Words{"paint value"}));
  EXPECT_EQ(picker.kind(), PickerKind::Radial);
  (void)press(picker, 260.0F, 15.0F);
  EXPECT_TRUE(picker.pipette_requested());
  (void)picker.sampled(std::nullopt);
  EXPECT_FALSE(picker.pipette_requested());

  (void)press(picker, 16.0F + 100.0F, 168.0F + 10.0F);  // a saturation-value drag
  EXPECT_EQ(words(press(picker, 290.0F, 15.0F)), (Words{"commitgesture"}));
  EXPECT_TRUE(picker.closed());

  // A press outside the panel closes it too.
  ColourPicker outside = open(solid(kRed));
  EXPECT_EQ(words(outside.pointer(1, 5.0F, 5.0F)), Words{});
  EXPECT_TRUE(outside.closed());
}

TEST(ColourPickerPointer, SwatchBindsItsStyle) {
  std::vector<StyleChoice> styles;
  for (int i = 0; i < 12; ++i) {
    styles.push_back({fmt::format("Style {}", i), florn::domain::StyleId::fresh(), kBlue});
  }
  ColourPicker picker = open(solid(kRed), styles);
  // The styles region: (16, 420, 288, 56); swatch 10 is row 1, column 1.
  const Commands answer = press(picker, 16.0F + 32.0F + 5.0F, 420.0F + 32.0F + 5.0F);
  ASSERT_EQ(words(answer), (Words{"paint style"}));
  EXPECT_EQ(property<Property::PaintStyle>(answer, 0)->style, styles[10].id);
  EXPECT_EQ(picker.bound_style(), styles[10].id);
  EXPECT_EQ(picker.hue(), 240.0F);
  const auto hovered = picker.hovered_style();
  ASSERT_TRUE(hovered.has_value());
  EXPECT_EQ(hovered->first, "Style 10");
  EXPECT_EQ(hovered->second, (RegionRect{kOriginX + 48.0F, kOriginY + 452.0F, 24.0F, 24.0F}));
  // The gap between swatches is no swatch.
  (void)move(picker, 16.0F + 26.0F, 420.0F + 5.0F);
  EXPECT_EQ(picker.hovered_style(), std::nullopt);
  // Any colour edit unbinds.
  (void)press(picker, 16.0F, 290.0F);
  EXPECT_EQ(picker.bound_style(), std::nullopt);
}

// Twenty styles fill three rows of nine; the region shows two. The wheel
// over the swatches brings the third row, the newest style in it, into
// the region, where a press binds it; a wheel elsewhere on the panel is
// not the swatches'.
TEST(ColourPickerPointer, TheWheelBringsSwatchesPastTheSecondRowIntoReach) {
  std::vector<StyleChoice> styles;
  for (int i = 0; i < 20; ++i) {
    styles.push_back({fmt::format("Style {}", i), florn::domain::StyleId::fresh(), kBlue});
  }
  ColourPicker picker = open(solid(kRed), styles);
  EXPECT_FALSE(picker.scroll(kOriginX + 100.0F, kOriginY + 200.0F, 0.0F, 24.0F)) << "the saturation field";
  EXPECT_EQ(picker.styles_offset(), 0.0F);
  // Below the region's two rows nothing is hit before the wheel.
  EXPECT_EQ(words(press(picker, 16.0F + 32.0F + 5.0F, 420.0F + 64.0F + 5.0F)), Words{});
  ColourPicker scrolled = open(solid(kRed), styles);
  // (16, 420, 288, 56): 3 rows × 32 − 56 = 40 points to scroll, not more.
  ASSERT_TRUE(scrolled.scroll(kOriginX + 16.0F + 32.0F + 5.0F, kOriginY + 420.0F + 29.0F, 0.0F, 72.0F));
  EXPECT_EQ(scrolled.styles_offset(), 40.0F);
  // The swatch now under the pointer is the newest style, named for its tooltip.
  const auto hovered = scrolled.hovered_style();
  ASSERT_TRUE(hovered.has_value());
  EXPECT_EQ(hovered->first, "Style 19");
  EXPECT_EQ(hovered->second, (RegionRect{kOriginX + 48.0F, kOriginY + 444.0F, 24.0F, 24.0F}));
  const Commands answer = press(scrolled, 16.0F + 32.0F + 5.0F, 420.0F + 29.0F);
  ASSERT_EQ(words(answer), (Words{"paint style"}));
  EXPECT_EQ(property<Property::PaintStyle>(answer, 0)->style, styles[19].id);
  // And back to the top.
  ASSERT_TRUE(scrolled.scroll(kOriginX + 20.0F, kOriginY + 425.0F, 0.0F, -100.0F));
  EXPECT_EQ(scrolled.styles_offset(), 0.0F);
}

TEST(ColourPickerKeys, FieldsEditCommitAndCycle) {
  auto clipboard = std::make_shared<MemoryClipboard>();
  ColourPicker picker = open(solid(kRed), {}, clipboard);
  (void)press(picker, 100.0F, 350.0F);  // the colour field
  ASSERT_EQ(picker.surface().focused, role::hex);
  // Tab commits and moves on to the opacity field with its text.
  (void)picker.edit_key(florn::ui::KeyEvent::typed("00FF00"));
  EXPECT_EQ(words(picker.key(0, false)), (Words{"paint color"}));
  EXPECT_EQ(picker.surface().focused, role::opacity);
  EXPECT_EQ(picker.session().text(), "100%");
  // Shift-Tab back; Enter commits.
  EXPECT_EQ(words(picker.key(0, true)), Words{});
  EXPECT_EQ(picker.surface().focused, role::hex);
  EXPECT_EQ(picker.session().text(), "00FF00");

  // Copy and paste go through the clipboard; a paste takes the first line.
  (void)picker.edit_key(florn::ui::KeyEvent::typed("c", florn::ui::Modifiers{false, true, false, false}));
  EXPECT_EQ(clipboard->read_text(), "00FF00");
  (void)clipboard->write_text("0000FF\nignored");
  (void)picker.edit_key(florn::ui::KeyEvent::named(florn::ui::KeyName::SelectAll));
  (void)picker.edit_key(florn::ui::KeyEvent::typed("v", florn::ui::Modifiers{false, true, false, false}));
  EXPECT_EQ(picker.session().text(), "0000FF");
  EXPECT_EQ(words(picker.edit_key(florn::ui::KeyEvent::named(florn::ui::KeyName::Enter))), (Words{"paint color"}));
  EXPECT_EQ(picker.hue(), 240.0F);

  // Left moves the caret; Home and End do nothing.
  EXPECT_EQ(picker.session().caret(), 6U);
  (void)picker.key(2, false);
  (void)picker.key(2, false);
  EXPECT_EQ(picker.session().caret(), 0U) << "a selection collapses to its start first";
  EXPECT_EQ(picker.key(4, false), Commands{});
  EXPECT_EQ(picker.key(5, false), Commands{});

  // A second press in the focused field places the caret by the point.
  const RegionRect field = picker.region_rect(role::hex);
  const float origin = picker.text_origin(role::hex, 6);
  (void)release(picker, 0.0F, 0.0F);
  (void)press(picker, field.x + origin + 7.2F * 2.0F + 1.0F, field.y + 5.0F);
  EXPECT_EQ(picker.session().caret(), 2U);
}

TEST(ColourPickerKeys, BackspaceWithoutAFieldRemovesTheSelectedStop) {
  ColourPicker picker = open(gradient({{kRed, 0.0F}, {kRed, 0.5F}, {kBlue, 1.0F}}));
  EXPECT_EQ(words(picker.key(6, false)), (Words{"paint value"}));
  EXPECT_EQ(stops_of(picker).size(), 2U);
  EXPECT_EQ(words(picker.key(7, false)), Words{});
}

}  // namespace FLORN_UNIT
