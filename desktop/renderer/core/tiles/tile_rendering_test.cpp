// Rendering tiles on lavapipe: scenes built with the domain, drawn by the
// real scene walk into tile textures and read back; the per-call budget,
// tiles that cannot be baked, ring tiles without room and format changes.

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/core/tiles/canvas_tiles.hpp"
#include "renderer/core/tiles/gpu_tile_source.hpp"
#include "renderer/core/tiles/tiles_testing.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;
using tiles_testing::camera_at;

constexpr gpu::TextureFormat kFormat = gpu::TextureFormat::rgba8unorm;


// Each test adds a scene to `document`, plans a frame with `start` and `plan`, runs `ensure`,
// which submits and waits, and then inspects the cache or reads a tile back.
class TileRenderingTest : public tiles_testing::HeadlessGpuTest {
 protected:
  // The reference points into `document`, which lives as long as the test.
  const domain::Scene& add_scene(const SceneFixture& fixture) { return *document.scene(document.add_scene(fixture.scene)); }

  // Tiling on, the zoom held, and a new frame begun.
  static void start(CanvasTiles& tiles, const camera::Camera2d& camera) {
    tiles.set_auto_on(true);
    // Recorded twice with the same camera, so the second record shows an unchanged zoom.
    tiles.record_motion(camera);
    tiles.record_motion(camera);
    tiles.begin_frame(0);
  }

  // The plan for `camera` after `start`, without its ring.
  static TilePlan visible_only(CanvasTiles& tiles, const camera::Camera2d& camera) {
    start(tiles, camera);
    std::optional<TilePlan> plan = tiles.plan(camera);
    // Throws because the fatal gtest assertions work only in functions that return void.
    if (!plan) throw std::runtime_error("no plan");
    // Without the ring the expected counts depend on the visible tiles alone.
    plan->ring.clear();
    return *plan;
  }

  // `ensure` on a fresh pass set, submitted and waited for.
  void ensure(CanvasTiles& tiles, const domain::Scene& scene, const TilePlan& plan,
              gpu::TextureFormat format = kFormat) {
    PassRenderers renderers = gpu->canvas_renderers().pass_renderers();
    PassSet passes(device(), queue(), gpu->canvas_staging(), renderers);
    GpuTileSource source(device(), format, document, scene, passes, renderers);
    gpu->canvas_renderers().textures->tick();
    tiles.ensure(source, plan);
    // Until this submit the tile draws exist only in the pass set's encoder. The wait then makes
    // the textures ready to be read back.
    submit_with_staging(queue(), gpu->canvas_staging(), std::move(passes.encoder()));
    wait_idle();
  }

  // A missing tile and a failed read both give an empty vector, which the size assertion in the
  // caller catches.
  std::vector<std::uint8_t> pixels_of(const CanvasTiles& tiles, const TileKey& key) {
    const auto found = tiles.tiles().find(key);
    if (found == tiles.tiles().end()) return {};
    auto pixels = read_back_texture(device(), queue(), found->second.texture);
    return pixels.value_or(std::vector<std::uint8_t>{});
  }

  domain::Document document = domain::Document::untitled();
};

TEST_F(TileRenderingTest, ATileHoldsTheScenePixelsAtItsOwnZoom) {
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(100, 100, {1, 0, 0, 1}), 10, 10));
  const domain::Scene& scene = add_scene(fixture);

  // A pixel of the tile, counted from its top left corner, and the colour expected there.
  struct Probe {
    std::uint32_t x, y;
    testing::Rgba want;
  };
  const testing::Rgba red{255, 0, 0, 255};
  const testing::Rgba clear{0, 0, 0, 0};
  struct Case {
    float zoom;
    TileKey key;
    std::vector<Probe> probes;
  };
  // At zoom 2 the frame covers pixels 20..220 of tile (0, 0); the tile left
  // of the origin is empty.
  for (const Case& c : {Case{1.0F, TileKey::at(1.0F, 0, 0), {{50, 50, red}, {9, 50, clear}, {111, 111, clear}}},
                        Case{2.0F, TileKey::at(2.0F, 0, 0), {{19, 19, clear}, {21, 21, red}, {218, 218, red},
                                                               {222, 100, clear}}},
                        Case{1.0F, TileKey::at(1.0F, -1, 0), {{128, 128, clear}, {255, 50, clear}}}}) {
    SCOPED_TRACE(fmt::format("zoom {} tile {} {}", c.zoom, c.key.tx, c.key.ty));
    CanvasTiles tiles;
    // Starting just left of the origin brings columns -1 and 0 into view, so each case renders
    // exactly two tiles.
    const camera::Camera2d camera = camera_at(-1, 0, 256, 256, c.zoom);
    const TilePlan plan = visible_only(tiles, camera);
    ensure(tiles, scene, plan);
    ASSERT_EQ(tiles.tiles().size(), 2u);
    EXPECT_EQ(tiles.bytes(), 2 * kTileBytes);
    EXPECT_EQ(tiles.state(), CanvasTiles::State::FillTargetsReady);
    const CachedTile& tile = tiles.tiles().at(c.key);
    EXPECT_TRUE(tile.complete);
    EXPECT_EQ(tile.last_used, tiles.frame());
    const auto pixels = pixels_of(tiles, c.key);
    // Fatal, so that an empty read-back is never indexed by the probes.
    ASSERT_EQ(pixels.size(), std::size_t{kTileBytes});
    // At zoom 1 the frame covers pixels 10 to 110, so 9 and 111 must be clear. At zoom 2 the
    // probes 19 and 222 lie just outside 20 to 220, while 21 and 218 lie just inside.
    for (const Probe& p : c.probes) {
      const testing::Rgba got = testing::pixel_at(pixels, kTileSize, p.x, p.y);
      EXPECT_TRUE(testing::near(got, p.want)) << p.x << ", " << p.y << ": " << got.r << " " << got.g << " " << got.b
                                              << " " << got.a;
    }
    EXPECT_EQ(tiles.pending(), 0u) << "nothing hot, nothing deferred";
  }
}

TEST_F(TileRenderingTest, OneCallRendersTheEightNearestTilesAndLeavesTheRestPending) {
  SceneFixture fixture;
  // A single small node keeps the cost low, so it is the tile count that ends the call.
  fixture.add(at(scene_draw::testing::frame(40, 40, {0, 0, 1, 1}), 600, 500));
  const domain::Scene& scene = add_scene(fixture);
  struct Case {
    const char* name;
    std::optional<scene_draw::Rect> damage;
    std::uint64_t rendered;
    std::uint64_t pending;
  };
  // 5 × 4 visible tiles, no ring. A damaged tile is left to live drawing and
  // counts as hot: 19 missing, 8 rendered, 11 deferred, 1 hot.
  for (const Case& c : {Case{"twenty missing", std::nullopt, 8, 12},
                        Case{"one of them edited", scene_draw::Rect{1200, 900, 1210, 910}, 8, 12}}) {
    SCOPED_TRACE(c.name);
    CanvasTiles tiles;
    const camera::Camera2d camera = camera_at(0, 0, 1280, 1024);
    start(tiles, camera);
    // The damage must be known before the plan is made and rendered. At zoom 1 it lies in column 4
    // (1024 to 1280) and row 3 (768 to 1024), a corner tile far from the middle of the view.
    if (c.damage) tiles.add_damage({*c.damage});
    std::optional<TilePlan> plan = tiles.plan(camera);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->visible.size(), 20u);
    plan->ring.clear();
    ensure(tiles, scene, *plan);
    EXPECT_EQ(tiles.tiles().size(), c.rendered);
    EXPECT_EQ(tiles.pending(), c.pending);
    // The plan lists the nearest tiles first, so the eight rendered ones must be its first eight
    // entries.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(tiles.tiles().contains(plan->visible[i].key)) << i;
  }
}

TEST_F(TileRenderingTest, AFirstTileOfTenThousandNodesRendersAndTheNextIsDeferred) {
  SceneFixture fixture;
  // A grid of 100 × 100 nodes, 2.5 units apart. The last starts at 247.5 and ends at 249.5, so all
  // of them lie in tile (0, 0) and its neighbour is empty.
  for (int i = 0; i < 10000; ++i) {
    fixture.add(at(scene_draw::testing::frame(2, 2, {0, 1, 0, 1}, false), float(i % 100) * 2.5F,
                   float(i / 100) * 2.5F));
  }
  const domain::Scene& scene = add_scene(fixture);
  CanvasTiles tiles;
  const camera::Camera2d camera = camera_at(0, 0, 512, 256);
  const TilePlan plan = visible_only(tiles, camera);
  ensure(tiles, scene, plan);
  ASSERT_EQ(tiles.tiles().size(), 1u);
  const CachedTile& tile = tiles.tiles().at(TileKey::at(1.0F, 0, 0));
  // The first tile is rendered in spite of its cost, because the cost limit is not applied to the
  // first of a call. That cost then defers the second tile, though it is empty.
  EXPECT_GE(tile.cost, 10000u);
  EXPECT_EQ(tiles.pending(), 1u);
}

TEST_F(TileRenderingTest, ATileWithAMultiplyLayerIsLiveUntilAnEditHitsIt) {
  SceneFixture fixture;
  // The node spans x 300 to 350, inside tile (1, 0), which covers 256 to 512. Tile (0, 0) stays
  // bakeable.
  domain::Node node = at(scene_draw::testing::frame(50, 50, {1, 0, 0, 1}), 300, 10);
  node.blend_mode = domain::BlendMode::Multiply;
  fixture.add(std::move(node));
  const domain::Scene& scene = add_scene(fixture);
  CanvasTiles tiles;
  const camera::Camera2d camera = camera_at(0, 0, 512, 256);
  const TilePlan plan = visible_only(tiles, camera);
  ensure(tiles, scene, plan);
  const TileKey live = TileKey::at(1.0F, 1, 0);
  EXPECT_TRUE(tiles.live().contains(live));
  EXPECT_FALSE(tiles.tiles().contains(live));
  EXPECT_TRUE(tiles.tiles().contains(TileKey::at(1.0F, 0, 0)));
  // Only the baked tile takes up bytes; a live one is just a key in a set.
  EXPECT_EQ(tiles.bytes(), kTileBytes);
  EXPECT_FALSE(tiles.needs_render(live)) << "not tried again";

  // The rectangle is the node's own bounds, so it meets the live tile and no other one in view.
  tiles.invalidate(TileInvalidation::of({{300, 10, 350, 60}}));
  EXPECT_FALSE(tiles.live().contains(live));
  EXPECT_TRUE(tiles.tiles().contains(TileKey::at(1.0F, 0, 0))) << "the edit is far from tile (0, 0)";
}

TEST_F(TileRenderingTest, RingTilesAreDroppedWhenOnlyTilesOfThisFrameCouldMakeRoom) {
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(40, 40, {0, 0, 1, 1}), 10, 10));
  const domain::Scene& scene = add_scene(fixture);
  CanvasTiles tiles;
  const camera::Camera2d camera = camera_at(0, 0, 256, 256);
  start(tiles, camera);
  // Without this call the one below would find no pipeline and clear the cache, hand-made tiles
  // included.
  ensure(tiles, scene, TilePlan{});  // the first call makes the pipeline on an empty cache
  // A full cache, every tile used in this frame.
  for (int i = 0; i < 256; ++i) {
    // These entries have no texture, since only their key, age and counted size matter here. Their
    // keys start at column 1000, far from the planned tiles.
    CachedTile held;
    held.last_used = tiles.frame();
    held.complete = true;
    tiles.adopt(TileKey::at(1.0F, 1000 + i, 1000), std::move(held));
  }
  std::optional<TilePlan> plan = tiles.plan(camera);
  ASSERT_TRUE(plan.has_value());
  // The eight neighbours of the single visible tile.
  ASSERT_EQ(plan->ring.size(), 8u);
  ensure(tiles, scene, *plan);
  EXPECT_TRUE(tiles.tiles().contains(TileKey::at(1.0F, 0, 0)));
  // The 256 held tiles plus the visible one, which is rendered without asking for room. Each ring
  // tile looks for a tile of an earlier frame to remove, finds none and is dropped.
  EXPECT_EQ(tiles.tiles().size(), 257u);
  EXPECT_GT(tiles.bytes(), CanvasTiles::kByteBudget) << "over budget until tiles of earlier frames exist";
  EXPECT_EQ(tiles.pending(), 0u) << "dropped ring tiles are not deferred";
}

TEST_F(TileRenderingTest, AChangedFormatEmptiesTheCacheBeforeAnythingIsRendered) {
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(40, 40, {0, 0, 1, 1}), 10, 10));
  const domain::Scene& scene = add_scene(fixture);
  CanvasTiles tiles;
  const camera::Camera2d camera = camera_at(0, 0, 256, 256);
  const TilePlan plan = visible_only(tiles, camera);
  ensure(tiles, scene, plan);
  ASSERT_EQ(tiles.tiles().size(), 1u);
  const gpu::RenderPipeline first = tiles.pipeline();

  // The empty plan renders nothing, so whatever is gone from the cache was removed by the format
  // change.
  ensure(tiles, scene, TilePlan{}, gpu::TextureFormat::bgra8unorm);
  EXPECT_TRUE(tiles.tiles().empty());
  EXPECT_EQ(tiles.bytes(), 0u);
  // The pipeline must be a new object, as it was built for the other colour format.
  EXPECT_NE(tiles.pipeline().shared_, first.shared_);
  EXPECT_EQ(tiles.state(), CanvasTiles::State::FillTargetsReady);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
