// The tile cache without drawing: how a camera maps to tiles, how edits and
// damage decide what needs rendering, eviction, memory pressure and the
// automatic switch.

#include "renderer/core/tiles/canvas_tiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "renderer/core/tiles/tiles_testing.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::Rect;
using tiles_testing::camera_at;


// Tiling on and the zoom seen twice, so plans are answered.
CanvasTiles steady_tiles(const camera::Camera2d& camera) {
  CanvasTiles tiles;
  tiles.set_auto_on(true);
  // The first call has no earlier zoom to compare with; the second finds the same bits and makes
  // the zoom steady. The repeated centre leaves the pan at zero.
  tiles.record_motion(camera);
  tiles.record_motion(camera);
  return tiles;
}

// Carries no texture. The cache charges a fixed size per tile, so the byte counts can be tested
// without a device.
CachedTile tile_used_in(std::uint64_t frame, bool complete = true) {
  CachedTile tile;
  tile.last_used = frame;
  tile.complete = complete;
  return tile;
}

// Sorted, so that the table below checks which tiles are visible and not their order.
std::vector<std::pair<int, int>> columns_rows(const TilePlan& plan) {
  std::vector<std::pair<int, int>> out;
  for (const VisibleTile& tile : plan.visible) out.emplace_back(tile.key.tx, tile.key.ty);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CanvasTilesPlan, MapsTheViewportOntoTheTileGrid) {
  struct Case {
    const char* name;
    double ox, oy;
    float width, height, zoom;
    std::vector<std::pair<int, int>> tiles;
  };
  // The far edges are exclusive. In the first case pixels -1 to 255 touch columns floor(-1 / 256)
  // = -1 and floor(254.999999 / 256) = 0. In the fourth, x runs from -300 to just under -200,
  // which gives columns -2 and -1. The empty viewport ends just left of 0, so its last column lies
  // before its first.
  const std::vector<Case> cases = {
      {"origin one pixel left of zero", -1, 0, 256, 256, 1, {{-1, 0}, {0, 0}}},
      {"exactly two columns wide", 0, 0, 512, 256, 1, {{0, 0}, {1, 0}}},
      {"one pixel into the next row", 0, 1, 256, 256, 2, {{0, 0}, {0, 1}}},
      {"negative rows and columns", -300, -10, 100, 100, 1, {{-2, -1}, {-2, 0}, {-1, -1}, {-1, 0}}},
      {"an empty viewport", 0, 0, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const camera::Camera2d camera = camera_at(c.ox, c.oy, c.width, c.height, c.zoom);
    const std::optional<TilePlan> plan = steady_tiles(camera).plan(camera);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(columns_rows(*plan), c.tiles);
    for (const VisibleTile& tile : plan->visible) {
      // Exact equality holds because the origins in the table are whole pixels, which rounding in
      // plan() leaves alone.
      EXPECT_EQ(tile.x0, tile.key.tx * 256.0 - c.ox);
      EXPECT_EQ(tile.y0, tile.key.ty * 256.0 - c.oy);
      EXPECT_EQ(tile.x1, tile.x0 + 256);
      EXPECT_EQ(tile.y1, tile.y0 + 256);
      EXPECT_EQ(tile.key.zoom(), c.zoom);
    }
  }
}

TEST(CanvasTilesPlan, SnapsTheCameraAndOrdersTilesByDistanceAndTheRingByMotion) {
  // A centre off the pixel grid: the origin rounds half away from zero.
  camera::Camera2d camera;
  camera.zoom = 1.0F;
  camera.viewport = {600, 300};
  camera.center = {300.5F, 150.25F};
  CanvasTiles tiles = steady_tiles(camera);
  camera::Camera2d moved = camera;
  moved.center.x += 10;  // panning right
  // Repeats the zoom but shifts the centre, so the plan is still answered, now with a pan of (10,
  // 0).
  tiles.record_motion(moved);
  const std::optional<TilePlan> plan = tiles.plan(moved);
  ASSERT_TRUE(plan.has_value());
  // o = round(310.5 - 300, 150.25 - 150) = (11, 0).
  EXPECT_EQ(plan->snapped.center.x, 311.0F);
  // The vertical origin of 0.25 rounds to 0, which moves the centre from 150.25 to 0 + 150.
  EXPECT_EQ(plan->snapped.center.y, 150.0F);
  EXPECT_EQ(plan->snapped.viewport, moved.viewport);
  EXPECT_EQ(plan->visible.front().x0, 256.0 - 11.0);

  // Columns 0..2, rows 0..1, nearest to the viewport's middle first.
  std::vector<std::pair<int, int>> order;
  // The viewport's middle is (300, 150). Tile (1, 0) has its centre at (373, 128), so its squared
  // distance is 73² + 22² = 5813; tile (0, 0), centred at (117, 128), comes to 33973. Row 1 lies
  // 234 pixels below the middle, which puts (1, 1) third with 60085.
  for (const VisibleTile& tile : plan->visible) order.emplace_back(tile.key.tx, tile.key.ty);
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 0}, {0, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}}));

  // The ring: 5 × 4 around 3 × 2, the column ahead of the pan first.
  ASSERT_EQ(plan->ring.size(), 14u);
  // The visible columns have their middle at 1, so column 3 scores -(2 × 10) = -20 and column -1
  // scores 20, the largest value and therefore the last.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(plan->ring[i].tx, 3) << i;
  EXPECT_EQ(plan->ring.back().tx, -1);
  // The pan has no vertical part, so the four tiles of the column tie and fall back to key order,
  // rows -1 to 2.
  EXPECT_TRUE(std::is_sorted(plan->ring.begin(), plan->ring.begin() + 4));

  // Four tiles at equal distances come in key order.
  const camera::Camera2d square = camera_at(0, 0, 512, 512);
  // Each tile's centre is 128 pixels from the middle on both axes, a squared distance of 32768.
  // Keys compare the column before the row, which puts (0, 1) ahead of (1, 0).
  const std::optional<TilePlan> even = steady_tiles(square).plan(square);
  ASSERT_TRUE(even.has_value());
  order.clear();
  for (const VisibleTile& tile : even->visible) order.emplace_back(tile.key.tx, tile.key.ty);
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

TEST(CanvasTilesPlan, AnswersNothingWhileOffOrDuringAZoomToAnUncachedLevel) {
  const camera::Camera2d camera = camera_at(0, 0, 256, 256, 1.0F);
  CanvasTiles off;
  // Two calls make the zoom steady, so the refusal below can only come from tiling being off.
  off.record_motion(camera);
  off.record_motion(camera);
  EXPECT_FALSE(off.plan(camera).has_value());

  CanvasTiles tiles = steady_tiles(camera);
  // The next float above 1 is the smallest possible change of zoom, and levels are told apart by
  // bit pattern.
  const camera::Camera2d zoomed = camera_at(0, 0, 256, 256, std::nextafter(1.0F, 2.0F));
  tiles.record_motion(zoomed);
  EXPECT_FALSE(tiles.zoom_steady());
  EXPECT_FALSE(tiles.plan(zoomed).has_value()) << "a zoom differing in one bit is another level";

  // A cached tile at exactly that zoom answers at once...
  tiles.adopt(TileKey::at(zoomed.zoom, 5, 5), tile_used_in(0));
  // Tile (5, 5) is outside this viewport; the check asks only whether some tile has this zoom.
  EXPECT_TRUE(tiles.plan(zoomed).has_value());
  // ...and without one, a zoom held for a second frame does.
  CanvasTiles held = steady_tiles(camera);
  // The first call registers the change and the second repeats it, which makes the zoom steady
  // with nothing cached.
  held.record_motion(zoomed);
  held.record_motion(zoomed);
  EXPECT_TRUE(held.plan(zoomed).has_value());
}

TEST(CanvasTilesDamage, EditsInvalidateByThePaddedRectangleAndStayLiveForThreeFrames) {
  CanvasTiles tiles;
  // Generation 0 is also the initial value, so this only advances the counter to frame 1.
  tiles.begin_frame(0);
  // Zoom 2: tile (0, 0) covers scene 0..128, padded by 1 scene unit.
  const TileKey key = TileKey::at(2.0F, 0, 0);
  struct Case {
    const char* name;
    Rect rect;
    bool hit;
  };
  for (const Case& c : {Case{"inside", {10, 10, 20, 20}, true},
                        Case{"touching the padded border", {129, 0, 140, 10}, true},
                        Case{"just beyond the border", {129.01F, 0, 140, 10}, false},
                        Case{"above and left, on the border", {-5, -5, -1, -1}, true}}) {
    SCOPED_TRACE(c.name);
    // Adopted anew in each pass, because a hit removes the tile and the end of the pass empties
    // the cache.
    tiles.adopt(key, tile_used_in(tiles.frame()));
    tiles.invalidate(TileInvalidation::of({c.rect}));
    EXPECT_EQ(!tiles.tiles().contains(key), c.hit);
    EXPECT_EQ(tiles.bytes(), c.hit ? 0u : kTileBytes);
    tiles.invalidate(TileInvalidation::all());
  }

  // Damage counts against the exact tile rectangle: the border alone does
  // not hold the tile back.
  tiles.add_damage({{129, 0, 140, 10}});
  // The exact tile ends at 128 and this damage begins at 129, so the two do not overlap, although
  // the same rectangle did invalidate the tile above.
  EXPECT_TRUE(tiles.needs_render(key));
  tiles.add_damage({{100, 100, 110, 110}});
  for (int age = 0; age <= 3; ++age) {
    SCOPED_TRACE(fmt::format("{} frames after the edit", age));
    EXPECT_FALSE(tiles.needs_render(key));
    EXPECT_TRUE(tiles.is_hot(key));
    // Advances after the checks, so the passes see ages 0 to 3 and the loop leaves the counter
    // four frames past the edit. That last call also erases both damage entries.
    tiles.begin_frame(0);
  }
  EXPECT_TRUE(tiles.needs_render(key)) << "four frames after the edit";
  EXPECT_TRUE(tiles.damage().empty());

  // Cached and live keys never need a render; an invalidation frees a live key.
  tiles.adopt(key, tile_used_in(tiles.frame()));
  EXPECT_FALSE(tiles.needs_render(key));
  tiles.invalidate(TileInvalidation::nothing());
  EXPECT_FALSE(tiles.needs_render(key));
  tiles.invalidate(TileInvalidation::all());
  // The tile is gone and no damage is left, so neither reason to refuse a render applies.
  EXPECT_TRUE(tiles.needs_render(key));
}

TEST(CanvasTilesMemory, EvictionDropsIncompleteThenOldestThenLowestKey) {
  CanvasTiles tiles;
  // Three frames make room for last-use stamps of 0, 1 and 2 that all count as earlier.
  tiles.begin_frame(0);
  tiles.begin_frame(0);
  tiles.begin_frame(0);  // frame 3
  // 255 tiles used in frame 2, three older ones, and one incomplete.
  for (int i = 0; i < 255; ++i) tiles.adopt(TileKey::at(1.0F, i, 0), tile_used_in(2));
  // The budget of 64 MiB holds 256 tiles of 256 KiB, so the 259 adopted here are three too many.
  tiles.adopt(TileKey::at(1.0F, 9, 9), tile_used_in(1));
  tiles.adopt(TileKey::at(1.0F, 3, 9), tile_used_in(1));
  tiles.adopt(TileKey::at(1.0F, 0, 9), tile_used_in(0));
  tiles.adopt(TileKey::at(1.0F, 7, 7), tile_used_in(3, false));
  EXPECT_EQ(tiles.bytes(), 259 * kTileBytes);
  // Moves to frame 4, so that no stamp equals the current frame and each complete tile may be
  // evicted.
  tiles.begin_frame(0);  // nothing used in the current frame
  tiles.evict();
  // The incomplete tile goes first and leaves 258. Two more must follow: the one stamped 0, then
  // (3, 9), which ties with (9, 9) on stamp 1 but has the lower column.
  EXPECT_EQ(tiles.tiles().size(), 256u);
  EXPECT_EQ(tiles.bytes(), CanvasTiles::kByteBudget);
  EXPECT_FALSE(tiles.tiles().contains(TileKey::at(1.0F, 7, 7))) << "incomplete";
  EXPECT_FALSE(tiles.tiles().contains(TileKey::at(1.0F, 0, 9))) << "oldest";
  EXPECT_FALSE(tiles.tiles().contains(TileKey::at(1.0F, 3, 9))) << "lower key of the next oldest";
  EXPECT_TRUE(tiles.tiles().contains(TileKey::at(1.0F, 9, 9)));

  // Tiles used in the current frame are never evicted.
  tiles.adopt(TileKey::at(1.0F, 1, 1), tile_used_in(tiles.frame()));
  // Only columns 0 to 254 exist in row 0, so the last touch names a missing key and is ignored.
  // Tile (9, 9) stays the only one with an older stamp.
  for (int i = 0; i < 256; ++i) tiles.touch(TileKey::at(1.0F, i, 0));
  tiles.evict();
  EXPECT_EQ(tiles.tiles().size(), 256u) << "only the one from an earlier frame went";
  tiles.adopt(TileKey::at(1.0F, 2, 2), tile_used_in(tiles.frame()));
  // All 257 tiles carry the current frame, so evict() finds no candidate and gives up above the
  // budget.
  tiles.evict();
  EXPECT_EQ(tiles.tiles().size(), 257u) << "over budget for a frame";
  tiles.remove(TileKey::at(1.0F, 100, 100));
  EXPECT_EQ(tiles.bytes(), 257 * kTileBytes) << "removing a missing key does nothing";
}

TEST(CanvasTilesMemory, AMemoryPressureEventEmptiesTheCacheAtTheNextFrame) {
  CanvasTiles tiles;
  tiles.begin_frame(0);
  tiles.adopt(TileKey::at(1.0F, 0, 0), tile_used_in(1));
  tiles.set_pending_plan(TilePlan{});
  tiles.set_pending(5);
  // The generation is unchanged, so the tile survives, while the pending plan and count are reset
  // as in any new frame.
  tiles.begin_frame(0);
  EXPECT_EQ(tiles.tiles().size(), 1u);
  EXPECT_EQ(tiles.pending(), 0u);
  EXPECT_FALSE(tiles.pending_plan().has_value());
  tiles.begin_frame(1);
  EXPECT_TRUE(tiles.tiles().empty());
  EXPECT_EQ(tiles.bytes(), 0u);
  tiles.adopt(TileKey::at(1.0F, 0, 0), tile_used_in(3));
  // The generation was remembered by the call before, so passing 1 again is no longer a change.
  tiles.begin_frame(1);
  EXPECT_EQ(tiles.tiles().size(), 1u) << "the same generation keeps the cache";
}

TEST(CanvasTilesSwitch, DrawnNodesSwitchTilingOnAbove3999AndOffAt1999) {
  CanvasTiles tiles;
  struct Step {
    std::uint64_t drawn;
    bool on;
  };
  // The steps share one object and their order matters: 2000 and 3000 keep tiling on because 4000
  // switched it on, and 2500 keeps it off after 1999.
  for (const Step& s : {Step{3999, false}, Step{4000, true}, Step{2000, true}, Step{3000, true}, Step{1999, false},
                        Step{2500, false}}) {
    tiles.switch_by_drawn_nodes(s.drawn);
    EXPECT_EQ(tiles.auto_on(), s.on) << s.drawn;
  }
}

TEST(CanvasTilesMotion, PanIsTheCentresChangeAndTheZoomIsSteadyWhenItsBitsRepeat) {
  CanvasTiles tiles;
  tiles.record_motion(camera_at(0, 0, 100, 100, 1.0F));
  EXPECT_FALSE(tiles.zoom_steady());
  EXPECT_EQ(tiles.pan(), (base::Vec2{0, 0}));
  camera::Camera2d next = camera_at(0, 0, 100, 100, 1.0F);
  // Moves only the centre, so the zoom bits repeat and the difference of (3, -2) becomes the pan.
  next.center = {next.center.x + 3, next.center.y - 2};
  tiles.record_motion(next);
  EXPECT_TRUE(tiles.zoom_steady());
  EXPECT_EQ(tiles.pan(), (base::Vec2{3, -2}));
  tiles.hold_still();
  EXPECT_EQ(tiles.pan(), (base::Vec2{0, 0}));
}

TEST(TileLists, LayersWithBlendsOrBackgroundBlursCannotBeBakedAndNoteRunsCollectOnce) {
  // Gives each layer an empty list as content, because layer_is_cacheable looks through the
  // content for nested layers.
  const auto layer = [](std::uint8_t blend, std::vector<scene_draw::EffectRecord> effects) {
    scene_draw::LayerDraw draw;
    draw.blend_mode = blend;
    draw.effects = std::move(effects);
    draw.content = base::Shared<scene_draw::DrawList>(scene_draw::DrawList{});
    return draw;
  };
  scene_draw::EffectRecord blur;
  blur.kind = scene_draw::EffectRecord::BackgroundBlur;
  scene_draw::EffectRecord disabled_blur = blur;
  // Clears the bit that marks an effect as enabled; the kind alone does not rule a layer out.
  disabled_blur.enabled = 0;
  scene_draw::EffectRecord drop;
  struct Case {
    const char* name;
    scene_draw::LayerDraw layer;
    bool cacheable;
  };
  // The outer layer blends normally and has no effects, so only the recursion into its content can
  // refuse it.
  scene_draw::LayerDraw outer = layer(0, {});
  scene_draw::DrawList inner;
  inner.layers.push_back(layer(static_cast<std::uint8_t>(domain::BlendMode::Multiply), {}));
  outer.content = base::Shared<scene_draw::DrawList>(inner);
  for (const Case& c : {Case{"normal", layer(0, {drop}), true}, Case{"multiply", layer(2, {}), false},
                        Case{"background blur", layer(0, {drop, blur}), false},
                        Case{"disabled background blur", layer(0, {disabled_blur}), true},
                        Case{"multiply nested inside", outer, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layer_is_cacheable(c.layer), c.cacheable);
  }

  scene_draw::NoteDraw a;
  a.node = domain::NodeId::from_uuid(base::new_v7());
  a.run = 1;
  scene_draw::NoteDraw b = a;
  // Node and run stay the same and only the size differs, which is enough for the two notes to
  // count as distinct.
  b.size = {4, 5};
  scene_draw::DrawList nested;
  nested.notes = {a, b};
  scene_draw::DrawList list;
  list.notes = {b};
  scene_draw::LayerDraw holder = layer(0, {});
  holder.content = base::Shared<scene_draw::DrawList>(nested);
  list.layers.push_back(holder);
  // Starts with `a` already collected. The list's own notes add `b`, and the nested layer then
  // offers both again without effect, so the result also shows that earlier contents are kept.
  std::vector<scene_draw::NoteDraw> runs{a};
  collect_note_runs(list, runs);
  EXPECT_EQ(runs, (std::vector<scene_draw::NoteDraw>{a, b}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
