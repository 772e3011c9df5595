/*
 * Builds a canvas frame from cached tiles and draws the rest live. Uncached tiles are joined into
 * a few live rectangles, each with its own camera and draw list, and the cached tiles outside them
 * are composited by their index in the plan. `record_tile_composite` uploads the uniforms and one
 * instance buffer, tiles first and live rectangles after them. `record_tiles_over_live` uploads
 * nothing and reads that same buffer, so it must come later and with the same lists.
 * `settle_tiled_frame` may evict tiles, so it belongs after the recording.
 */
#include "renderer/core/tiles/tiled_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/core/frames/frame_damage.hpp"
#include "renderer/core/tiles/tile_filters.hpp"

namespace florn::renderer {

namespace tiled_frame_detail {

// A block of neighbouring tiles. It starts as a stretch of one row and grows downwards, so only
// its last row is kept, along with its bounds in viewport pixels.
struct Run {
  std::int32_t first_column = 0;
  std::int32_t last_column = 0;
  std::int32_t last_row = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::uint32_t saturate_u32(double value) {
  // Written as a negation so that NaN gives 0 too. Both range tests are needed because casting a
  // double outside the target's range is undefined: -3 gives 0, 5e9 gives the maximum and 7.9
  // gives 7.
  if (!(value > 0)) return 0;
  if (value >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

}  // namespace tiled_frame_detail

bool tiles_cover_plan(const CanvasTiles& tiles, const TilePlan& plan) {
  const auto missing = static_cast<std::uint64_t>(std::count_if(
      plan.visible.begin(), plan.visible.end(), [&](const VisibleTile& t) { return !tiles.tiles().contains(t.key); }));
  // True while at most a quarter is missing: of 20 visible tiles 5 may be absent (20 ≤ 20) but not
  // 6 (24 > 20). An empty plan counts as covered. A tile cached without all its textures counts as
  // present, since only its key is looked up.
  return missing * 4 <= plan.visible.size();
}

// Copied out of the lazy filter, so the result stays the same when the cache changes later.
std::vector<VisibleTile> live_tiles(const CanvasTiles& tiles, const TilePlan& plan) {
  std::vector<VisibleTile> live;
  for (const VisibleTile& tile : tiles_outside_set(plan.visible, tiles.tiles())) live.push_back(tile);
  return live;
}

// Joins neighbours within each row, then equal stretches of adjoining rows, and finally clips the
// blocks to the viewport in whole pixels.
std::vector<ScissorRect> live_rectangles(std::span<const VisibleTile> live, base::Vec2 viewport) {
  using tiled_frame_detail::Run;
  // The map visits rows from top to bottom, which the search for a block ending in the row above
  // depends on.
  std::map<std::int32_t, std::vector<VisibleTile>> rows;
  for (const VisibleTile& tile : live) rows[tile.key.ty].push_back(tile);

  std::vector<Run> rects;
  for (auto& [row, tiles] : rows) {
    std::sort(tiles.begin(), tiles.end(), [](const VisibleTile& a, const VisibleTile& b) { return a.key.tx < b.key.tx; });
    std::vector<Run> runs;
    for (const VisibleTile& tile : tiles) {
      // Columns 0, 1 and 3 give the runs 0–1 and 3–3. The sum is made in 64 bits, so the largest
      // column cannot overflow.
      if (!runs.empty() && std::int64_t{runs.back().last_column} + 1 == tile.key.tx) {
        Run& run = runs.back();
        run.last_column = tile.key.tx;
        run.x1 = std::max(run.x1, tile.x1);
        run.y1 = std::max(run.y1, tile.y1);
        continue;
      }
      runs.push_back({tile.key.tx, tile.key.tx, row, tile.x0, tile.y0, tile.x1, tile.y1});
    }
    for (const Run& run : runs) {
      // Blocks join only when their columns are identical, which keeps each one a rectangle: 0–1
      // below 0–1 extends it, while 0–2 below 0–1 starts a new block.
      const auto above = std::find_if(rects.begin(), rects.end(), [&](const Run& r) {
        return r.first_column == run.first_column && r.last_column == run.last_column &&
               std::int64_t{r.last_row} + 1 == row;
      });
      if (above == rects.end()) {
        rects.push_back(run);
        continue;
      }
      above->last_row = row;
      above->x1 = std::max(above->x1, run.x1);
      above->y1 = std::max(above->y1, run.y1);
    }
  }
  // Each rectangle needs its own scene walk, so five or more collapse into their common bounds.
  // Cached tiles inside those bounds are then drawn live, and `composite_tiles` leaves them out.
  if (rects.size() >= 5) {
    Run bounds = rects.front();
    for (const Run& r : rects) {
      bounds.x0 = std::min(bounds.x0, r.x0);
      bounds.y0 = std::min(bounds.y0, r.y0);
      bounds.x1 = std::max(bounds.x1, r.x1);
      bounds.y1 = std::max(bounds.y1, r.y1);
    }
    rects = {bounds};
  }

  std::vector<ScissorRect> out;
  for (const Run& r : rects) {
    // Near edges round down and far edges up, so a tile from 10.25 to 266.25 gives 10 to 267 and
    // no partly covered pixel is lost.
    const double x0 = std::clamp(std::floor(r.x0), 0.0, double{viewport.x});
    const double y0 = std::clamp(std::floor(r.y0), 0.0, double{viewport.y});
    const double x1 = std::clamp(std::ceil(r.x1), 0.0, double{viewport.x});
    const double y1 = std::clamp(std::ceil(r.y1), 0.0, double{viewport.y});
    // Drops blocks that clipping left without area; the negated comparisons drop NaN as well.
    if (!(x1 > x0) || !(y1 > y0)) continue;
    out.push_back({tiled_frame_detail::saturate_u32(x0), tiled_frame_detail::saturate_u32(y0),
                   tiled_frame_detail::saturate_u32(x1 - x0), tiled_frame_detail::saturate_u32(y1 - y0)});
  }
  // One rectangle's live pass may reach the pixels just past its left and
  // top edges: those must be tile pixels, which the tiles painted over the
  // live content put right, never another live rectangle's.
  merge_touching(out);
  return out;
}

// The camera that shows `rect` as the frame's own camera would, in a viewport of the rectangle's
// size.
camera::Camera2d live_camera(const TilePlan& plan, const ScissorRect& rect) {
  const float z = plan.zoom;
  camera::Camera2d camera;
  camera.zoom = std::isfinite(z) ? std::clamp(z, camera::Camera2d::min_zoom, camera::Camera2d::max_zoom) : 1.0F;
  camera.viewport = {std::max(float(rect.width), 1.0F), std::max(float(rect.height), 1.0F)};
  const base::Vec2 full = plan.snapped.viewport;
  // The distance from the frame's centre to the rectangle's, turned into scene units. In a
  // viewport 1000 wide at zoom 2, a rectangle at x 600 with width 200 has its centre at 700, 200
  // pixels right of 500, so the camera moves by 100.
  const double dx = ((double(rect.x) + camera.viewport.x / 2.0) - full.x / 2.0) / z;
  const double dy = ((double(rect.y) + camera.viewport.y / 2.0) - full.y / 2.0) / z;
  camera.center = {static_cast<float>(plan.snapped.center.x + dx), static_cast<float>(plan.snapped.center.y + dy)};
  return camera;
}

std::vector<std::size_t> composite_tiles(const CanvasTiles& tiles, const TilePlan& plan,
                                         std::span<const ScissorRect> live) {
  std::vector<std::size_t> out;
  const std::span<const VisibleTile> visible(plan.visible);
  // Must stay a reference: the filter yields the plan's own elements, and the index below is the
  // distance from the first of them. A copy would have an unrelated address.
  for (const VisibleTile& tile : uncovered_tiles_in_set(visible, tiles.tiles(), live)) {
    out.push_back(static_cast<std::size_t>(&tile - visible.data()));
  }
  return out;
}

// The lists come back in the order of `live`, each paired with its rectangle.
std::vector<LiveList> collect_live_lists(const domain::Document& document, const domain::Scene& drawn,
                                         const TilePlan& plan, std::span<const ScissorRect> live,
                                         const scene_draw::NotePalette& notes) {
  std::vector<LiveList> lists;
  lists.reserve(live.size());
  for (const ScissorRect& rect : live) {
    scene_draw::DrawList list = scene_draw::collect(drawn, live_camera(plan, rect));
    scene_draw::finish_list(document, list);
    scene_draw::theme_note_cards(list, notes);
    lists.push_back({rect, std::move(list)});
  }
  return lists;
}

// Composited tiles are not walked again in this frame, so their notes and assets come from what
// `ensure` stored when it rendered them.
void add_composited_records(const CanvasTiles& tiles, const TilePlan& plan, std::span<const std::size_t> composite,
                            std::vector<scene_draw::NoteDraw>& runs, std::set<domain::AssetId>& assets) {
  for (std::size_t i : composite) {
    const auto found = tiles.tiles().find(plan.visible[i].key);
    if (found == tiles.tiles().end()) continue;
    for (const scene_draw::NoteDraw& note : found->second.note_runs) {
      // A note that spans several tiles is stored with each of them. It is added once, and the
      // order of first appearance is kept.
      if (std::find(runs.begin(), runs.end(), note) == runs.end()) runs.push_back(note);
    }
    assets.insert(found->second.assets.begin(), found->second.assets.end());
  }
}

std::uint64_t hot_tiles(const CanvasTiles& tiles, std::span<const VisibleTile> live) {
  return static_cast<std::uint64_t>(
      std::count_if(live.begin(), live.end(), [&](const VisibleTile& t) { return tiles.is_hot(t.key); }));
}

// Measures the work in view rather than distinct nodes: a node in three cached tiles counts three
// times, and a cached tile counts even where a live rectangle covers it.
std::uint64_t tiled_drawn_nodes(const CanvasTiles& tiles, const TilePlan& plan, std::span<const LiveList> lists) {
  std::uint64_t drawn = 0;
  for (const VisibleTile& tile : plan.visible) {
    const auto found = tiles.tiles().find(tile.key);
    if (found != tiles.tiles().end()) drawn += found->second.cost;
  }
  for (const LiveList& l : lists) drawn += l.list.visited > l.list.culled ? l.list.visited - l.list.culled : 0;
  return drawn;
}

void settle_tiled_frame(CanvasTiles& tiles, std::uint64_t drawn_nodes, std::uint64_t hot) {
  if (drawn_nodes <= CanvasTiles::kOffAtMost) tiles.set_auto_on(false);
  // The larger of the two, not the sum, because the count from `ensure` already includes the hot
  // visible tiles.
  tiles.set_pending(std::max(tiles.pending(), hot));
  tiles.evict();
}

namespace tiled_frame_detail {

// The rectangles a composite pass draws in: each of `within` under its own
// scissor, or the whole target unscissored.
std::span<const ScissorRect> pass_rectangles(std::span<const ScissorRect> within) {
  // Static, because the returned span points at it after the function has returned.
  static const ScissorRect everything{0, 0, std::numeric_limits<std::uint32_t>::max(),
                                      std::numeric_limits<std::uint32_t>::max()};
  return within.empty() ? std::span<const ScissorRect>(&everything, 1) : within;
}

// Each listed tile that meets `r` (all of them without a scissor).
void draw_tiles(gpu::RenderPass& pass, const CanvasTiles& tiles, const TilePlan& plan,
                std::span<const std::size_t> composite, const ScissorRect& r, bool scissored) {
  if (composite.empty()) return;
  pass.set_pipeline(tiles.pipeline());
  pass.set_bind_group(0, tiles.frame_bind_group());
  for (std::size_t n = 0; n < composite.size(); ++n) {
    const VisibleTile& t = plan.visible[composite[n]];
    if (scissored && !meets(t.x0, t.y0, t.x1, t.y1, r)) continue;
    // Throws if the tile has left the cache, so nothing may be evicted between `composite_tiles`
    // and the recording.
    pass.set_bind_group(1, tiles.tiles().at(t.key).bind_group);
    // The first instance is the tile's place in `composite`, where its rectangle was written, and
    // not its index in the plan.
    pass.draw(4, 1, 0, static_cast<std::uint32_t>(n));
  }
}

}  // namespace tiled_frame_detail

// Paints the tiles or, when there are live rectangles, only the background beneath those. The pass
// is recorded even with nothing to draw, and without `within` it still clears the target.
void record_tile_composite(CanvasTiles& tiles, const gpu::Device& device, Staging& staging,
                           gpu::CommandEncoder& encoder, const gpu::TextureView& colour, const TilePlan& plan,
                           std::span<const std::size_t> composite, std::span<const ScissorRect> live,
                           std::span<const std::byte> grid, std::span<const ScissorRect> within) {
  const std::size_t count = composite.size() + live.size();
  // All buffer writes go onto the encoder before the render pass begins, since copies cannot be
  // recorded inside one.
  if (count > 0) {
    tiles.reserve_instances(device, count);
    std::array<float, 4> frame{plan.snapped.viewport.x, plan.snapped.viewport.y, 0.0F, 0.0F};
    staging.write_buffer(device, encoder, tiles.frame_uniform(), 0, std::as_bytes(std::span(frame)));
    staging.write_buffer(device, encoder, tiles.grid_uniform(), 0, grid);
    std::vector<std::array<float, 4>> instances;
    instances.reserve(count);
    for (std::size_t i : composite) {
      const VisibleTile& t = plan.visible[i];
      instances.push_back({float(t.x0), float(t.y0), float(t.x1), float(t.y1)});
    }
    for (const ScissorRect& r : live) {
      // Far edges are summed as doubles, as a 32-bit sum could wrap.
      instances.push_back({float(r.x), float(r.y), float(double(r.x) + r.width), float(double(r.y) + r.height)});
    }
    staging.write_buffer(device, encoder, tiles.instance_buffer(), 0, std::as_bytes(std::span(instances)));
  }

  gpu::RenderPassDescriptor d;
  d.label = "canvas tiles";
  // Over kept samples the pass loads them; otherwise it paints every pixel.
  d.color_attachments.push_back({colour, std::nullopt, within.empty() ? gpu::LoadOp::clear : gpu::LoadOp::load,
                                 gpu::StoreOp::store, gpu::Color{0.0, 0.0, 0.0, 1.0}});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  if (count > 0) pass.set_vertex_buffer(0, tiles.instance_buffer());
  const bool scissored = !within.empty();
  for (const ScissorRect& r : tiled_frame_detail::pass_rectangles(within)) {
    if (scissored) pass.set_scissor_rect(r.x, r.y, r.width, r.height);
    // With live rectangles the tiles come after the live content.
    if (live.empty()) {
      tiled_frame_detail::draw_tiles(pass, tiles, plan, composite, r, scissored);
      continue;
    }
    pass.set_pipeline(tiles.background_pipeline());
    pass.set_bind_group(0, tiles.frame_bind_group());
    if (!scissored) {
      // Live rectangles follow the tiles in the instance buffer: with 6 tiles and 2 rectangles
      // they are instances 6 and 7. Unscissored, one draw covers them all.
      pass.draw(4, static_cast<std::uint32_t>(live.size()), 0, static_cast<std::uint32_t>(composite.size()));
      continue;
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
      const ScissorRect& l = live[k];
      // Skips rectangles that the current scissor would cut away entirely.
      if (!meets(l.x, l.y, double(l.x) + l.width, double(l.y) + l.height, r)) continue;
      pass.draw(4, 1, 0, static_cast<std::uint32_t>(composite.size() + k));
    }
  }
  pass.end();
}

// Paints the cached tiles again over the edges of the live content. The instance buffer and
// uniforms must still hold what `record_tile_composite` wrote for the same `composite` and `live`.
void record_tiles_over_live(const CanvasTiles& tiles, gpu::CommandEncoder& encoder, const gpu::TextureView& colour,
                            const TilePlan& plan, std::span<const std::size_t> composite,
                            std::span<const ScissorRect> live, std::span<const ScissorRect> within) {
  // Without live rectangles the composite pass has already drawn the tiles.
  if (live.empty() || composite.empty()) return;
  gpu::RenderPassDescriptor d;
  d.label = "canvas tiles over live";
  // Loads the target, as the live content drawn since the composite must survive.
  d.color_attachments.push_back({colour, std::nullopt, gpu::LoadOp::load, gpu::StoreOp::store, {}});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  pass.set_vertex_buffer(0, tiles.instance_buffer());
  const bool scissored = !within.empty();
  for (const ScissorRect& r : tiled_frame_detail::pass_rectangles(within)) {
    if (scissored) pass.set_scissor_rect(r.x, r.y, r.width, r.height);
    tiled_frame_detail::draw_tiles(pass, tiles, plan, composite, r, scissored);
  }
  pass.end();
}

}  // namespace florn::renderer
