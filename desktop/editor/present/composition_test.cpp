/*
 * Checks where `Composition::prepare_scrolled` puts a playing screen by comparing cameras, bounds
 * and offsets, without drawing a frame. Tests build a `Screens` document, pass a playback render
 * of it to `prepare_scrolled`, then send known points through the device and content cameras to
 * see that both agree on the window pixel. The scroll test prepares again for each offset, since a
 * composition holds the one scroll it was made with.
 */
#include "editor/present/composition.hpp"

#include <cmath>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "domain/prototype/device_catalogue.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::window::present {
namespace FLORN_UNIT {

using prototype::PrototypeScreen;
using prototype::PrototypeScreenRender;
using prototype::testing::filled_frame;

constexpr float kTolerance = 1e-3F;

// A page with a phone screen and a 1500-point tall screen that scrolls.
struct Screens {
  // The node ids are taken while the scene is still local, because `add_scene` moves it into the
  // document and returns only the page's id.
  Screens() {
    domain::Scene scene = domain::layout::testing::empty_scene();
    phone = domain::layout::testing::add(scene, scene.root(), filled_frame("Phone", 0, 0, 390, 844, {1, 1, 1, 1}));
    domain::Node tall = filled_frame("Feed", 1000, 0, 390, 1500, {1, 1, 1, 1});
    // The feed alone gets a scroll axis; the phone frame keeps the default, and its test expects a
    // largest scroll of 0.
    tall.data.get_if<domain::Frame>()->scroll = domain::ScrollAxis::Vertical;
    feed = domain::layout::testing::add(scene, scene.root(), std::move(tall));
    page = document.add_scene(std::move(scene));
  }

  // Prepares `node` for a view of 390 × 844, the phone frame's own size. A failure is thrown,
  // which gtest reports as a failed test, so callers use the result unchecked.
  PrototypeScreenRender playing(const domain::NodeId& node) const {
    auto prepared = PrototypeScreenRender::prepare_with_overlays(
        document, PrototypeScreen{PrototypeScreen::Artboard{page, node}}, {}, {}, 390, 844);
    if (!prepared) throw std::runtime_error(prepared.error().message());
    return std::move(*prepared);
  }

  domain::Document document = domain::Document::untitled();
  domain::SceneId page;
  domain::NodeId phone;
  domain::NodeId feed;
};

domain::PrototypeDevice phone_device(bool status_bar = true) {
  domain::PrototypeDevice device;
  device.model = "iphone-16";
  device.show = domain::DeviceShow::DeviceFrame;
  device.status_bar = status_bar ? domain::StatusBar::Simulated : domain::StatusBar::Hidden;
  return device;
}

TEST(Composition, FitShrinksTheDeviceIntoTheWindowAndWithoutItZoomIsOne) {
  const Screens screens;
  const PrototypeScreenRender playing = screens.playing(screens.phone);
  const Composition fitted =
      Composition::prepare_scrolled(screens.document, playing, phone_device(), true, 2880, 1800, 2, 0);
  const base::Vec2 outer = fitted.frame.outer_size;
  // 2880 × 1800 pixels at scale 2 are 1440 × 900 points; margins of 32 and 132 points come off
  // before fitting. The upper bound of 1 keeps a small device from being enlarged.
  const float z = std::clamp(std::min((1440.0F - 32.0F) / outer.x, (900.0F - 132.0F) / outer.y), 0.02F, 1.0F);
  // `z` is in window points per device point, while the camera works in pixels, hence the factor
  // 2.
  EXPECT_NEAR(fitted.device.zoom, z * 2.0F, kTolerance);
  EXPECT_NEAR(fitted.device.origin.x, outer.x / 2.0F, kTolerance);
  // The origin is the device point shown at the window's centre, so moving it down by 6 / z lifts
  // the device: its centre lands 6 / z × 2z = 12 pixels, or 6 points, above the middle.
  EXPECT_NEAR(fitted.device.origin.y, outer.y / 2.0F + 6.0F / z, kTolerance);

  // A narrow and a wide window must give the same zoom, which is then the scale factor alone.
  for (const float width : {800.0F, 4000.0F}) {
    const Composition plain =
        Composition::prepare_scrolled(screens.document, playing, phone_device(), false, width, 1800, 2, 0);
    EXPECT_EQ(plain.device.zoom, 2.0F);
  }
}

TEST(Composition, ContentTopLeftLandsOnTheScreenBelowTheStatusBar) {
  const Screens screens;
  const PrototypeScreenRender playing = screens.playing(screens.phone);
  const Composition c = Composition::prepare_scrolled(screens.document, playing, phone_device(), false, 1200, 1000, 1, 0);
  const base::Vec2 top_left = c.content.to_window({0, 0});
  const base::Vec2 screen_left = c.device.to_window({c.screen.min_x, c.screen.min_y + c.top_inset});
  EXPECT_NEAR(top_left.x, screen_left.x, kTolerance);
  // Only a lower limit is checked vertically: the content may start further down than the inset,
  // but not under the status bar.
  EXPECT_GE(top_left.y, screen_left.y - kTolerance);
  // The content fills the screen's width.
  const base::Vec2 top_right = c.content.to_window({390, 0});
  EXPECT_NEAR(top_right.x, c.device.to_window({c.screen.max_x, 0}).x, kTolerance);
  EXPECT_EQ(c.max_scroll, 0.0F);
  EXPECT_EQ(c.key, (ShowingKey{screens.page, screens.phone}));
}

TEST(Composition, WithoutAScreenOrRootTheFallbackScreenIsUsed) {
  const Screens screens;
  PrototypeScreenRender playing;
  // A fresh id matches no scene in the document, and the device names no model, so neither can
  // supply a size.
  playing.screen = PrototypeScreen{PrototypeScreen::Scene{domain::SceneId::fresh()}};
  const Composition c =
      Composition::prepare_scrolled(screens.document, playing, domain::PrototypeDevice{}, false, 1200, 1000, 1, 0);
  EXPECT_EQ(c.screen, (domain::Bounds{0, 0, 390, 844}));
}

TEST(Composition, ScrollIsHeldBetweenZeroAndTheLargestOffset) {
  const Screens screens;
  const PrototypeScreenRender playing = screens.playing(screens.feed);
  const auto prepare = [&](float scroll) {
    return Composition::prepare_scrolled(screens.document, playing, phone_device(), false, 1200, 1000, 1, scroll);
  };
  const Composition resting = prepare(0);
  // `k` is device points per document unit. The largest offset is inset plus scaled content less
  // screen height: with k = 1, an inset of 50 and a screen 844 tall, 50 + 1500 − 844 = 706.
  const float k = (resting.screen.max_x - resting.screen.min_x) / 390.0F;
  const float expected = resting.top_inset + 1500.0F * k - (resting.screen.max_y - resting.screen.min_y);
  ASSERT_GT(expected, 0.0F);
  EXPECT_NEAR(resting.max_scroll, expected, kTolerance);
  // Scroll is given in device points but the content origin is in document units, so the expected
  // shift is divided by `k`.
  EXPECT_NEAR(prepare(1e6F).content.origin.y - resting.content.origin.y, expected / k, kTolerance);
  EXPECT_EQ(prepare(-50).content.origin.y, resting.content.origin.y);
  EXPECT_NEAR(prepare(100).content.origin.y - resting.content.origin.y, 100.0F / k, kTolerance);
}

TEST(Composition, PlaybackPointOnlyOverTheScreenItWasPreparedFor) {
  const Screens screens;
  const PrototypeScreenRender playing = screens.playing(screens.phone);
  const Composition c = Composition::prepare_scrolled(screens.document, playing, phone_device(), false, 1200, 1000, 1, 0);
  const float mid_x = (c.screen.min_x + c.screen.max_x) / 2.0F;

  // The middle of the screen maps to the content point under it.
  const base::Vec2 middle = c.device.to_window({mid_x, (c.screen.min_y + c.screen.max_y) / 2.0F});
  const std::optional<base::Vec2> mapped = c.playback_point(playing, middle);
  ASSERT_TRUE(mapped);
  const base::Vec2 expected = playing.pixel_of(c.content.from_window(middle));
  EXPECT_NEAR(mapped->x, expected.x, kTolerance);
  EXPECT_NEAR(mapped->y, expected.y, kTolerance);

  // On the status bar, in a rounded corner, and off the device: nothing.
  ASSERT_GT(c.top_inset, 0.0F);
  // Ten points below the top edge is on the screen yet still on the status bar, so the two tests
  // must differ here.
  EXPECT_TRUE(c.over_screen(c.device.to_window({mid_x, c.screen.min_y + 10})));
  EXPECT_FALSE(c.playback_point(playing, c.device.to_window({mid_x, c.screen.min_y + 10})));
  // One point in from both edges is inside the bounds but outside the rounding: with a radius of
  // 50 it lies 49 × √2 ≈ 69 points from the arc's centre.
  const base::Vec2 corner = c.device.to_window({c.screen.min_x + 1, c.screen.max_y - 1});
  EXPECT_FALSE(c.over_screen(corner));
  EXPECT_FALSE(c.playback_point(playing, corner));
  EXPECT_FALSE(c.playback_point(playing, {1, 1}));

  // Another screen showing: nothing until prepared again.
  const PrototypeScreenRender other = screens.playing(screens.feed);
  // Both screens are on the same page, so only the node in the key tells them apart.
  EXPECT_FALSE(c.playback_point(other, middle));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::present
