// The tiled frame's steps: the coverage rule, merging live tiles into
// scissor rectangles, which cached tiles are composited, and on lavapipe a
// frame composited from tiles with one tile drawn live that matches the
// ordinary drawing of the same view.

#include "renderer/core/tiles/tiled_frame.hpp"

#include <array>

#include <gtest/gtest.h>

#include "application/raster/decoded_image.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/core/tiles/gpu_tile_source.hpp"
#include "renderer/core/tiles/tiles_testing.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::testing::at;
using scene_draw::testing::SceneFixture;
using tiles_testing::camera_at;


TilePlan plan_for(CanvasTiles& tiles, const camera::Camera2d& camera) {
  tiles.set_auto_on(true);
  tiles.record_motion(camera);
  tiles.record_motion(camera);
  return *tiles.plan(camera);
}

CachedTile held_tile(std::uint64_t cost = 0) {
  CachedTile tile;
  tile.complete = true;
  tile.cost = cost;
  return tile;
}

// A visible tile at column, row with the origin at zoomed pixel (ox, oy).
VisibleTile tile_at(std::int32_t tx, std::int32_t ty, double ox = 0, double oy = 0) {
  VisibleTile tile;
  tile.key = TileKey::at(1.0F, tx, ty);
  tile.x0 = tx * 256.0 - ox;
  tile.y0 = ty * 256.0 - oy;
  tile.x1 = tile.x0 + 256;
  tile.y1 = tile.y0 + 256;
  return tile;
}

std::string text_of(const std::vector<ScissorRect>& rects) {
  std::string out;
  for (const ScissorRect& r : rects) out += fmt::format("({} {} {} {})", r.x, r.y, r.width, r.height);
  return out;
}

TEST(TiledFrame, DrawsTiledWhileAtMostAQuarterOfTheVisibleTilesAreMissing) {
  for (std::size_t missing : {0u, 3u, 4u, 12u}) {
    SCOPED_TRACE(fmt::format("{} missing", missing));
    CanvasTiles tiles;
    const TilePlan plan = plan_for(tiles, camera_at(0, 0, 1024, 768));
    ASSERT_EQ(plan.visible.size(), 12u);
    for (std::size_t i = missing; i < plan.visible.size(); ++i) tiles.adopt(plan.visible[i].key, held_tile());
    EXPECT_EQ(tiles_cover_plan(tiles, plan), missing <= 3);
    EXPECT_EQ(live_tiles(tiles, plan).size(), missing);
  }
}

TEST(TiledFrame, LiveTilesMergeIntoAtMostFourRectangles) {
  struct Case {
    const char* name;
    std::vector<VisibleTile> live;
    base::Vec2 viewport;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"an L: one run of two, one below its first column, touching, so their bounds",
       {tile_at(0, 1), tile_at(1, 0), tile_at(0, 0)}, {1024, 768}, "(0 0 512 512)"},
      {"two corner to corner become their bounds", {tile_at(0, 0), tile_at(1, 1)}, {1024, 768}, "(0 0 512 512)"},
      {"a tile apart stay two", {tile_at(0, 0), tile_at(2, 1)}, {1024, 768}, "(0 0 256 256)(512 256 256 256)"},
      {"a column stacks into one", {tile_at(2, 0), tile_at(2, 1), tile_at(2, 2)}, {1024, 768}, "(512 0 256 768)"},
      {"a 2 × 2 block", {tile_at(0, 0), tile_at(1, 0), tile_at(0, 1), tile_at(1, 1)}, {1024, 768}, "(0 0 512 512)"},
      {"four apart stay four", {tile_at(0, 0), tile_at(2, 0), tile_at(0, 2), tile_at(2, 2)}, {1024, 1024},
       "(0 0 256 256)(512 0 256 256)(0 512 256 256)(512 512 256 256)"},
      {"five apart become their bounds",
       {tile_at(0, 0), tile_at(2, 0), tile_at(1, 1), tile_at(0, 2), tile_at(3, 2)}, {1024, 1024}, "(0 0 1024 768)"},
      {"clamped to the viewport, fractional edges widened",
       {tile_at(0, 0, 10.5, -20.25)}, {200, 400}, "(0 20 200 257)"},
      {"wholly outside is dropped", {tile_at(4, 0)}, {1024, 768}, ""},
      {"nothing live", {}, {1024, 768}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(live_rectangles(c.live, c.viewport)), c.want);
  }
}

TEST(TiledFrame, LiveCamerasSitOverTheirRectangleAndCoveredTilesAreNotComposited) {
  CanvasTiles tiles;
  const TilePlan plan = plan_for(tiles, camera_at(100, 50, 1024, 1024, 2.0F));
  const camera::Camera2d live = live_camera(plan, {256, 0, 512, 256});
  EXPECT_EQ(live.viewport, (base::Vec2{512, 256}));
  EXPECT_EQ(live.zoom, 2.0F);
  // The rectangle's middle is 0 and −384 pixels from the viewport's middle.
  EXPECT_FLOAT_EQ(live.center.x, plan.snapped.center.x);
  EXPECT_FLOAT_EQ(live.center.y, plan.snapped.center.y - 192.0F);

  // Five scattered live tiles give one rectangle over everything they span;
  // cached tiles wholly inside it are drawn live, not composited.
  for (const VisibleTile& t : plan.visible) tiles.adopt(t.key, held_tile());
  std::vector<VisibleTile> scattered;
  for (const VisibleTile& t : plan.visible) {
    const std::int32_t tx = t.key.tx, ty = t.key.ty;
    if ((tx == 0 && ty == 0) || (tx == 2 && ty == 0) || (tx == 1 && ty == 1) || (tx == 0 && ty == 2) ||
        (tx == 2 && ty == 2)) {
      scattered.push_back(t);
    }
  }
  ASSERT_EQ(scattered.size(), 5u);
  for (const VisibleTile& t : scattered) tiles.remove(t.key);
  const std::vector<ScissorRect> rects = live_rectangles(scattered, plan.snapped.viewport);
  ASSERT_EQ(rects.size(), 1u);
  const std::vector<std::size_t> composite = composite_tiles(tiles, plan, rects);
  for (std::size_t i : composite) {
    const VisibleTile& t = plan.visible[i];
    EXPECT_TRUE(tiles.tiles().contains(t.key));
    const bool inside = t.x0 >= rects[0].x && t.y0 >= rects[0].y && t.x1 <= rects[0].x + rects[0].width &&
                        t.y1 <= rects[0].y + rects[0].height;
    EXPECT_FALSE(inside) << t.key.tx << ", " << t.key.ty;
  }
  // The rectangle is clamped at the viewport's top left, so of the cached
  // tiles only (2, 1) and (1, 2) lie wholly inside it.
  EXPECT_EQ(composite.size(), plan.visible.size() - 7);
  EXPECT_TRUE(std::is_sorted(composite.begin(), composite.end()));
}

TEST(TiledFrame, EachLiveRectangleCollectsOnlyWhatItReaches) {
  // Two live tiles at opposite corners of the view and a node between
  // them: a list over both rectangles' bounds would hold all three nodes,
  // one list per rectangle holds only its own.
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(40, 40, {1, 0, 0, 1}), 100, 100));
  fixture.add(at(scene_draw::testing::frame(40, 40, {0, 1, 0, 1}), 500, 300));
  fixture.add(at(scene_draw::testing::frame(40, 40, {0, 0, 1, 1}), 900, 600));
  const domain::Scene& scene = *document.scene(document.add_scene(fixture.scene));

  CanvasTiles tiles;
  const TilePlan plan = plan_for(tiles, camera_at(0, 0, 1024, 768));
  std::vector<VisibleTile> live;
  for (const VisibleTile& t : plan.visible) {
    if ((t.key.tx == 0 && t.key.ty == 0) || (t.key.tx == 3 && t.key.ty == 2)) live.push_back(t);
  }
  const std::vector<ScissorRect> rects = live_rectangles(live, plan.snapped.viewport);
  ASSERT_EQ(text_of(rects), "(0 0 256 256)(768 512 256 256)");

  const std::vector<LiveList> lists = collect_live_lists(document, scene, plan, rects, {});
  ASSERT_EQ(lists.size(), 2u);
  for (std::size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text_of({lists[i].rect}), text_of({rects[i]}));
    ASSERT_EQ(lists[i].list.quads.size(), 1u);
    EXPECT_EQ(lists[i].list.visited - lists[i].list.culled, 2u);  // the root and its own node
  }
  EXPECT_EQ(lists[0].list.quads[0].color[0], 1.0F);
  EXPECT_EQ(lists[1].list.quads[0].color[2], 1.0F);
}

TEST(TiledFrame, CompositedTilesBringTheirNotesAndImagesOnce) {
  CanvasTiles tiles;
  const TilePlan plan = plan_for(tiles, camera_at(0, 0, 512, 256));
  ASSERT_EQ(plan.visible.size(), 2u);
  scene_draw::NoteDraw shared;
  shared.size = {300, 120};
  scene_draw::NoteDraw own = shared;
  own.size = {300, 200};
  const domain::AssetId a = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  const domain::AssetId b = domain::AssetId::from_content(std::vector<std::uint8_t>{2});
  CachedTile first = held_tile();
  first.note_runs = {shared};
  first.assets = {a};
  CachedTile second = held_tile();
  second.note_runs = {shared, own};
  second.assets = {a, b};
  tiles.adopt(plan.visible[0].key, std::move(first));
  tiles.adopt(plan.visible[1].key, std::move(second));

  std::vector<scene_draw::NoteDraw> runs;
  std::set<domain::AssetId> assets;
  add_composited_records(tiles, plan, std::vector<std::size_t>{0, 1}, runs, assets);
  EXPECT_EQ(runs, (std::vector<scene_draw::NoteDraw>{shared, own}));
  EXPECT_EQ(assets, (std::set<domain::AssetId>{a, b}));

  runs.clear();
  assets.clear();
  add_composited_records(tiles, plan, std::vector<std::size_t>{0}, runs, assets);
  EXPECT_EQ(runs.size(), 1u) << "a tile under a live rectangle is not composited and brings nothing";
}

// Tiling stays on from 2000 drawn nodes (cached tiles' costs plus the live
// lists' drawn nodes); pending becomes at least the hot tiles; incomplete
// tiles are dropped.
TEST(TiledFrame, SettlingSwitchesTilingRaisesPendingAndEvicts) {
  struct Case {
    std::uint64_t cost_a, cost_b, live_visited, live_culled;
    bool stays_on;
  };
  for (const Case& c : {Case{1000, 999, 0, 0, false}, Case{1000, 1000, 0, 0, true}, Case{1000, 900, 150, 50, true},
                        Case{1000, 900, 149, 50, false}, Case{0, 0, 10, 50, false}}) {
    SCOPED_TRACE(fmt::format("{} + {} + {} - {}", c.cost_a, c.cost_b, c.live_visited, c.live_culled));
    CanvasTiles tiles;
    const TilePlan plan = plan_for(tiles, camera_at(0, 0, 512, 256));
    tiles.adopt(plan.visible[0].key, held_tile(c.cost_a));
    tiles.adopt(plan.visible[1].key, held_tile(c.cost_b));
    tiles.adopt(TileKey::at(1.0F, 9, 9), held_tile(5000));  // not visible: does not count
    std::vector<LiveList> lists(1);
    lists[0].list.visited = c.live_visited;
    lists[0].list.culled = c.live_culled;
    settle_tiled_frame(tiles, tiled_drawn_nodes(tiles, plan, lists), 0);
    EXPECT_EQ(tiles.auto_on(), c.stays_on);
  }

  CanvasTiles tiles;
  tiles.begin_frame(0);
  tiles.set_pending(5);
  settle_tiled_frame(tiles, 5000, 3);
  EXPECT_EQ(tiles.pending(), 5u);
  tiles.set_pending(0);
  settle_tiled_frame(tiles, 5000, 3);
  EXPECT_EQ(tiles.pending(), 3u);

  CachedTile incomplete = held_tile();
  incomplete.complete = false;
  tiles.adopt(TileKey::at(1.0F, 0, 0), std::move(incomplete));
  tiles.adopt(TileKey::at(1.0F, 1, 0), held_tile());
  settle_tiled_frame(tiles, 5000, 0);
  EXPECT_EQ(tiles.tiles().size(), 1u);
  EXPECT_TRUE(tiles.tiles().contains(TileKey::at(1.0F, 1, 0)));
}

TEST(TiledFrame, HotTilesAreTheLiveTilesEditedWithinThreeFrames) {
  CanvasTiles tiles;
  tiles.begin_frame(0);
  const TilePlan plan = plan_for(tiles, camera_at(0, 0, 768, 256));
  ASSERT_EQ(plan.visible.size(), 3u);
  tiles.add_damage({{10, 10, 20, 20}});  // inside tile (0, 0)
  const std::vector<VisibleTile> live = live_tiles(tiles, plan);
  EXPECT_EQ(hot_tiles(tiles, live), 1u);
  for (int i = 0; i < 3; ++i) tiles.begin_frame(0);
  EXPECT_EQ(hot_tiles(tiles, live), 1u) << "three frames old";
  tiles.begin_frame(0);
  EXPECT_EQ(hot_tiles(tiles, live), 0u);
}

class TiledFramePixels : public tiles_testing::HeadlessGpuTest {
 protected:
  static void resolve_pass(gpu::CommandEncoder& encoder, const gpu::TextureView& colour,
                           const gpu::TextureView& resolve) {
    gpu::RenderPassDescriptor d;
    d.label = "resolve";
    d.color_attachments.push_back({colour, resolve, gpu::LoadOp::load, gpu::StoreOp::discard, {}});
    encoder.begin_render_pass(d).end();
  }
};

// The tiled frame after an edit (one tile dropped and drawn live) against a
// full redraw of the same view, background and dot grid included.
TEST_F(TiledFramePixels, TilesWithALiveRegionMatchTheOrdinaryDrawing) {
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(300.5F, 120.25F, {1, 0, 0, 1}), -40.5F, 30.25F));
  fixture.add(at(scene_draw::testing::frame(90, 90, {0, 0.5F, 1, 0.5F}), 200.3F, 100.7F));
  fixture.add(at(scene_draw::testing::frame(20, 400, {0, 1, 0, 1}), 250, -100));
  const domain::Scene& scene = *document.scene(document.add_scene(fixture.scene));

  constexpr std::uint32_t kWidth = 400, kHeight = 300;
  camera::Camera2d camera;
  camera.zoom = 1.5F;
  camera.viewport = {float(kWidth), float(kHeight)};
  camera.center = {100.2F, 80.9F};

  CanvasTiles tiles;
  tiles.begin_frame(0);
  const TilePlan plan = plan_for(tiles, camera);
  PassRenderers renderers = gpu->canvas_renderers().pass_renderers();
  Staging& staging = gpu->canvas_staging();

  // Every tile rendered, then one dropped so that it is drawn live.
  {
    TilePlan all = plan;
    all.ring.clear();
    PassSet passes(device(), queue(), staging, renderers);
    GpuTileSource source(device(), gpu::TextureFormat::rgba8unorm, document, scene, passes, renderers);
    tiles.ensure(source, all);  // eight tiles a call
    tiles.ensure(source, all);
    submit_with_staging(queue(), staging, std::move(passes.encoder()));
    wait_idle();
  }
  ASSERT_EQ(tiles.tiles().size(), plan.visible.size());
  ASSERT_GE(plan.visible.size(), 4u);
  tiles.remove(plan.visible.front().key);
  ASSERT_TRUE(tiles_cover_plan(tiles, plan));

  // Collected for `cull`, drawn through the whole view.
  const auto draw_live = [&](PassSet& passes, const testing::OffscreenTarget& target, const camera::Camera2d& cull,
                             const camera::Camera2d& view, const std::optional<ScissorRect>& scissor,
                             const std::optional<gpu::TextureView>& resolve) {
    scene_draw::DrawList list = scene_draw::collect(scene, cull);
    std::vector<domain::SceneId> ancestors;
    scene_draw::finish_list(0, document, list, ancestors, 0);
    passes.placeholder_quad_base = list.quads.size();
    passes.composite_base = list.instances.size();
    passes.prepare_list(list, view);
    passes.draw_display_list(target.colour_view, target.stencil_view, list, scissor, resolve);
  };

  // The tiled frame: the background, the live rectangle, the tiles over it,
  // then resolve.
  testing::OffscreenTarget tiled = testing::OffscreenTarget::create(device(), kWidth, kHeight);
  std::vector<ScissorRect> live;
  {
    PassSet passes(device(), queue(), staging, renderers);
    live = live_rectangles(live_tiles(tiles, plan), plan.snapped.viewport);
    ASSERT_EQ(live.size(), 1u);
    const std::vector<std::size_t> composite = composite_tiles(tiles, plan, live);
    EXPECT_EQ(composite.size(), plan.visible.size() - 1);
    record_tile_composite(tiles, device(), staging, passes.encoder(), tiled.colour_view, plan, composite, live,
                          gpu->dot_grid().uniform_block(plan.snapped));
    draw_live(passes, tiled, live_camera(plan, live[0]), plan.snapped, live[0], std::nullopt);
    record_tiles_over_live(tiles, passes.encoder(), tiled.colour_view, plan, composite, live);
    resolve_pass(passes.encoder(), tiled.colour_view, tiled.resolve_view);
    submit_with_staging(queue(), staging, std::move(passes.encoder()));
  }
  // The ordinary frame at the snapped camera.
  testing::OffscreenTarget ordinary = testing::OffscreenTarget::create(device(), kWidth, kHeight);
  {
    PassSet passes(device(), queue(), staging, renderers);
    gpu->dot_grid().draw(queue(), passes.encoder(), ordinary.colour_view, std::nullopt, plan.snapped);
    draw_live(passes, ordinary, plan.snapped, plan.snapped, std::nullopt, std::nullopt);
    resolve_pass(passes.encoder(), ordinary.colour_view, ordinary.resolve_view);
    submit_with_staging(queue(), staging, std::move(passes.encoder()));
  }
  auto a = read_back_texture(device(), queue(), tiled.resolve);
  auto b = read_back_texture(device(), queue(), ordinary.resolve);
  ASSERT_TRUE(a.has_value()) << a.error().message();
  ASSERT_TRUE(b.has_value()) << b.error().message();
  // Every pixel, those along the live rectangle's edges too.
  std::size_t painted = 0, dots = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const testing::Rgba got = testing::pixel_at(*a, kWidth, x, y);
      const testing::Rgba want = testing::pixel_at(*b, kWidth, x, y);
      ASSERT_TRUE(testing::near(got, want)) << x << ", " << y << ": " << got.r << " " << got.g << " " << got.b << " "
                                            << got.a << " against " << want.r << " " << want.g << " " << want.b
                                            << " " << want.a;
      if (want.r > 200 && want.g < 100) painted += 1;
      if (want.r == want.g && want.g == want.b && want.r > 0x30) dots += 1;
    }
  }
  EXPECT_GT(painted, 10000u) << "the scene shows";
  EXPECT_GT(dots, 20u) << "the dot grid shows";
}

// Whole canvas frames through `Gpu::render` into an offscreen target.
class TiledCanvasFrames : public tiles_testing::HeadlessGpuTest {
 protected:
  static constexpr std::uint32_t kSize = 512;

  // How many pixels of two whole frames are not near each other.
  static std::size_t differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t differing = 0;
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        if (!testing::near(testing::pixel_at(a, kSize, x, y), testing::pixel_at(b, kSize, x, y))) differing += 1;
      }
    }
    return differing;
  }

  void SetUp() override {
    HeadlessGpuTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    gpu->resize(kSize, kSize);
    target = testing::OffscreenTarget::create(device(), kSize, kSize);
  }

  // One canvas frame drawn (never only the overlays over a kept picture),
  // with tiling switched on first, as a large scene would have it.
  FrameStats frame(const domain::Document& document, const domain::SceneId& scene, bool tiling = true) {
    if (tiling) gpu->canvas_tiles().set_auto_on(true);
    auto stats = gpu->render_canvas(document, scene, camera, selection::OverlayStack{}, meshes,
                                    std::optional<gpu::Texture>(target.resolve));
    EXPECT_TRUE(stats.has_value());
    return stats.value_or(FrameStats{});
  }

  // Frames until every visible tile is cached; the next frame is tiled.
  void fill_tiles(const domain::Document& document, const domain::SceneId& scene) {
    frame(document, scene);  // a zoom seen for the first time: no plan
    // The plan's missing tiles are rendered, eight a frame.
    for (int i = 0; i < 4; ++i) {
      frame(document, scene);
      gpu->canvas_tiles().set_auto_on(true);
      const std::optional<TilePlan> plan = gpu->canvas_tiles().plan(camera);
      ASSERT_TRUE(plan.has_value());
      if (live_tiles(gpu->canvas_tiles(), *plan).empty()) return;
    }
    FAIL() << "visible tiles still missing";
  }

  std::vector<std::uint8_t> pixels() {
    auto read = read_back_texture(device(), queue(), target.resolve);
    EXPECT_TRUE(read.has_value());
    return read.value_or(std::vector<std::uint8_t>{});
  }

  camera::Camera2d camera = camera_at(0, 0, float(kSize), float(kSize));
  testing::OffscreenTarget target;
  import::ImportedMeshes meshes;
};

// A prompt note baked into the tiles still gets its run button, which only
// the note overlay draws: the tiled frame matches the ordinary one.
TEST_F(TiledCanvasFrames, CachedTilesWithANoteCardDrawItsOverlay) {
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  const domain::NodeId holder = fixture.add(at(scene_draw::testing::frame(480, 480, {0.2F, 0.3F, 0.8F, 1}), 16, 16));
  domain::Note note;
  note.kind = domain::NoteKind::Prompt;
  note.text = "Make it blue";
  fixture.add(at(scene_draw::new_node_owned_name("Note", domain::NodeData{note}), 100, 100), holder);
  const domain::SceneId id = document.add_scene(fixture.scene);

  fill_tiles(document, id);
  const bool noted = std::ranges::any_of(gpu->canvas_tiles().tiles(),
                                         [](const auto& entry) { return !entry.second.note_runs.empty(); });
  ASSERT_TRUE(noted) << "the note card is baked into a tile";
  const FrameStats tiled = frame(document, id);
  EXPECT_EQ(tiled.visited, 0u) << "nothing drawn live: the frame is composited";
  const std::vector<std::uint8_t> composited = pixels();
  ASSERT_FALSE(gpu->canvas_tiles().auto_on());
  const FrameStats ordinary = frame(document, id, false);
  EXPECT_GT(ordinary.visited, 0u);
  const std::vector<std::uint8_t> drawn = pixels();
  ASSERT_EQ(composited.size(), drawn.size());
  EXPECT_EQ(differing_pixels(composited, drawn), 0u);
}

// An image inside an instanced scene baked into a tile: the tile and the
// frame composited from it ask for the image, and once the image loader has
// brought it the tile shows it.
TEST_F(TiledCanvasFrames, ImagesOfInstancedScenesInTilesAreAskedForAndShown) {
  domain::Document document = domain::Document::untitled();
  const std::vector<std::uint8_t> bytes{230, 20, 40, 255};
  const domain::AssetId asset = domain::AssetId::from_content(bytes);
  SceneFixture component;
  domain::Node picture = scene_draw::testing::frame(40, 40);
  picture.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{asset}}};
  component.add(at(picture, 0, 0));
  const domain::SceneId component_id = document.add_scene(component.scene);
  SceneFixture page;
  domain::SceneInstance instance;
  instance.scene = component_id;
  instance.size = {120, 120};
  page.add(at(scene_draw::new_node_owned_name("Instance", domain::NodeData{instance}), 60, 60));
  const domain::SceneId id = document.add_scene(page.scene);
  const testing::Rgba red{230, 20, 40, 255};

  fill_tiles(document, id);
  const auto tile = gpu->canvas_tiles().tiles().find(TileKey::at(1.0F, 0, 0));
  ASSERT_NE(tile, gpu->canvas_tiles().tiles().end());
  EXPECT_EQ(tile->second.assets, std::vector<domain::AssetId>{asset}) << "the instanced scene's image";
  EXPECT_EQ(frame(document, id).visited, 0u) << "composited";
  EXPECT_TRUE(gpu->needed_assets().contains(asset));
  const testing::Rgba placeholder = testing::pixel_at(pixels(), kSize, 120, 120);
  EXPECT_FALSE(testing::near(placeholder, red)) << "not loaded yet";

  // What the window's image loader does with the images a frame needs.
  for (const domain::AssetId& needed : std::vector<domain::AssetId>(gpu->needed_assets().begin(),
                                                                    gpu->needed_assets().end())) {
    ASSERT_EQ(needed, asset);
    auto decoded = application::images::DecodedImage::new_rgba8_srgb(
        1, 1, application::images::PixelBuffer::copy_of(bytes));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(gpu->upload_image(needed, std::move(*decoded)));
  }
  fill_tiles(document, id);
  EXPECT_EQ(frame(document, id).visited, 0u);
  const testing::Rgba shown = testing::pixel_at(pixels(), kSize, 120, 120);
  EXPECT_TRUE(testing::near(shown, red)) << shown.r << " " << shown.g << " " << shown.b << " " << shown.a;
}

// Instances two and three levels deep on the canvas, drawn straight and
// composited from tiles: an instance of a red square, one of a scene that
// instances it, and one of a scene instancing that. The canvas, as every
// export, expands two levels of nested instances and drops the third; the
// open scene itself is no instance and spends none of them.
TEST_F(TiledCanvasFrames, NestedInstancesShowTwoLevelsDeepDrawnStraightAndFromTiles) {
  domain::Document document = domain::Document::untitled();
  const auto instance_of = [](const domain::SceneId& scene) {
    domain::SceneInstance instance;
    instance.scene = scene;
    instance.size = {100, 100};
    return scene_draw::new_node_owned_name("Instance", domain::NodeData{instance});
  };
  SceneFixture square;
  square.add(scene_draw::testing::frame(100, 100, {1, 0, 0, 1}));
  const domain::SceneId red = document.add_scene(square.scene);
  SceneFixture once;
  once.add(instance_of(red));
  const domain::SceneId one = document.add_scene(once.scene);
  SceneFixture twice;
  twice.add(instance_of(one));
  const domain::SceneId two = document.add_scene(twice.scene);
  SceneFixture page;
  page.add(at(instance_of(red), 20, 20));
  const domain::NodeId nested = page.add(at(instance_of(one), 180, 20));
  page.add(at(instance_of(two), 340, 20));
  const domain::SceneId id = document.add_scene(page.scene);

  const testing::Rgba shown_red{255, 0, 0, 255};
  struct Spot {
    const char* what;
    std::uint32_t x;
    bool red;
  };
  const std::array<Spot, 3> spots = {Spot{"the square", 70, true}, Spot{"one level down", 230, true},
                                     Spot{"a third level", 390, false}};
  const auto check = [&](const char* road) {
    const std::vector<std::uint8_t> drawn = pixels();
    for (const Spot& spot : spots) {
      const testing::Rgba got = testing::pixel_at(drawn, kSize, spot.x, 70);
      EXPECT_EQ(testing::near(got, shown_red), spot.red)
          << road << ", " << spot.what << ": " << got.r << " " << got.g << " " << got.b << " " << got.a;
    }
  };
  const FrameStats straight = frame(document, id, false);
  EXPECT_GT(straight.visited, 0u);
  EXPECT_EQ(straight.instances, 0u) << "2D instances are poured into the list, no target of their own";
  check("drawn straight");
  fill_tiles(document, id);
  EXPECT_EQ(frame(document, id).visited, 0u) << "composited";
  check("composited from tiles");
  // An edit makes the nested instance's tile live: its own list draws it.
  ASSERT_TRUE(document.scene_mut(id)->edit_node(nested, [](domain::Node& n) { n.transform.translation = {181, 20, 0}; }));
  EXPECT_GT(frame(document, id).visited, 0u) << "the edited tile is drawn live";
  check("drawn live over the tiles");
}

// A drop shadow and a half-opaque group (a layer) beside the view: the
// frames never draw them, only their ring tiles do, so those tiles make the
// shadow mask and the layer texture themselves. They are kept complete, and
// once the view pans over them the composited frame matches the ordinary
// one.
TEST_F(TiledCanvasFrames, RingTilesRenderTheirShadowsAndLayersAndStayCached) {
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(200, 200, {0.2F, 0.3F, 0.8F, 1}), 40, 40));
  domain::Node card = at(scene_draw::testing::frame(100, 80, {1, 0.9F, 0.2F, 1}), 570, 70);  // tile (2, 0)
  card.effects.push_back(scene_draw::testing::drop_shadow({8, 8}, 6, 0));
  fixture.add(std::move(card));
  domain::Node faded = at(scene_draw::testing::group(), 570, 320);  // tile (2, 1)
  faded.opacity = 0.5F;
  const domain::NodeId group = fixture.add(std::move(faded));
  fixture.add(scene_draw::testing::frame(60, 60, {1, 0, 0, 1}), group);
  fixture.add(at(scene_draw::testing::frame(60, 60, {0, 1, 0, 1}), 30, 30), group);
  const domain::SceneId id = document.add_scene(fixture.scene);

  const TileKey shadowed = TileKey::at(1.0F, 2, 0);
  const TileKey layered = TileKey::at(1.0F, 2, 1);
  const auto cached = [&](const TileKey& key) {
    const auto found = gpu->canvas_tiles().tiles().find(key);
    return found != gpu->canvas_tiles().tiles().end() && found->second.complete;
  };
  // The first frame has no plan, the next ones render eight tiles each.
  for (int i = 0; i < 5 && !(cached(shadowed) && cached(layered)); ++i) {
    frame(document, id);
  }
  EXPECT_TRUE(cached(shadowed)) << "the shadow's tile is kept";
  EXPECT_TRUE(cached(layered)) << "the layer's tile is kept";
  if (HasFailure()) return;

  camera = camera_at(256, 0, float(kSize), float(kSize));
  const FrameStats tiled = frame(document, id);
  EXPECT_EQ(tiled.visited, 0u) << "composited from cached tiles only";
  const std::vector<std::uint8_t> composited = pixels();
  ASSERT_FALSE(gpu->canvas_tiles().auto_on());
  const FrameStats ordinary = frame(document, id, false);
  EXPECT_GT(ordinary.visited, 0u);
  EXPECT_GT(ordinary.ready_shadows, 0u);
  EXPECT_GT(ordinary.ready_layers, 0u);
  const std::vector<std::uint8_t> drawn = pixels();
  ASSERT_EQ(composited.size(), drawn.size());
  std::size_t differing = 0, shadow = 0, layer = 0;
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      const testing::Rgba want = testing::pixel_at(drawn, kSize, x, y);
      if (!testing::near(testing::pixel_at(composited, kSize, x, y), want)) differing += 1;
      // Right of the card (screen x 314 to 414) its shadow darkens the
      // background; in the group's red child (screen x 314 to 374, y 320
      // to 380, the green one from x 344, y 350) red shows at half strength.
      if (x >= 416 && x < 420 && y >= 90 && y < 140 && want.r + 4 < 0x17) shadow += 1;
      if (x >= 319 && x < 339 && y >= 325 && y < 345 && want.r > 100 && want.r < 240 && want.g < 60) layer += 1;
    }
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(shadow, 100u) << "the shadow shows";
  EXPECT_GT(layer, 300u) << "the group shows at half opacity";
}

// A shadow blurred by 30 draws out to 90 past its card, while the card's
// visual bounds count 30. The card sits in tile (1, 1) with its bounds
// short of tile (2, 1) and its shadow's tail across it; moved away, that
// tile must not keep the old tail: the tiled frame matches the ordinary one.
TEST_F(TiledCanvasFrames, AMovedShadowLeavesNoTailInTheTilesItsReachCrossed) {
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(1024, 1024, {1, 1, 1, 1}), 0, 0));
  domain::Node card = at(scene_draw::testing::frame(60, 68, {0.2F, 0.3F, 0.8F, 1}), 418, 350);
  card.effects.push_back(domain::Effect{domain::Effect::DropShadow{{0, 0}, 30, 0, {0, 0, 0, 1}, true}});
  const domain::NodeId moved = fixture.add(std::move(card));
  const domain::SceneId id = document.add_scene(fixture.scene);
  // Nine visible tiles, (0, 0) to (2, 2), so that two dropped ones still
  // leave a tiled frame.
  camera = camera_at(128, 128, float(kSize), float(kSize));

  // Scene x 514 at the card's middle height, in tile (2, 1).
  constexpr std::uint32_t kTailX = 514 - 128, kTailY = 384 - 128;
  fill_tiles(document, id);
  if (HasFatalFailure()) return;
  EXPECT_EQ(frame(document, id).visited, 0u) << "composited";
  const testing::Rgba shaded = testing::pixel_at(pixels(), kSize, kTailX, kTailY);
  EXPECT_LT(shaded.r, 248) << "the shadow's tail shows in tile (2, 1)";
  ASSERT_TRUE(document.scene_mut(id)->edit_node(moved, [](domain::Node& n) { n.transform.translation.x -= 60; }));
  const FrameStats tiled = frame(document, id);
  EXPECT_GT(tiled.visited, 0u) << "the edited tiles are drawn live";
  EXPECT_TRUE(gpu->canvas_tiles().tiles().contains(TileKey::at(1.0F, 0, 1))) << "tiles the shadow never reached stay";
  const std::vector<std::uint8_t> composited = pixels();
  const FrameStats ordinary = frame(document, id, false);
  EXPECT_GT(ordinary.ready_shadows, 0u);
  const std::vector<std::uint8_t> drawn = pixels();
  ASSERT_EQ(composited.size(), drawn.size());
  std::size_t differing = 0;
  std::string first;
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      const testing::Rgba got = testing::pixel_at(composited, kSize, x, y);
      const testing::Rgba want = testing::pixel_at(drawn, kSize, x, y);
      if (testing::near(got, want)) continue;
      if (differing++ == 0) first = fmt::format("{}, {}: {} against {}", x, y, got.r, want.r);
    }
  }
  EXPECT_EQ(differing, 0u) << "first at " << first;
  EXPECT_GT(testing::pixel_at(drawn, kSize, kTailX, kTailY).r, 250) << "the moved shadow ends short of tile (2, 1)";
}

// Thousands of half-opaque cards on fractional places, some across every
// tile edge. After an edit of one card the tile under it is drawn live and
// its neighbours composited: the frame matches the ordinary drawing of the
// same view everywhere, the pixels just outside the live rectangle's edges
// too, whether it is drawn whole or over the retained canvas, all of the
// live rectangle or only the edited card's part of it, and whether the
// target takes the changed pixels or all of them.
TEST_F(TiledCanvasFrames, AnEditedTileDrawnLiveLeavesNoSeamAtItsEdges) {
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  domain::NodeId edited;
  for (int row = 0; row < 70; ++row) {
    for (int column = 0; column < 70; ++column) {
      const float x = 3.3F + float(column) * 33.3F, y = 2.6F + float(row) * 33.3F;
      const domain::NodeId id =
          fixture.add(at(scene_draw::testing::frame(30.4F, 29.3F, {0.25F, 0.7F, 0.35F, 0.85F}), x, y));
      if (row == 11 && column == 11) edited = id;
    }
  }
  const domain::SceneId id = document.add_scene(fixture.scene);
  const auto paint = [&](domain::Rgba colour) {
    ASSERT_TRUE(document.scene_mut(id)->edit_node(
        edited, [&](domain::Node& n) { n.data.get_if<domain::Frame>()->fill = domain::Paint::one(colour); }));
  };
  // The live rectangle's corner off the rasteriser's 64-pixel blocks.
  camera = camera_at(100, 90, float(kSize), float(kSize));

  struct Case {
    const char* name;
    bool drawn_live_before;  // the card's tile was drawn live in the frame before
    bool forget_picture;     // no retained picture: the frame is drawn whole
    bool fresh_target;       // the target takes every pixel
  };
  for (const Case& c : {Case{"drawn whole", false, true, false},
                        Case{"over the retained canvas", false, false, false},
                        Case{"over the retained canvas, into a fresh target", false, false, true},
                        Case{"the card's part over the retained canvas, into a fresh target", true, false, true}}) {
    SCOPED_TRACE(c.name);
    fill_tiles(document, id);
    if (HasFatalFailure()) return;
    EXPECT_EQ(frame(document, id).visited, 0u) << "composited";
    if (c.drawn_live_before) {
      paint({0.3F, 0.3F, 0.9F, 0.85F});
      EXPECT_GT(frame(document, id).visited, 0u);
    }
    paint({0.9F, 0.2F, 0.3F, 0.85F});
    if (c.fresh_target) target = testing::OffscreenTarget::create(device(), kSize, kSize);
    if (c.forget_picture) {
      // A text preview set and taken back drops the kept picture.
      gpu->set_text_preview(TextPreview{domain::SceneId::fresh(), domain::NodeId::fresh(), {}});
      gpu->set_text_preview(std::nullopt);
    }
    const FrameStats tiled = frame(document, id);
    EXPECT_GT(tiled.visited, 0u) << "the edited tile is drawn live";
    EXPECT_LT(tiled.visited - tiled.culled, 2000u) << "its neighbours are composited";
    const std::vector<std::uint8_t> composited = pixels();
    gpu->canvas_tiles().set_auto_on(false);
    target = testing::OffscreenTarget::create(device(), kSize, kSize);
    EXPECT_GE(frame(document, id, false).visited, 4900u) << "drawn ordinarily";
    const std::vector<std::uint8_t> drawn = pixels();
    ASSERT_EQ(composited.size(), drawn.size());
    std::size_t differing = 0;
    std::string first;
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        const testing::Rgba got = testing::pixel_at(composited, kSize, x, y);
        const testing::Rgba want = testing::pixel_at(drawn, kSize, x, y);
        if (testing::near(got, want)) continue;
        if (differing++ < 4) {
          first += fmt::format(" ({}, {}: {} {} {} against {} {} {})", x, y, got.r, got.g, got.b, want.r, want.g,
                               want.b);
        }
      }
    }
    EXPECT_EQ(differing, 0u) << first;
    paint({0.25F, 0.7F, 0.35F, 0.85F});  // as it was, for the next case
  }
}

// A view whose corner lies between whole pixels of the zoomed scene: the
// tiles lie on whole pixels, so a tiled frame draws with the camera moved
// onto them. The ordinary frames before tiling switches on and after it
// switches off draw the same picture: nothing jumps by the fraction.
TEST_F(TiledCanvasFrames, ThePictureStaysPutWhenTilingSwitchesOnAndOff) {
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  fixture.add(at(scene_draw::testing::frame(150, 90, {0.8F, 0.2F, 0.2F, 1}), 40, 30));
  fixture.add(at(scene_draw::testing::frame(60, 200, {0.2F, 0.3F, 0.8F, 1}), 230, 60));
  fixture.add(at(scene_draw::testing::frame(90, 30, {0.9F, 0.8F, 0.1F, 1}), 80, 250));
  const domain::SceneId id = document.add_scene(fixture.scene);
  // The corner at zoomed pixel (100.4, 37.7).
  camera = camera_at(100.4, 37.7, float(kSize), float(kSize), 1.5F);

  const auto compare = [&](const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    std::size_t differing = 0;
    std::string first;
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        const testing::Rgba a = testing::pixel_at(got, kSize, x, y);
        const testing::Rgba b = testing::pixel_at(want, kSize, x, y);
        if (testing::near(a, b)) continue;
        if (differing++ > 0) continue;
        first = fmt::format("{}, {}: {} {} {} against {} {} {}", x, y, a.r, a.g, a.b, b.r, b.g, b.b);
      }
    }
    EXPECT_EQ(differing, 0u) << "first at " << first;
  };

  EXPECT_GT(frame(document, id, false).visited, 0u);
  ASSERT_FALSE(gpu->canvas_tiles().auto_on());
  const std::vector<std::uint8_t> before = pixels();
  fill_tiles(document, id);
  if (HasFatalFailure()) return;
  EXPECT_EQ(frame(document, id).visited, 0u) << "composited";
  const std::vector<std::uint8_t> tiled = pixels();
  ASSERT_FALSE(gpu->canvas_tiles().auto_on()) << "a small scene switches tiling off";
  target = testing::OffscreenTarget::create(device(), kSize, kSize);
  EXPECT_GT(frame(document, id, false).visited, 0u);
  const std::vector<std::uint8_t> after = pixels();
  {
    SCOPED_TRACE("the tiled frame against the frame before");
    compare(tiled, before);
  }
  {
    SCOPED_TRACE("the frame after against the tiled one");
    compare(after, tiled);
  }
}

// Two tiles drawn live, apart, each with an image-filled card edited in
// it: each live rectangle shows its own card's image, as the ordinary
// drawing does.
TEST_F(TiledCanvasFrames, EachLiveRectangleShowsItsOwnImages) {
  domain::Document document = domain::Document::untitled();
  const std::vector<std::uint8_t> red{230, 20, 40, 255}, blue{30, 60, 220, 255};
  const domain::AssetId first = domain::AssetId::from_content(red);
  const domain::AssetId second = domain::AssetId::from_content(blue);
  for (const auto& [asset, bytes] : {std::pair{first, red}, std::pair{second, blue}}) {
    auto decoded = application::images::DecodedImage::new_rgba8_srgb(
        1, 1, application::images::PixelBuffer::copy_of(bytes));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(gpu->upload_image(asset, std::move(*decoded)));
  }
  SceneFixture fixture;
  const auto card = [&](const domain::AssetId& asset, float x, float y) {
    domain::Node node = scene_draw::testing::frame(60, 50);
    node.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{asset}}};
    return fixture.add(at(std::move(node), x, y));
  };
  // In tiles (0, 0) and (2, 2), with a plain card beside each.
  const domain::NodeId a = card(first, 120, 110);
  const domain::NodeId b = card(second, 540, 520);
  fixture.add(at(scene_draw::testing::frame(40, 40, {0.2F, 0.7F, 0.3F, 1}), 200, 200));
  fixture.add(at(scene_draw::testing::frame(40, 40, {0.2F, 0.7F, 0.3F, 1}), 540, 620));
  const domain::SceneId id = document.add_scene(fixture.scene);
  camera = camera_at(100, 90, float(kSize), float(kSize));

  fill_tiles(document, id);
  if (HasFatalFailure()) return;
  for (const domain::NodeId& moved : {a, b}) {
    ASSERT_TRUE(document.scene_mut(id)->edit_node(moved, [](domain::Node& n) { n.transform.translation.x += 5; }));
  }
  const FrameStats tiled = frame(document, id);
  EXPECT_GT(tiled.visited, 0u) << "drawn live";
  const std::vector<std::uint8_t> composited = pixels();
  gpu->canvas_tiles().set_auto_on(false);
  EXPECT_GT(frame(document, id, false).visited, 0u) << "drawn ordinarily";
  const std::vector<std::uint8_t> drawn = pixels();
  // The cards' middles: (155, 135) and (575, 545) in the scene.
  for (const auto& [x, y, want] : {std::tuple{155u - 100u, 135u - 90u, testing::Rgba{230, 20, 40, 255}},
                                   std::tuple{575u - 100u, 545u - 90u, testing::Rgba{30, 60, 220, 255}}}) {
    SCOPED_TRACE(fmt::format("{}, {}", x, y));
    const testing::Rgba got = testing::pixel_at(composited, kSize, x, y);
    EXPECT_TRUE(testing::near(got, want)) << got.r << " " << got.g << " " << got.b;
    const testing::Rgba ordinary = testing::pixel_at(drawn, kSize, x, y);
    EXPECT_TRUE(testing::near(ordinary, want)) << ordinary.r << " " << ordinary.g << " " << ordinary.b;
  }
}

// The upload of one card's image, drawn until then as a placeholder, drops
// only the cached tiles that draw it: the other card's tile is kept as it
// was, and the view composited again shows the image and matches the same
// view drawn whole.
TEST_F(TiledCanvasFrames, AnUploadRedrawsOnlyTheTilesDrawingItsImage) {
  domain::Document document = domain::Document::untitled();
  const std::vector<std::uint8_t> red{230, 20, 40, 255}, blue{30, 60, 220, 255};
  const domain::AssetId first = domain::AssetId::from_content(red);
  const domain::AssetId second = domain::AssetId::from_content(blue);
  const auto upload = [&](const domain::AssetId& asset, const std::vector<std::uint8_t>& bytes) {
    auto decoded = application::images::DecodedImage::new_rgba8_srgb(
        1, 1, application::images::PixelBuffer::copy_of(bytes));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(gpu->upload_image(asset, std::move(*decoded)));
  };
  upload(second, blue);
  SceneFixture fixture;
  for (const auto& [asset, x, y] : {std::tuple{first, 60.0F, 50.0F}, std::tuple{second, 320.0F, 300.0F}}) {
    domain::Node node = scene_draw::testing::frame(60, 50);
    node.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Image{asset}}};
    fixture.add(at(std::move(node), x, y));
  }
  const domain::SceneId id = document.add_scene(fixture.scene);
  const TileKey drawing = TileKey::at(1.0F, 0, 0);
  const TileKey other = TileKey::at(1.0F, 1, 1);

  fill_tiles(document, id);
  if (HasFatalFailure()) return;
  const CanvasTiles& tiles = gpu->canvas_tiles();
  ASSERT_TRUE(tiles.tiles().contains(drawing));
  ASSERT_TRUE(tiles.tiles().contains(other));
  EXPECT_EQ(tiles.tiles().at(drawing).assets, std::vector<domain::AssetId>{first});
  const gpu::Texture kept = tiles.tiles().at(other).texture;
  EXPECT_EQ(frame(document, id).visited, 0u) << "composited";
  const testing::Rgba placeholder = testing::pixel_at(pixels(), kSize, 90, 75);
  EXPECT_FALSE(testing::near(placeholder, testing::Rgba{230, 20, 40, 255})) << "not loaded yet";

  upload(first, red);
  EXPECT_FALSE(tiles.tiles().contains(drawing)) << "it draws the uploaded image";
  ASSERT_TRUE(tiles.tiles().contains(other));
  fill_tiles(document, id);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(tiles.tiles().contains(other));
  EXPECT_TRUE(tiles.tiles().at(other).texture == kept) << "the other card's tile is never rendered again";
  EXPECT_EQ(frame(document, id).visited, 0u) << "composited";
  const std::vector<std::uint8_t> composited = pixels();
  gpu->canvas_tiles().set_auto_on(false);
  EXPECT_GT(frame(document, id, false).visited, 0u) << "drawn whole";
  const std::vector<std::uint8_t> drawn = pixels();
  ASSERT_EQ(composited.size(), drawn.size());
  for (const auto& [x, y, want] : {std::tuple{90u, 75u, testing::Rgba{230, 20, 40, 255}},
                                   std::tuple{350u, 325u, testing::Rgba{30, 60, 220, 255}}}) {
    SCOPED_TRACE(fmt::format("{}, {}", x, y));
    const testing::Rgba got = testing::pixel_at(composited, kSize, x, y);
    EXPECT_TRUE(testing::near(got, want)) << got.r << " " << got.g << " " << got.b;
  }
  EXPECT_EQ(differing_pixels(composited, drawn), 0u);
}

// A small scene drawn tiled switches tiling off and leaves a picture worth
// keeping; after an edit the touched tile is drawn live, stays owed as
// pending work, and the picture is not kept.
TEST_F(TiledCanvasFrames, SmallScenesSwitchTilingOffAndLiveTilesAreNotRetainable) {
  domain::Document document = domain::Document::untitled();
  SceneFixture fixture;
  const domain::NodeId moved = fixture.add(at(scene_draw::testing::frame(40, 40, {1, 0, 0, 1}), 60, 60));
  fixture.add(at(scene_draw::testing::frame(40, 40, {0, 1, 0, 1}), 400, 400));
  const domain::SceneId id = document.add_scene(fixture.scene);

  fill_tiles(document, id);
  EXPECT_EQ(frame(document, id).visited, 0u);
  EXPECT_FALSE(gpu->canvas_tiles().auto_on()) << "far below 2000 drawn nodes";
  EXPECT_TRUE(gpu->canvas_retainable());

  ASSERT_TRUE(document.scene_mut(id)->edit_node(moved, [](domain::Node& n) { n.transform.translation = {70, 70, 0}; }));
  const FrameStats live = frame(document, id);
  EXPECT_GT(live.visited, 0u) << "the edited tile is drawn live";
  EXPECT_EQ(gpu->canvas_tiles().tiles().count(TileKey::at(1.0F, 0, 0)), 0u);
  EXPECT_GE(gpu->canvas_tiles().pending(), 1u) << "the hot tile is still owed";
  EXPECT_FALSE(gpu->canvas_retainable());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
