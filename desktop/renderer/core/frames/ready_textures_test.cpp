// Counting the scene-instance, layer and shadow textures of a list that are
// ready, on lavapipe: against the states of a scene texture cache, across
// frames of a layer that waits for a texture, and in a playback frame's
// statistics.

#include "renderer/core/frames/ready_textures.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/tiles/tiles_testing.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"
#include "renderer/testing/instance_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::DrawList;
using testing::quad_list;
using testing::square;

scene_draw::InstanceDraw instance_of(const domain::SceneId& scene, float x, float y) {
  scene_draw::InstanceDraw item;
  item.scene = scene;
  item.transform.e = x;
  item.transform.f = y;
  item.size = {16, 16};
  return item;
}

scene_draw::ShadowDraw shadow_of(std::uint8_t id, scene_draw::Rect rect, std::size_t effects) {
  scene_draw::ShadowDraw record;
  record.id = {id};
  record.rect = rect;
  record.content = quad_list(square(rect.min_x, rect.min_y, rect.max_x - rect.min_x, rect.max_y - rect.min_y,
                                    {1, 1, 1, 1}));
  scene_draw::EffectRecord shadow;
  shadow.offset_x = 2;
  shadow.offset_y = 2;
  shadow.color = {0, 0, 0, 0.5F};
  record.shadows.assign(effects, shadow);
  return record;
}

scene_draw::LayerDraw layer_of(std::uint8_t id, scene_draw::Rect rect, DrawList content) {
  scene_draw::LayerDraw layer;
  layer.id = {id};
  layer.rect = rect;
  layer.content = base::Shared<DrawList>(std::move(content));
  layer.opacity = 0.5F;
  return layer;
}

std::string text_of(const ReadyTextures& r) {
  return std::to_string(r.instances) + " " + std::to_string(r.layers) + " " + std::to_string(r.shadows);
}

class ReadyTexturesTest : public testing::InstanceFixture {
 protected:
  void make(const TargetKey& key, std::uint32_t size = 8) {
    cache_->ensure_protecting(device(), key, size, size, TargetKind::Plain, {});
  }
  void render(const TargetKey& key) {
    make(key);
    cache_->mark_rendered(key, {1, 0, 0, 0});
  }
  std::string counted() const { return text_of(count_ready_textures(list, *cache_)); }

  const domain::SceneId outer = domain::SceneId::fresh();
  const domain::SceneId inner = domain::SceneId::fresh();
  DrawList list;
};

// Instances, every position of a shadow record (past 255 they all use slot
// 0), and a ready layer with what its own content has ready; targets that
// exist but were never rendered do not count, a target kept while its
// resized replacement waits does.
TEST_F(ReadyTexturesTest, CountsWhatTheCacheCanShow) {
  list.push_instance(instance_of(outer, 0, 0));
  list.push_shadow(shadow_of(7, {0, 0, 10, 10}, 258));
  DrawList nested;
  nested.push_shadow(shadow_of(8, {0, 0, 4, 4}, 1));
  DrawList content;
  content.push_instance(instance_of(inner, 0, 0));
  content.push_layer(layer_of(2, {0, 0, 8, 8}, std::move(nested)));
  list.push_layer(layer_of(1, {0, 0, 16, 16}, std::move(content)));
  const auto scene_key = [](const domain::SceneId& id) { return TargetKey::scene(id, TargetPurpose::Instance, 0); };

  EXPECT_EQ(counted(), "0 0 0");
  make(scene_key(outer));
  make(TargetKey::layer({1}));
  EXPECT_EQ(counted(), "0 0 0") << "made, not rendered";
  render(scene_key(outer));
  EXPECT_EQ(counted(), "1 0 0");
  render(TargetKey{TargetKey::ShadowMask{{7}, 0}});
  EXPECT_EQ(counted(), "1 0 3") << "position 0 and the two past 255";
  render(TargetKey{TargetKey::ShadowMask{{7}, 1}});
  EXPECT_EQ(counted(), "1 0 4");

  render(scene_key(inner));
  render(TargetKey::layer({2}));
  render(TargetKey{TargetKey::ShadowMask{{8}, 0}});
  EXPECT_EQ(counted(), "1 0 4") << "inside a layer that is not ready";
  render(TargetKey::layer({1}));
  EXPECT_EQ(counted(), "2 2 5");

  make(TargetKey::layer({1}), 16);
  EXPECT_EQ(counted(), "2 2 5") << "the rendered target waits beside its replacement";
  cache_->release(TargetKey::layer({1}));
  EXPECT_EQ(counted(), "1 0 4");
}

domain::Scene three_d_scene() {
  scene_draw::testing::SceneFixture flat;
  return domain::Scene(domain::SceneId::fresh(), "Space", domain::SceneKind::ThreeD, flat.scene.camera(),
                       flat.scene.prototype_device(), flat.scene.root(), flat.scene.nodes());
}

class ReadyTexturesOfFrames : public testing::LayerFixture {};

// A layer whose content shows a 3D scene while no 3D renderer is there is
// not rendered: neither it nor what it holds counts, only the shadow beside
// it. The next frame, with the renderer, renders the layer and counts it
// with its instance and inner shadow.
TEST_F(ReadyTexturesOfFrames, ALayerCountsFromTheFrameThatRendersIt) {
  const domain::SceneId space = document_.add_scene(three_d_scene());
  DrawList content;
  content.push_quad(square(24, 24, 8, 8, {1, 0, 0, 1}));
  content.push_shadow(shadow_of(10, {26, 40, 34, 48}, 1));
  content.push_instance(instance_of(space, 36, 36));
  DrawList list;
  list.push_shadow(shadow_of(9, {4, 4, 20, 20}, 1));
  list.push_layer(layer_of(3, {24, 24, 56, 56}, std::move(content)));
  const camera::Camera2d view{{32, 32}, {64, 64}, 1.0F};

  const SceneTexture3d render_3d = [this](const domain::Document&, const domain::Scene&, const TargetKey& key,
                                          PixelSize size, std::uint32_t, PassSet& passes) -> std::uint64_t {
    cache_->ensure_protecting(device(), key, size.width, size.height, TargetKind::Depth, {});
    cache_->mark_rendered(key, {1, 0, 0, 0});
    passes.used_keys().push_back(key);
    return 12;
  };
  const auto frame_counts = [&](const SceneTexture3d* scene_3d) {
    cache_->tick();
    frame_counters() = {};
    PassRenderers with = renderers();
    with.scene_3d = scene_3d;
    PassSet passes(device(), queue(), staging_, with);
    prepare_offscreen_list(document_, list, view, passes);
    const std::string counts = text_of(count_ready_textures(list, *cache_));
    end_frame(passes);
    return counts;
  };

  EXPECT_EQ(frame_counts(nullptr), "0 0 1") << "the layer waits for its 3D texture";
  EXPECT_EQ(frame_counts(&render_3d), "1 1 2");
  EXPECT_EQ(frame_counts(&render_3d), "1 1 2") << "kept";
}

class ReadyTexturesInFrames : public tiles_testing::HeadlessGpuTest {};

// The playback frame reports what its list could show, not how many
// records it has: a layer wholly off screen gets no texture and is left
// out; the 3D instance, the layer on screen and both shadows count.
TEST_F(ReadyTexturesInFrames, APlaybackFrameReportsTheReadyTextures) {
  domain::Document document = domain::Document::untitled();
  const domain::SceneId space = document.add_scene(three_d_scene());
  DrawList content;
  content.push_quad(square(24, 24, 8, 8, {1, 0, 0, 1}));
  content.push_shadow(shadow_of(10, {26, 40, 34, 48}, 1));
  DrawList list;
  list.push_instance(instance_of(space, 4, 36));
  list.push_shadow(shadow_of(9, {4, 4, 20, 20}, 1));
  list.push_layer(layer_of(3, {24, 24, 56, 56}, std::move(content)));
  DrawList away;
  away.push_quad(square(500, 500, 8, 8, {0, 0, 1, 1}));
  list.push_layer(layer_of(4, {500, 500, 508, 508}, std::move(away)));

  camera::Camera2d camera;
  camera.zoom = 1.0F;
  camera.viewport = {64, 64};
  camera.center = {32, 32};
  const testing::OffscreenTarget target = testing::OffscreenTarget::create(device(), 64, 64);
  import::ImportedMeshes meshes;
  auto stats = gpu->render_playback_list(document, list, camera, selection::OverlayStack{}, meshes,
                                         std::optional<gpu::Texture>(target.resolve));
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(text_of({stats->instances, stats->ready_layers, stats->ready_shadows}), "1 1 2");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
