// Scene texture rendering on lavapipe: size hysteresis, unchanged scenes,
// the batching of offscreen passes, and the nesting bound.

#include "renderer/canvas/scene_textures/scene_texture_render.hpp"

#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::DrawList;

TEST(SizeHysteresis, KeepsATextureAtMostTwiceAsLargeWithTheSameShape) {
  struct Case {
    PixelSize requested;
    std::optional<PixelSize> held;
    PixelSize used;
  };
  // 300 × 300 differs in shape: its cross products, 90000 and 120000, are far more than 700 apart.
  // 500 × 300 is wider than the held texture. 200 × 149 passes the shape test with a difference of
  // 400 and is exactly half as wide, but twice 149 is 298, just short of 300, so the held size is
  // dropped.
  for (const Case& c : {Case{{220, 165}, PixelSize{400, 300}, {400, 300}}, Case{{196, 147}, PixelSize{400, 300}, {196, 147}},
                        Case{{300, 300}, PixelSize{400, 300}, {300, 300}}, Case{{500, 300}, PixelSize{400, 300}, {500, 300}},
                        Case{{400, 300}, PixelSize{400, 300}, {400, 300}}, Case{{64, 64}, std::nullopt, {64, 64}},
                        Case{{200, 149}, PixelSize{400, 300}, {200, 149}}}) {
    SCOPED_TRACE(fmt::format("{}x{}", c.requested.width, c.requested.height));
    EXPECT_EQ(size_with_hysteresis(c.requested, c.held), c.used);
  }
}

class SceneTextureRenderTest : public testing::LayerFixture {
 protected:
  // A 2D scene of one 40 × 20 red frame.
  domain::SceneId add_scene(domain::Rgba fill = {1, 0, 0, 1}) {
    scene_draw::testing::SceneFixture scene;
    scene.add(scene_draw::testing::frame(40, 20, fill));
    return document_.add_scene(scene.scene);
  }

  // No digest is set, which is why the tests look these instances up under overrides 0. The size
  // equals the scene's frame, so at zoom 1 the texture is requested at 40 × 20.
  static scene_draw::InstanceDraw instance(const domain::SceneId& scene, float x, float y) {
    scene_draw::InstanceDraw item;
    item.scene = scene;
    item.transform.e = x;
    item.transform.f = y;
    item.size = {40, 20};
    return item;
  }

  // Centred on (32, 32) with a 64 × 64 viewport at zoom 1, so scene units and pixels coincide.
  const camera::Camera2d view_{{32, 32}, {64, 64}, 1.0F};
};

TEST_F(SceneTextureRenderTest, AnInstanceShowsItsSceneAndAnUnchangedSceneRecordsNoPass) {
  const domain::SceneId scene = add_scene();
  DrawList list;
  list.push_instance(instance(scene, 8, 8));
  const auto pixels = frame(list, view_);
  EXPECT_EQ(frame_counters().passes_total, 1U);
  // The instance covers x 8 to 48 and y 8 to 28: (20, 16) lies inside it and (52, 40) outside.
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 64, 20, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 64, 52, 40), {0, 0, 0, 0}));

  const TargetKey key = TargetKey::scene(scene, TargetPurpose::Instance, 0);
  PassSet passes = begin_frame();
  // The scene has not changed since the first frame, so its stamp matches and nothing is drawn.
  // The key must be listed as used all the same.
  render_list_textures(document_, list, view_, 0, passes);
  EXPECT_EQ(frame_counters().passes_total, 0U);
  EXPECT_NE(std::ranges::find(passes.used_keys(), key), passes.used_keys().end()) << "still used";
  end_frame(passes);
  EXPECT_NE(cache_->current(key), nullptr);
}

TEST_F(SceneTextureRenderTest, NineChangedTexturesSubmitOnceAfterTheEighth) {
  DrawList list;
  // Each call adds a scene of its own, so there are nine keys and nine textures to draw. A single
  // shared scene would need just one.
  for (int i = 0; i < 9; ++i) list.push_instance(instance(add_scene(), 0, static_cast<float>(i) * 24));
  PassSet passes = begin_frame();
  render_list_textures(document_, list, {{20, 100}, {64, 256}, 1.0F}, 0, passes);
  EXPECT_EQ(frame_counters().passes_total, 9U);
  // The eighth pass triggers the submit and restarts the count, which leaves the ninth as the one
  // pass still waiting.
  EXPECT_EQ(frame_counters().flushes, 1U);
  EXPECT_EQ(frame_counters().passes_since_flush, 1U);
  end_frame(passes);
}

TEST_F(SceneTextureRenderTest, InstancesAtLevelTwoDrawNothingAndAreNotMissing) {
  const domain::SceneId scene = add_scene();
  DrawList list;
  list.push_instance(instance(scene, 8, 8));
  const TargetKey key = TargetKey::scene(scene, TargetPurpose::Instance, 0);
  PassSet passes = begin_frame();
  EXPECT_EQ(render_list_textures(document_, list, view_, 2, passes), 0U);
  EXPECT_TRUE(cache_->is_discarded(key));
  EXPECT_EQ(frame_counters().passes_total, 0U);
  // Nested one level deeper than its list, a request reaches level 2 too.
  list.instance_depth[0] = 1;
  // The list's level 1 plus the nesting of 1 makes 2, so nothing is drawn. From level 0 the same
  // list reaches only 1, and the key is rendered although it was discarded earlier in this frame.
  render_list_textures(document_, list, view_, 1, passes);
  EXPECT_EQ(frame_counters().passes_total, 0U);
  render_list_textures(document_, list, view_, 0, passes);
  EXPECT_EQ(frame_counters().passes_total, 1U) << "level 1 is drawn";
  end_frame(passes);
}

TEST_F(SceneTextureRenderTest, AMissingSceneReleasesItsTexture) {
  const domain::SceneId gone = domain::SceneId::fresh();
  const TargetKey key = TargetKey::scene(gone, TargetPurpose::Instance, 0);
  PassSet passes = begin_frame();
  // Puts a target under the key of a scene the document does not contain, so there is something to
  // release.
  cache_->ensure_protecting(device(), key, 40, 20, TargetKind::StencilClip, {});
  DrawList list;
  list.push_instance(instance(gone, 8, 8));
  render_list_textures(document_, list, view_, 0, passes);
  EXPECT_EQ(cache_->current(key), nullptr);
  end_frame(passes);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
