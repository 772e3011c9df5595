// The layer pass on lavapipe: the nesting bound, reuse of fresh and moved
// layer textures, re-rendering after edits and after a zoom, and layers
// whose content is not ready yet.

#include "renderer/passes/layers/layer_pass.hpp"

#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/layers/layer_cache.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::DrawList;
using scene_draw::LayerDraw;
using testing::quad_list;
using testing::square;

// Has to match the start of the message logged by `draw_layer` word for word, or the counts below
// drop to zero.
constexpr char kNesting[] = "2D layer nesting exceeds its bound; suppressing deeper content";

// Sets only the first byte of the id, so layers in one test need different numbers to be different
// nodes.
LayerDraw layer_of(std::uint8_t id, scene_draw::Rect rect, base::Shared<DrawList> content, float opacity = 0.5F) {
  LayerDraw layer;
  layer.id = {id};
  layer.rect = rect;
  layer.content = std::move(content);
  layer.opacity = opacity;
  return layer;
}

DrawList with_layer(LayerDraw layer) {
  DrawList list;
  list.push_layer(std::move(layer));
  return list;
}

class LayerPassTest : public testing::LayerFixture {
 protected:
  // The layer stamps and the canvas flag are reached through free functions and outlive a fixture,
  // so without this reset a test would start from what the one before it left. The flag is cleared
  // again on the way out for tests that do not reset it themselves.
  void SetUp() override {
    LayerFixture::SetUp();
    layer_cache_state().clear();
    set_canvas_flag(false);
  }
  void TearDown() override { set_canvas_flag(false); }

  // Shows the scene from 0 to 32 on both axes at one pixel per unit, so scene coordinates in these
  // tests can be read as pixel coordinates.
  const camera::Camera2d view_{{16, 16}, {32, 32}, 1.0F};
};

TEST_F(LayerPassTest, NestingPastEightIsSuppressedWithAWarningOnEveryCall) {
  const DrawList list = with_layer(layer_of(1, {0, 0, 16, 16}, quad_list(square(0, 0, 16, 16, {1, 0, 0, 1}))));
  testing::LogCapture log;
  PassSet passes = begin_frame();
  EXPECT_EQ(draw_layer(document_, list, nullptr, view_, 8, 0, passes), 0U);
  EXPECT_EQ(draw_layer(document_, list, nullptr, view_, 9, 0, passes), 0U);
  EXPECT_EQ(log.count(kNesting), 2);
  EXPECT_EQ(log.count("max_depth=8"), 2);
  EXPECT_TRUE(cache_->is_discarded(TargetKey::layer({1})));
  EXPECT_EQ(frame_counters().layer_renders, 0U);

  // The return value is 0 here too, because it counts triangles of scene textures and this layer
  // holds just a quad; `layer_renders` tells the difference. The recursion into the content does
  // reach depth 8, but that list has no layers, so no third warning appears.
  EXPECT_EQ(draw_layer(document_, list, nullptr, view_, 7, 0, passes), 0U);
  EXPECT_EQ(frame_counters().layer_renders, 1U) << "depth 7 is drawn";
  EXPECT_EQ(log.count(kNesting), 2);
  end_frame(passes);

  // A list without layers at depth 8 says nothing.
  PassSet again = begin_frame();
  EXPECT_EQ(draw_layer(document_, DrawList{}, nullptr, view_, 8, 0, again), 0U);
  EXPECT_EQ(log.count(kNesting), 2);
  end_frame(again);
}

TEST_F(LayerPassTest, FreshLayersAreReusedAndPansReuseTheTextureWhileZoomsRender) {
  // `frame` prepares with the default offscreen role, which leaves this flag alone, so the layers
  // are treated as canvas layers.
  set_canvas_flag(true);
  const auto content = quad_list(square(4, 4, 8, 8, {1, 0, 0, 1}));
  const DrawList list = with_layer(layer_of(1, {4, 4, 12, 12}, content, 1.0F));
  const auto pixels = frame(list, view_);
  EXPECT_EQ(frame_counters().layer_renders, 1U);
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 32, 8, 8), {255, 0, 0, 255}));
  EXPECT_TRUE(testing::near(testing::pixel_at(pixels, 20, 20, 20), {0, 0, 0, 0}));

  // The same list again, as an equal copy: fresh.
  const DrawList copy = with_layer(layer_of(1, {4, 4, 12, 12}, quad_list(square(4, 4, 8, 8, {1, 0, 0, 1})), 1.0F));
  EXPECT_EQ(frame(copy, view_), pixels);
  EXPECT_EQ(frame_counters().layer_renders, 0U);
  // An exact match is taken before the moved test, so reuse without a pan does not count as a
  // moved reuse.
  EXPECT_EQ(frame_counters().moved_target_reuses, 0U);

  // Half a pixel of pan moves the target; its texture still covers the layer.
  camera::Camera2d panned = view_;
  // The view now shows 0.5 to 32.5 across, which still contains the layer's 4 to 12, so the needed
  // part lies inside the region already drawn.
  panned.center.x += 0.5F;
  frame(list, panned);
  EXPECT_EQ(frame_counters().layer_renders, 0U);
  EXPECT_EQ(frame_counters().moved_target_reuses, 1U);

  // Zoom changes render again; a change within one part in ten thousand is
  // a move at the same scale.
  struct Case {
    float zoom;
    std::uint64_t renders;
  };
  // The cases build on one another, as each meets the texture the previous one left. 1.5 differs
  // from the scale 1 held so far and renders; 1.5 × 1.00005 is off by about 0.00005, under the
  // limit of 0.0001, and reuses; going back to 1.0 renders again.
  for (const Case c : {Case{1.5F, 1}, Case{1.5F * 1.00005F, 0}, Case{1.0F, 1}}) {
    SCOPED_TRACE(c.zoom);
    camera::Camera2d zoomed = view_;
    zoomed.zoom = c.zoom;
    zoomed.center.x += 0.25F;
    frame(list, zoomed);
    EXPECT_EQ(frame_counters().layer_renders, c.renders);
  }
}

// The same half-pixel pan as in the canvas test, but with the flag off the placement is never
// consulted, so the changed rectangle alone forces a render.
TEST_F(LayerPassTest, OutsideCanvasFramesAMovedLayerRenders) {
  const DrawList list = with_layer(layer_of(1, {4, 4, 12, 12}, quad_list(square(4, 4, 8, 8, {1, 0, 0, 1}))));
  frame(list, view_);
  camera::Camera2d panned = view_;
  panned.center.x += 0.5F;
  frame(list, panned);
  EXPECT_EQ(frame_counters().layer_renders, 1U);
  EXPECT_EQ(frame_counters().moved_target_reuses, 0U);
}

TEST_F(LayerPassTest, AnEditInsideALayerRendersItAndEveryEnclosingLayer) {
  // Builds new lists on every call, so a reuse between two calls shows that content is compared by
  // value and not by address.
  const auto nested = [&](std::array<float, 4> colour) {
    DrawList inner = with_layer(layer_of(2, {4, 4, 12, 12}, quad_list(square(4, 4, 8, 8, colour))));
    return with_layer(layer_of(1, {0, 0, 16, 16}, base::Shared<DrawList>(std::move(inner)), 1.0F));
  };
  const auto red = frame(nested({1, 0, 0, 1}), view_);
  EXPECT_EQ(frame_counters().layer_renders, 2U);
  // Half opacity over transparent black: half the red, as encoded.
  EXPECT_TRUE(testing::near(testing::pixel_at(red, 32, 8, 8), {128, 0, 0, 128}, 3));
  frame(nested({1, 0, 0, 1}), view_);
  EXPECT_EQ(frame_counters().layer_renders, 0U);
  const auto blue = frame(nested({0, 0, 1, 1}), view_);
  // Only the inner quad changed, yet both layers render: the outer digest includes the digest of
  // the inner content and the freshness of the inner texture.
  EXPECT_EQ(frame_counters().layer_renders, 2U);
  EXPECT_TRUE(testing::near(testing::pixel_at(blue, 32, 8, 8), {0, 0, 128, 128}, 3));
}

TEST_F(LayerPassTest, ALayerWaitingForATextureStaysStaleUntilEverythingIsReady) {
  scene_draw::testing::SceneFixture flat;
  const domain::Scene space(domain::SceneId::fresh(), "Space", domain::SceneKind::ThreeD, flat.scene.camera(),
                            flat.scene.prototype_device(), flat.scene.root(), flat.scene.nodes());
  const domain::SceneId space_id = document_.add_scene(space);
  DrawList content;
  content.push_quad(square(0, 0, 4, 4, {0, 1, 0, 1}));
  // An instance of a 3D scene needs a texture that the fixture's renderers cannot supply, as
  // `scene_3d` is not set. The quad beside it is ready, but one miss holds back the whole layer.
  scene_draw::InstanceDraw instance;
  instance.scene = space_id;
  instance.size = {16, 16};
  content.push_instance(instance);
  const DrawList list = with_layer(layer_of(1, {0, 0, 16, 16}, base::Shared<DrawList>(std::move(content))));

  frame(list, view_);
  EXPECT_EQ(frame_counters().layer_renders, 0U) << "the 3D texture is missing";
  EXPECT_GT(cache_->misses(), 0U);

  // Once 3D textures come from a renderer, the next frame completes it.
  const SceneTexture3d render_3d = [this](const domain::Document&, const domain::Scene&, const TargetKey& key,
                                          PixelSize size, std::uint32_t, PassSet& passes) -> std::uint64_t {
    cache_->ensure_protecting(device(), key, size.width, size.height, TargetKind::Depth, {});
    cache_->mark_rendered(key, {1, 0, 0, 0});
    passes.used_keys().push_back(key);
    return 12;
  };
  // Called for the cache tick and the zeroed counters. Its pass set has no 3D renderer, so a
  // second one is built with it and does the actual work.
  PassSet passes = begin_frame();
  PassRenderers with_3d = renderers();
  with_3d.scene_3d = &render_3d;
  PassSet ready(device(), queue(), staging_, with_3d);
  EXPECT_EQ(prepare_offscreen_list(document_, list, view_, ready), 12U);
  EXPECT_EQ(frame_counters().layer_renders, 1U);
  ASSERT_NE(cache_->current(TargetKey::layer({1})), nullptr);
  EXPECT_TRUE(cache_->current(TargetKey::layer({1}))->stamp.has_value());
  end_frame(ready);
  end_frame(passes);
}

TEST(LayerCacheState, AFullMapEvictsTheLeastRecentlyChangedRecord) {
  LayerCacheState state;
  // Spreads the number over two bytes so that ids stay distinct past 255: 5000 becomes 19 and 136.
  const auto layer = [](std::uint16_t n) {
    LayerDraw l;
    l.id = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xff), 1};
    l.content = base::Shared<DrawList>(DrawList{});
    return l;
  };
  for (std::uint16_t n = 0; n < LayerCacheState::kCapacity; ++n) state.layer_stamp(layer(n));
  // Touch the first again unchanged: still the smallest stamp.
  EXPECT_EQ(state.layer_stamp(layer(0)), 1U);
  // Asking for the first layer again was a hit, so the count is still one miss per layer.
  EXPECT_EQ(state.misses(), LayerCacheState::kCapacity);
  // The new record takes the next stamp and evicts the smallest. That is layer 0 although it was
  // asked for a moment ago, because a hit does not renew a stamp.
  const std::uint64_t fresh = state.layer_stamp(layer(5000));
  EXPECT_EQ(fresh, LayerCacheState::kCapacity + 1);
  EXPECT_EQ(state.layer_records(), LayerCacheState::kCapacity);
  EXPECT_FALSE(state.holds_layer(layer(0).id));
  EXPECT_TRUE(state.holds_layer(layer(1).id));
  EXPECT_EQ(state.layer_stamp(layer(0)), LayerCacheState::kCapacity + 2) << "seen again, it is a miss";
  // Bringing layer 0 back needed room in its turn, and layer 1 held the smallest stamp by then.
  EXPECT_FALSE(state.holds_layer(layer(1).id));
}

TEST(LayerCacheState, StampsFollowTheRecordAndItsListsByValue) {
  LayerCacheState state;
  LayerDraw a;
  a.id = {9};
  a.content = quad_list(square(0, 0, 1, 1, {1, 0, 0, 1}));
  a.effects.push_back({scene_draw::EffectRecord::LayerBlur, 1, 2.0F, 7.0F});
  const std::uint64_t first = state.layer_stamp(a);
  LayerDraw equal = a;
  // A separate list with equal content, so the stamp can stay the same only if lists are compared
  // by value.
  equal.content = quad_list(square(0, 0, 1, 1, {1, 0, 0, 1}));
  equal.effects[0].offset_y = 99.0F;  // not read for blurs
  EXPECT_EQ(state.layer_stamp(equal), first);
  LayerDraw moved = a;
  moved.transform.e = 1.0F;
  EXPECT_GT(state.layer_stamp(moved), first);
  LayerDraw nan = moved;
  // NaN is unequal even to itself, so the record never matches the stored one and every call hands
  // out a higher stamp.
  nan.opacity = std::nanf("");
  const std::uint64_t with_nan = state.layer_stamp(nan);
  EXPECT_GT(state.layer_stamp(nan), with_nan) << "NaN never matches";

  // List stamps: two lists whose first layers are one node but differ.
  DrawList one = with_layer(a);
  DrawList two = with_layer(a);
  two.push_quad(square(0, 0, 1, 1, {0, 1, 0, 1}));
  const std::uint64_t s1 = state.list_stamp(a.id, one, nullptr);
  EXPECT_EQ(state.list_stamp(a.id, one, nullptr), s1);
  // Both lists are looked up under the same layer id, so the id alone must not be enough to return
  // the stamp of `one`.
  EXPECT_NE(state.list_stamp(a.id, two, nullptr), s1);
}

TEST(Freshness, PacksIntoTheCacheStampAndBack) {
  // Every field has a different value, and 4000 does not fit in one byte, so swapped or truncated
  // fields would show up.
  const Freshness f{7, 8, 4000, 3, 9};
  EXPECT_EQ(Freshness::from_stamp(f.stamp()), f);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
