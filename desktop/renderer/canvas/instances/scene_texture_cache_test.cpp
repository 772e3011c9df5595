// The scene texture cache on lavapipe: costs, reuse, resized targets kept
// until rendered, memory pressure, the soft budget and the per-frame records.

#include "renderer/canvas/instances/scene_texture_cache.hpp"

#include "base/text/format.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// Equal numbers give equal keys, so a test can name the same target again without storing its key.
TargetKey layer(std::uint8_t n) { return TargetKey::layer({n}); }
// Takes a fresh scene id on every call, so a test has to keep the returned key to find its target
// again.
TargetKey scene_key() { return TargetKey::scene(domain::SceneId::fresh(), TargetPurpose::Instance, 7); }
TargetKey shadow(std::uint8_t n) { return {TargetKey::ShadowMask{{n}, 0}}; }

class SceneTextureCacheTest : public gpu::testing::GpuTest {
 protected:
  // The watcher is switched off before the device is set up, so that low memory on the test
  // machine cannot drop targets in the middle of a test.
  static void SetUpTestSuite() {
    platform::disable_memory_pressure_watcher_for_testing();
    GpuTest::SetUpTestSuite();
  }

  // Throws because a helper that returns a value cannot use ASSERT. The sample count of 4 is what
  // the byte figures below are worked out from.
  SceneTextureCache make(std::uint64_t budget = SceneTextureCache::default_budget) {
    auto made = SceneTextureCache::create(device(), gpu::TextureFormat::rgba8unorm, 4, budget);
    if (!made) throw std::runtime_error(made.error().message());
    return std::move(*made);
  }
};

TEST(SceneTextureCacheCost, FourBytesAPixelTimesTheTexturesPerSample) {
  // 100 × 100 pixels at 4 bytes are 40000, times 2 × 4 + 1 = 9 for the multisampled kinds.
  EXPECT_EQ(SceneTextureCache::cost(100, 100, TargetKind::StencilClip, 4), 360000U);
  EXPECT_EQ(SceneTextureCache::cost(100, 100, TargetKind::Depth, 4), 360000U);
  EXPECT_EQ(SceneTextureCache::cost(100, 100, TargetKind::Plain, 4), 40000U);
  EXPECT_EQ(SceneTextureCache::cost(0, 100, TargetKind::Plain, 4), 0U);
  // The product is about 154 billion, past 32 bits, so this fails if the sides are multiplied
  // before they are widened.
  EXPECT_EQ(SceneTextureCache::cost(65535, 65535, TargetKind::StencilClip, 4), 65535ULL * 65535 * 4 * 9);
}

TEST_F(SceneTextureCacheTest, EnsuringTwiceMakesOneTarget) {
  SceneTextureCache cache = make();
  cache.tick();
  EXPECT_TRUE(cache.ensure_protecting(device(), layer(1), 100, 100, TargetKind::StencilClip, {}));
  EXPECT_FALSE(cache.ensure_protecting(device(), layer(1), 100, 100, TargetKind::StencilClip, {}));
  EXPECT_EQ(cache.working_set_bytes(), 360000U);
  EXPECT_EQ(cache.target_count(), 1U);
  const InstanceTarget* target = cache.current(layer(1));
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->stencil.has_value());
  EXPECT_FALSE(target->depth.has_value());
  EXPECT_EQ(target->colour.texture.sample_count(), 4U);
  EXPECT_EQ(target->resolved.texture.sample_count(), 1U);

  EXPECT_TRUE(cache.ensure_protecting(device(), shadow(1), 0, 5, TargetKind::Plain, {}));
  EXPECT_EQ(cache.current(shadow(1))->resolved.texture.size().width, 1U) << "a zero side becomes 1";
  // Plain has no resolve step: both fields hold the one texture, which is why it costs a single
  // share.
  EXPECT_EQ(cache.current(shadow(1))->colour.texture, cache.current(shadow(1))->resolved.texture);
}

TEST_F(SceneTextureCacheTest, AResizedRenderedTargetWaitsInPreviousUntilRendered) {
  SceneTextureCache cache = make();
  cache.tick();
  cache.ensure_protecting(device(), layer(1), 100, 100, TargetKind::Plain, {});
  cache.mark_rendered(layer(1), {1, 2, 3, 4});
  EXPECT_EQ(cache.renders(), 1U);
  // Only the width changes, which is enough to replace the target. Old and new both count while
  // the old one waits: 100 × 100 × 4 and 50 × 100 × 4.
  cache.ensure_protecting(device(), layer(1), 50, 100, TargetKind::Plain, {});
  ASSERT_NE(cache.previous_of(layer(1)), nullptr);
  EXPECT_EQ(cache.working_set_bytes(), 40000U + 20000U);
  cache.mark_rendered(layer(1), {5, 6, 7, 8});
  EXPECT_EQ(cache.previous_of(layer(1)), nullptr);
  EXPECT_EQ(cache.working_set_bytes(), 20000U);

  // An unrendered target is dropped at once when resized.
  cache.ensure_protecting(device(), layer(2), 10, 10, TargetKind::Plain, {});
  // The 400 bytes of the 10 × 10 target are given back, leaving 800 beside the 20000 of layer 1.
  cache.ensure_protecting(device(), layer(2), 20, 10, TargetKind::Plain, {});
  EXPECT_EQ(cache.previous_of(layer(2)), nullptr);
  EXPECT_EQ(cache.working_set_bytes(), 20000U + 800U);
}

TEST_F(SceneTextureCacheTest, MemoryPressureDropsAllButSceneTargets) {
  SceneTextureCache cache = make();
  cache.tick();
  const TargetKey scene = scene_key();
  cache.ensure_protecting(device(), scene, 10, 10, TargetKind::StencilClip, {});
  cache.ensure_protecting(device(), layer(1), 10, 10, TargetKind::StencilClip, {});
  cache.ensure_protecting(device(), shadow(2), 10, 10, TargetKind::Plain, {});
  cache.tick();
  EXPECT_EQ(cache.target_count(), 3U) << "no signal, nothing dropped";
  // The signal alone drops nothing; the cache acts on it at the next tick.
  platform::raise_memory_pressure();
  cache.tick();
  EXPECT_EQ(cache.target_count(), 1U);
  EXPECT_NE(cache.current(scene), nullptr);
  // What is left is the scene target, 10 × 10 × 4 × 9 bytes.
  EXPECT_EQ(cache.working_set_bytes(), 3600U);
}

TEST_F(SceneTextureCacheTest, OverBudgetTheFrameLogsThenEvictsTheLeastRecentlyUsed) {
  // Room for two targets of 40000 bytes but not for three.
  SceneTextureCache cache = make(100000);
  cache.tick();
  cache.ensure_protecting(device(), layer(1), 100, 100, TargetKind::Plain, {});  // 40000
  cache.tick();
  cache.ensure_protecting(device(), layer(2), 100, 100, TargetKind::Plain, {});
  // Nothing is made here, but the call marks layer 1 as used in this frame too.
  cache.ensure_protecting(device(), layer(1), 100, 100, TargetKind::Plain, {});
  // Both were used this frame: a third goes over the budget and nothing is evicted yet.
  cache.ensure_protecting(device(), layer(3), 100, 100, TargetKind::Plain, {});
  EXPECT_EQ(cache.working_set_bytes(), 120000U);
  // The peak is recorded as soon as the third target is made, before the frame is finished.
  EXPECT_EQ(cache.peak_overage_bytes(), 20000U);
  testing::LogCapture log;
  // The overage is logged before eviction, so the message still shows 20000. Dropping one target
  // of 40000 is enough to get under the budget, so the other two stay.
  cache.finish_frame();
  EXPECT_EQ(log.count("frame texture working set exceeded soft budget bytes=20000 budget=100000"), 1);
  EXPECT_EQ(log.count("evicted instance target"), 1);
  EXPECT_EQ(cache.working_set_bytes(), 80000U);
  EXPECT_EQ(cache.target_count(), 2U);

  // Protected keys and keys waiting in previous are never victims.
  cache.tick();
  // Without this mark the resize below would drop the old target instead of moving it to previous.
  cache.mark_rendered(layer(1), {});
  cache.ensure_protecting(device(), layer(1), 100, 50, TargetKind::Plain, {});  // old one to previous
  const std::array<TargetKey, 1> keep{layer(2)};
  // Layer 2 holds 40000 bytes and layer 1 holds 40000 waiting plus 20000 new, exactly the budget,
  // so layer 4 has to push it over.
  cache.ensure_protecting(device(), layer(4), 100, 100, TargetKind::Plain, keep);
  cache.evict_to_budget(keep, false);
  EXPECT_NE(cache.current(layer(2)), nullptr);
  EXPECT_NE(cache.previous_of(layer(1)), nullptr);
}

TEST_F(SceneTextureCacheTest, PerFrameRecords) {
  SceneTextureCache cache = make();
  cache.tick();
  EXPECT_EQ(cache.slot_for(layer(1), 100, 50), (std::pair<std::uint32_t, std::uint32_t>{100, 50}));
  // Each side keeps its own maximum, 100 from the first request and 60 from the second, a size
  // that neither asked for.
  EXPECT_EQ(cache.slot_for(layer(1), 80, 60), (std::pair<std::uint32_t, std::uint32_t>{100, 60}));
  // Layer 1 has asked for a size in this frame, so the call leaves it alone.
  cache.discard_unrequested(layer(1));
  EXPECT_FALSE(cache.is_discarded(layer(1)));
  cache.discard(layer(5));
  EXPECT_TRUE(cache.is_discarded(layer(5)));
  // Making a target for a discarded key clears the discard mark.
  cache.ensure_protecting(device(), layer(5), 4, 4, TargetKind::Plain, {});
  EXPECT_FALSE(cache.is_discarded(layer(5)));
  cache.count_miss();
  cache.tick();
  EXPECT_EQ(cache.misses(), 0U);
  // The tick forgot the earlier requests, so the width falls back from 100 to 80.
  EXPECT_EQ(cache.slot_for(layer(1), 80, 60), (std::pair<std::uint32_t, std::uint32_t>{80, 60}));
  // An empty list keeps nothing, so the target of layer 5 goes and its bytes with it.
  cache.retain({});
  EXPECT_EQ(cache.target_count(), 0U);
  EXPECT_EQ(cache.working_set_bytes(), 0U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
