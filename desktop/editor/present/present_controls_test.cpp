/*
 * Drives `press` with window points and checks both the answer and the changed `PresentControls`,
 * then checks the wheel arithmetic and the bar's texts. No window is needed: the over-screen
 * result is passed in by hand, and presses are placed by their distance from the right edge, where
 * the buttons and the menu are anchored.
 */
#include "editor/present/present_controls.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/prototype/device_catalogue.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::window::present {
namespace FLORN_UNIT {

constexpr float kWidth = 1200.0F;

// Starts with a simulated status bar, which a pick must hide, and in landscape, which a pick must
// keep.
PresentControls landscape_phone() {
  PresentControls controls;
  controls.device.model = "iphone-16";
  controls.device.finish = "black";
  controls.device.show = domain::DeviceShow::DeviceFrame;
  controls.device.status_bar = domain::StatusBar::Simulated;
  controls.device.orientation = domain::DeviceOrientation::Landscape;
  return controls;
}

// A press on row `row` of the open device menu.
PresentControls pick_row(float row) {
  PresentControls controls = landscape_phone();
  controls.picker_open = true;
  // 52 is the bar's 48 points plus the list inset of 4, and 10 lands inside the row: row 3 gives y
  // = 146, and (146 − 52) / 28 ≈ 3.4 rounds down to 3.
  EXPECT_EQ(press(controls, {kWidth - 200, 52 + 28 * row + 10}, kWidth, std::nullopt, ui::Palette::light()),
            PressAnswer::Nothing);
  EXPECT_FALSE(controls.picker_open);
  EXPECT_TRUE(controls.drop_composition);
  return controls;
}

TEST(PresentControls, MenuRowsPickPresetsInOrderThenScreenOnly) {
  const auto models = domain::device_models();
  // The first preset, one between and the last one before the screen-only row.
  for (const int row : {0, 3, 19}) {
    SCOPED_TRACE(row);
    const PresentControls picked = pick_row(static_cast<float>(row));
    EXPECT_EQ(picked.device.model, std::string(models[static_cast<std::size_t>(row)].id));
    EXPECT_EQ(picked.device.finish, "black");
    EXPECT_EQ(picked.device.show, domain::DeviceShow::DeviceFrame);
    EXPECT_EQ(picked.device.status_bar, domain::StatusBar::Hidden);
    EXPECT_EQ(picked.device.orientation, domain::DeviceOrientation::Landscape);
  }
  // The 21st row and below: screen only, the preset kept.
  const PresentControls screen_only = pick_row(20);
  EXPECT_EQ(screen_only.device.show, domain::DeviceShow::ScreenOnly);
  // The model survives the screen-only choice, yet `chosen_preset` reports none, so the menu would
  // check no row.
  EXPECT_EQ(screen_only.device.model, std::optional<std::string>("iphone-16"));
  EXPECT_EQ(chosen_preset(screen_only.device), std::nullopt);
  EXPECT_EQ(chosen_preset(landscape_phone().device), std::optional<std::string_view>("iphone-16"));

  // Outside the menu the press only closes it.
  PresentControls outside = landscape_phone();
  outside.picker_open = true;
  // The menu spans 872 to 1192 at this width, so x = 10 misses it and the device must come out
  // unchanged.
  EXPECT_EQ(press(outside, {10, 300}, kWidth, true, ui::Palette::light()), PressAnswer::Nothing);
  EXPECT_FALSE(outside.picker_open);
  EXPECT_EQ(outside.device, landscape_phone().device);
}

TEST(PresentControls, BarButtons) {
  const ui::Palette palette = ui::Palette::dark();
  PresentControls controls = landscape_phone();
  // The same press twice turns the device to portrait and back, while the fit button below must
  // not toggle.
  EXPECT_EQ(press(controls, {kWidth - 130, 24}, kWidth, true, palette), PressAnswer::Nothing);
  EXPECT_EQ(controls.device.orientation, domain::DeviceOrientation::Portrait);
  EXPECT_EQ(press(controls, {kWidth - 130, 24}, kWidth, true, palette), PressAnswer::Nothing);
  EXPECT_EQ(controls.device.orientation, domain::DeviceOrientation::Landscape);

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(press(controls, {kWidth - 60, 24}, kWidth, true, palette), PressAnswer::Nothing);
    EXPECT_TRUE(controls.fit);  // pressing again keeps it on
  }
  // A nonzero offset first, so that the 0 after the restart shows a reset.
  controls.scroll = 120;
  EXPECT_EQ(press(controls, {kWidth - 100, 24}, kWidth, true, palette), PressAnswer::Restart);
  EXPECT_EQ(controls.scroll, 0.0F);
  EXPECT_EQ(press(controls, {kWidth - 24, 24}, kWidth, true, palette), PressAnswer::Close);
  // The chooser comes last because the open menu would take any press after it.
  EXPECT_EQ(press(controls, {kWidth - 200, 24}, kWidth, true, palette), PressAnswer::Nothing);
  EXPECT_TRUE(controls.picker_open);
}

TEST(PresentControls, EmptyBarDragsAndOffScreenFlashes) {
  PresentControls controls;
  const ui::Palette palette = ui::Palette::light();
  // The point counts as over the screen here, yet the bar wins because y = 20 is above its lower
  // edge at 48.
  EXPECT_EQ(press(controls, {300, 20}, kWidth, true, palette), PressAnswer::DragWindow);
  EXPECT_EQ(press(controls, {300, 400}, kWidth, false, palette), PressAnswer::Flash);
  EXPECT_EQ(press(controls, {300, 400}, kWidth, true, palette), PressAnswer::Nothing);
  // No composition is not the same as off the screen: no flash.
  EXPECT_EQ(press(controls, {300, 400}, kWidth, std::nullopt, palette), PressAnswer::Nothing);
}

TEST(PresentControls, WheelScrollStaysWithinTheLargestOffset) {
  // At 2 pixels per device point on a scale-2 window a point scrolls a point.
  EXPECT_EQ(wheel_scroll(10, -40, 2, 2, 100), 50.0F);
  EXPECT_EQ(wheel_scroll(10, 40, 2, 2, 100), 0.0F);
  EXPECT_EQ(wheel_scroll(90, -40, 2, 2, 100), 100.0F);
  // At 1 pixel per device point on a scale-2 window the step is 80 device points, but a largest
  // offset of 0 leaves no room to scroll.
  EXPECT_EQ(wheel_scroll(0, -40, 1, 2, 0), 0.0F);
}

TEST(PresentControls, BarTexts) {
  const prototype::testing::PlaybackDocument playback;
  const domain::Document& document = playback.document;
  EXPECT_EQ(progress_text(document, playback.artboard(playback.details)), "2 of 3 · Details");
  // Position 1 is also the answer for a frame that is not a direct child of the root; the name is
  // then still the frame's own.
  EXPECT_EQ(progress_text(document, playback.artboard(playback.home_card)), "1 of 3 · Card");
  EXPECT_EQ(flow_text(document, playback.artboard(playback.home)), "Page");
  // A fresh id finds no scene, so the texts fall back to an empty name and a count of 0.
  const prototype::PrototypeScreen gone{prototype::PrototypeScreen::Scene{domain::SceneId::fresh()}};
  EXPECT_EQ(flow_text(document, gone), "");
  EXPECT_EQ(progress_text(document, gone), "1 of 0 · ");

  domain::PrototypeDevice device;
  EXPECT_EQ(device_label(device), "Screen only");
  device.model = "iphone-16-pro";
  EXPECT_EQ(device_label(device), "iPhone 16 Pro");
  device.model = "no-such-phone";
  EXPECT_EQ(device_label(device), "Screen only");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::present
