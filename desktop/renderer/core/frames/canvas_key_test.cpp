// Canvas keys: which differences count, and the camera kept apart.

#include "renderer/core/frames/canvas_key.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace florn::renderer {
namespace FLORN_UNIT {

camera::Camera2d cam(float x, float y, float w, float h, float zoom) { return {{x, y}, {w, h}, zoom}; }

// A document with one 2D scene, named \"Page\". It is given no themes, so a name passed as
// active_theme has nothing to resolve to.
domain::Document document_with_scene(std::optional<std::string> active_theme = std::nullopt) {
  domain::Scene scene = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  return domain::Document(domain::DocumentId::fresh(), domain::Document::current_schema_version, "Doc", {scene}, {},
                          true, false, {}, std::move(active_theme), {});
}

TEST(CanvasKey, KeysThatDifferOnlyInTheCameraMatchButAreNotEqual) {
  const domain::Document document = document_with_scene();
  const domain::SceneId drawn = document.scenes()[0].id();
  const CanvasKey a = CanvasKey::build(document, drawn, cam(0, 0, 800, 600, 1), 3, {});
  // Moves the center and doubles the zoom, while the document, drawn scene and upload stamp stay
  // the same.
  const CanvasKey b = CanvasKey::build(document, drawn, cam(10, 0, 800, 600, 2), 3, {});
  EXPECT_TRUE(CanvasKey::matches(a, b));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == CanvasKey::build(document, drawn, cam(0, 0, 800, 600, 1), 3, {}));
  // -0 and 0 are the same number; NaN is no number at all.
  EXPECT_TRUE(a == CanvasKey::build(document, drawn, cam(-0.0f, 0, 800, 600, 1), 3, {}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const CanvasKey odd = CanvasKey::build(document, drawn, cam(nan, 0, 800, 600, 1), 3, {});
  EXPECT_FALSE(odd == odd);
  // matches never reads the view camera, so the NaN in it cannot break this match.
  EXPECT_TRUE(CanvasKey::matches(odd, odd));
}

TEST(CanvasKey, EachInputOutsideTheCameraBreaksTheMatch) {
  domain::Document document = document_with_scene();
  const domain::SceneId drawn = document.scenes()[0].id();
  // The base for the comparisons below, each of which changes one input: the upload stamp is 1,
  // and the mesh figures are 2 read, 3 held, source set.
  const CanvasKey base = CanvasKey::build(document, drawn, {}, 1, {2, 3, true});
  EXPECT_FALSE(CanvasKey::matches(base, CanvasKey::build(document, drawn, {}, 2, {2, 3, true})));
  EXPECT_FALSE(CanvasKey::matches(base, CanvasKey::build(document, drawn, {}, 1, {2, 4, true})));
  EXPECT_FALSE(CanvasKey::matches(base, CanvasKey::build(document, drawn, {}, 1, {2, 3, false})));
  // A fresh id names no scene of the document. build stores it without looking it up, so only
  // drawn_scene differs.
  EXPECT_FALSE(CanvasKey::matches(base, CanvasKey::build(document, domain::SceneId::fresh(), {}, 1, {2, 3, true})));
  (void)document.set_pixel_grid(false);
  EXPECT_FALSE(CanvasKey::matches(base, CanvasKey::build(document, drawn, {}, 1, {2, 3, true})));
  (void)document.set_pixel_grid(true);
  // Matching again shows two things: the document started with the grid on, and switching it off
  // and on leaves the scene stamps alone.
  EXPECT_TRUE(CanvasKey::matches(base, CanvasKey::build(document, drawn, {}, 1, {2, 3, true})));
  // An edit renews the scene's revision.
  domain::Node node;
  node.id = domain::NodeId::fresh();
  ASSERT_TRUE(document.scene_mut(drawn)->push_root(node).has_value());
  // The scene count and ids are unchanged, so the renewed stamp alone has to break the match.
  EXPECT_FALSE(CanvasKey::matches(base, CanvasKey::build(document, drawn, {}, 1, {2, 3, true})));
}

TEST(CanvasKey, A2dCameraComparesOnlyItsThreeNumbers) {
  CanvasKey a;
  // Kind 0 with all nine slots filled, which build would not produce, so that the unused slots can
  // be told apart.
  a.scenes.push_back({domain::SceneId::fresh(), 5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  CanvasKey b = a;
  // Slot 5 lies past the three a 2D camera uses, so the difference must be ignored; slot 2,
  // changed next, is the last one that counts.
  b.scenes[0].camera[5] = 60;
  EXPECT_TRUE(CanvasKey::matches(a, b));
  b.scenes[0].camera[2] = 30;
  EXPECT_FALSE(CanvasKey::matches(a, b));
  // A 3D camera compares all nine.
  a.scenes[0].camera_kind = 1;
  // Copies afresh so that b drops its changed slots and takes the new kind; otherwise slot 2 would
  // already break the match.
  b = a;
  // The last slot, which catches a comparison that stops short of nine.
  b.scenes[0].camera[8] = 90;
  EXPECT_FALSE(CanvasKey::matches(a, b));
}

// The name is recorded apart from the theme, so two documents naming different missing themes
// still get different keys.
TEST(CanvasKey, AnActiveThemeNameWithoutItsThemeIsKept) {
  const domain::Document document = document_with_scene("Missing");
  const CanvasKey key = CanvasKey::build(document, document.scenes()[0].id(), {}, 0, {});
  EXPECT_FALSE(key.active_theme.has_value());
  EXPECT_EQ(key.active_theme_name, std::optional<std::string>("Missing"));
  EXPECT_EQ(key.scenes.size(), 1u);
  EXPECT_EQ(key.scenes[0].revision, document.scenes()[0].stamp());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
