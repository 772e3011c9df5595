// The UI bands overlay: bad window scales, skipped bands, the per-thread
// list cache, plain menus against menus with more than text, and the
// camera and clip of a band's recorded list.

#include "renderer/canvas/overlays/bands_overlay.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/roles.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::testing::SceneFixture;

// The camera looks at the origin, so the window's top left corner lies at (-400, -300) in canvas
// units. The expected positions below start from that.
const camera::Camera2d kCanvas{{0, 0}, {800, 600}, 1.0F};

// Has no node with the menu role, so its band takes the recorded-list path. Each call has to give
// a scene with a cache key of its own, which the cache-filling test counts on.
domain::Scene panel_scene() {
  SceneFixture scene;
  scene.add(scene_draw::testing::frame(100, 40, {0.2F, 0.2F, 0.2F, 1}));
  return scene.scene;
}

// The role id makes the scene a candidate for the text-only path. The shadow adds something other
// than quads and text to the draw list, which is enough for plain_menu to refuse it.
domain::Scene menu_scene(bool shadowed) {
  SceneFixture scene;
  domain::Node menu = scene_draw::testing::frame(100, 40, {1, 1, 1, 1});
  menu.id = ui::role_id("menu");
  if (shadowed) menu.effects.push_back(scene_draw::testing::drop_shadow({0, 2}, 4, 0));
  const domain::NodeId id = scene.add(std::move(menu));
  scene.add(scene_draw::testing::at(scene_draw::testing::text("Copy", 12), 8, 4), id);
  return scene.scene;
}

TEST(RenderBands, ABadWindowScaleOrAnEmptyBandGivesNothing) {
  const domain::Scene scene = panel_scene();
  const BandView band{&scene, {0, 0, 100, 40}};
  for (const float scale : {0.0F, -1.0F, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    SCOPED_TRACE(scale);
    EXPECT_TRUE(render_bands({&band, 1}, kCanvas, scale).empty());
  }
  // One band has no width and the other a NaN edge. The scale is good here, so it is the check on
  // each band that skips them.
  const BandView flat{&scene, {0, 0, 0, 40}};
  const BandView nan{&scene, {0, std::nanf(""), 100, 40}};
  EXPECT_TRUE(render_bands(std::array{flat, nan}, kCanvas, 2.0F).empty());
}

TEST(RenderBands, ABandIsCollectedOnceUntilItsChromeSceneChanges) {
  domain::Scene scene = panel_scene();
  const BandView band{&scene, {0, 0, 100, 40}};
  // The cache belongs to the thread and outlives a test, so counts are compared with a starting
  // figure and not with zero.
  const std::uint64_t before = band_list_cache_figures().collected;
  const selection::Overlay first = render_bands({&band, 1}, kCanvas, 2.0F);
  const selection::Overlay second = render_bands({&band, 1}, kCanvas, 2.0F);
  EXPECT_EQ(band_list_cache_figures().collected, before + 1);
  ASSERT_EQ(first.recorded.size(), 1U);
  // Both overlays share one list object, which shows that the second call did not build an equal
  // copy.
  EXPECT_TRUE(same_object(first.recorded[0].list, second.recorded[0].list));
  // An edit in place renews the node container's stamp.
  ASSERT_TRUE(scene.push_root(scene_draw::testing::frame(10, 10)).has_value());
  (void)render_bands({&band, 1}, kCanvas, 2.0F);
  EXPECT_EQ(band_list_cache_figures().collected, before + 2);
}

TEST(RenderBands, SurfacesThatShareASceneIdAreEachCollectedOnceAndDrawnFromTheirOwnList) {
  // Every floating surface's chrome scene has the same id; two of them are
  // drawn in every frame (the comment pins over the canvas and the prompt
  // strip at its foot).
  domain::Scene one = ui::new_chrome_scene("Window", ui::kWindowSeed);
  domain::Scene two = ui::new_chrome_scene("Window", ui::kWindowSeed);
  // With equal ids, the node container stamps are all that can keep the two lists apart in the
  // cache.
  ASSERT_EQ(one.id(), two.id());
  ASSERT_TRUE(one.push_root(scene_draw::testing::frame(10, 10, {1, 0, 0, 1})).has_value());
  // Three quads against one, so a list handed to the wrong band shows up in the quad counts.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(two.push_root(scene_draw::testing::frame(20, 20, {0, 0, 1, 1})).has_value());
  const std::array bands{BandView{&one, {0, 0, 100, 40}}, BandView{&two, {0, 50, 100, 90}}};
  const std::uint64_t before = band_list_cache_figures().collected;
  const selection::Overlay first = render_bands(bands, kCanvas, 1.0F);
  const selection::Overlay second = render_bands(bands, kCanvas, 1.0F);
  // Two bands over two calls make four lookups, of which the first two collect.
  EXPECT_EQ(band_list_cache_figures().collected, before + 2) << "each collected once, then kept";
  ASSERT_EQ(first.recorded.size(), 2U);
  ASSERT_EQ(second.recorded.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(same_object(first.recorded[i].list, second.recorded[i].list)) << i;
  EXPECT_EQ(first.recorded[0].list->quads.size(), 1U);
  EXPECT_EQ(first.recorded[1].list->quads.size(), 3U);
  // An edit of one renews its list alone.
  ASSERT_TRUE(one.push_root(scene_draw::testing::frame(10, 10)).has_value());
  const selection::Overlay third = render_bands(bands, kCanvas, 1.0F);
  EXPECT_EQ(band_list_cache_figures().collected, before + 3);
  // The edited scene now has two roots and so two quads, while the other band still uses the
  // object from the first call.
  EXPECT_EQ(third.recorded[0].list->quads.size(), 2U);
  EXPECT_TRUE(same_object(third.recorded[1].list, first.recorded[1].list));
}

TEST(RenderBands, TheSixtyFifthSceneEmptiesTheCache) {
  // Whatever earlier bands left, 129 new scenes fill the cache at least once.
  std::vector<domain::Scene> scenes;
  // From an empty cache the 65th scene finds 64 entries, clears them and leaves 1; the 129th finds
  // 64 again. Entries left by earlier tests only bring the first clearing forward.
  for (int i = 0; i < 129; ++i) scenes.push_back(panel_scene());
  bool emptied = false;
  for (const domain::Scene& scene : scenes) {
    const std::size_t before = band_list_cache_figures().entries;
    const BandView band{&scene, {0, 0, 100, 40}};
    (void)render_bands({&band, 1}, kCanvas, 1.0F);
    EXPECT_LE(band_list_cache_figures().entries, 64U);
    // A call that began below the limit just adds its list; one that found 64 entries clears them
    // before inserting.
    if (before < 64) continue;
    EXPECT_EQ(band_list_cache_figures().entries, 1U) << "only the new scene";
    emptied = true;
  }
  // Fails if the loop never met a full cache, when the check for a single entry would not have
  // run.
  EXPECT_TRUE(emptied);
}

TEST(RenderBands, PlainMenusGiveTheirTextAndOtherMenusTheirList) {
  const domain::Scene plain = menu_scene(false);
  const domain::Scene shadowed = menu_scene(true);
  const BandView plain_band{&plain, {10, 20, 110, 60}};
  const selection::Overlay text_only = render_bands({&plain_band, 1}, kCanvas, 2.0F);
  EXPECT_TRUE(text_only.recorded.empty());
  ASSERT_EQ(text_only.texts.size(), 1U);
  // Band corner (10, 20) at scale 2 on an 800 × 600 canvas at zoom 1.
  const base::Vec2 corner{10 * 2.0F - 400.0F, 20 * 2.0F - 300.0F};
  // The corner is (-380, -260). The text sits at (8, 4) in the menu and doubles to (16, 8), so it
  // lands at (-364, -252).
  EXPECT_FLOAT_EQ(text_only.texts[0].position.x, corner.x + 8 * 2.0F);
  EXPECT_FLOAT_EQ(text_only.texts[0].position.y, corner.y + 4 * 2.0F);
  const BandView shadowed_band{&shadowed, {10, 20, 110, 60}};
  const selection::Overlay listed = render_bands({&shadowed_band, 1}, kCanvas, 2.0F);
  EXPECT_TRUE(listed.texts.empty());
  EXPECT_EQ(listed.recorded.size(), 1U);
}

TEST(RenderBands, TheCameraZoomIsClampedWhileTheClipKeepsTheRawScale) {
  const domain::Scene scene = panel_scene();
  const BandView band{&scene, {1, 2, 3, 4}};
  struct Case {
    float scale, zoom;
  };
  // The first scale is above the zoom range and the second below it, so they become 256 and 0.02;
  // the third lies inside and passes unchanged.
  for (const Case c : {Case{300.0F, 256.0F}, Case{0.01F, 0.02F}, Case{2.0F, 2.0F}}) {
    SCOPED_TRACE(c.scale);
    const selection::Overlay overlay = render_bands({&band, 1}, kCanvas, c.scale);
    ASSERT_EQ(overlay.recorded.size(), 1U);
    const selection::RecordedOverlay& recorded = overlay.recorded[0];
    EXPECT_EQ(recorded.camera.zoom, c.zoom);
    // At scale 300 the clip is (300, 600, 900, 1200), although the zoom stopped at 256.
    EXPECT_EQ(recorded.clip, (scene_draw::Rect{1 * c.scale, 2 * c.scale, 3 * c.scale, 4 * c.scale}));
    // The centre also uses the raw scale and is moved back by the band's left edge: at scale 2 it
    // is 800 / 4 - 1 = 199.
    EXPECT_FLOAT_EQ(recorded.camera.center.x, 800.0F / (2 * c.scale) - 1);
    EXPECT_EQ(recorded.camera.viewport, (base::Vec2{800, 600}));
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
