#pragma once
// The steps of a tiled canvas frame: whether enough of the plan is cached
// to draw tiled, which viewport rectangles are drawn live (missing and live
// tiles merged into at most four scissors), the camera of each live
// rectangle and its own list, which cached tiles are composited, and the
// composite passes: the canvas background under the live content, the tiles
// over it. Start with `tiles_cover_plan` and `live_rectangles`.

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "domain/document/document.hpp"
#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"
#include "renderer/core/tiles/canvas_tiles.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

// False when more than a quarter of the visible tiles are not cached.
[[nodiscard]] bool tiles_cover_plan(const CanvasTiles& tiles, const TilePlan& plan);

// The visible tiles still not cached, in plan order.
[[nodiscard]] std::vector<VisibleTile> live_tiles(const CanvasTiles& tiles, const TilePlan& plan);

// Live tiles merged row by row into rectangles of whole viewport pixels:
// runs of adjacent columns, stacked when a run spans the same columns as a
// rectangle ending on the row above. Five or more become their one bounding
// rectangle. Rectangles are clamped to the viewport; empty ones are dropped;
// those that then share an edge or a corner merge into their bounds, so
// that every two are at least a pixel apart (`merge_touching`).
[[nodiscard]] std::vector<ScissorRect> live_rectangles(std::span<const VisibleTile> live, base::Vec2 viewport);

// The camera over exactly `rect` of the plan's viewport, which a live list
// is collected (culled) with. The list is drawn with the plan's snapped
// camera and `rect` as scissor: the pass's viewport is the whole target, so
// drawing with this camera would stretch the rectangle over all of it.
[[nodiscard]] camera::Camera2d live_camera(const TilePlan& plan, const ScissorRect& rect);

// Whether the viewport area from (x0, y0) to (x1, y1) and `r` overlap by
// more than an edge.
[[nodiscard]] inline bool meets(double x0, double y0, double x1, double y1, const ScissorRect& r) {
  return x1 > double(r.x) && y1 > double(r.y) && x0 < double(r.x) + r.width && y0 < double(r.y) + r.height;
}

// Indices into `plan.visible` of the cached tiles not wholly inside a live
// rectangle, in plan order.
[[nodiscard]] std::vector<std::size_t> composite_tiles(const CanvasTiles& tiles, const TilePlan& plan,
                                                       std::span<const ScissorRect> live);

// One live rectangle and the list collected for exactly it.
struct LiveList {
  ScissorRect rect;
  scene_draw::DrawList list;
};

// For each rectangle, `drawn`'s list culled to it (`live_camera`), finished
// and with the theme's note cards: a node that no rectangle reaches is in
// no list, however close the rectangles lie around it.
[[nodiscard]] std::vector<LiveList> collect_live_lists(const domain::Document& document, const domain::Scene& drawn,
                                                       const TilePlan& plan, std::span<const ScissorRect> live,
                                                       const scene_draw::NotePalette& notes);

// What the composited tiles contribute to the frame, in composite order:
// their stored note runs (each once, after those already in `runs`) and
// their stored asset ids.
void add_composited_records(const CanvasTiles& tiles, const TilePlan& plan, std::span<const std::size_t> composite,
                            std::vector<scene_draw::NoteDraw>& runs, std::set<domain::AssetId>& assets);

// The live tiles edited within the last three frames: the tile work that
// is still owed once their damage has settled.
[[nodiscard]] std::uint64_t hot_tiles(const CanvasTiles& tiles, std::span<const VisibleTile> live);

// The drawn nodes a tiled frame stands for: the stored costs of the plan's
// cached tiles plus the drawn nodes of the live lists.
[[nodiscard]] std::uint64_t tiled_drawn_nodes(const CanvasTiles& tiles, const TilePlan& plan,
                                              std::span<const LiveList> lists);

// The end of a tiled frame: tiling switches off below 2000 drawn nodes
// (`tiled_drawn_nodes`), the pending work is at least the hot tiles, and
// the cache is evicted.
void settle_tiled_frame(CanvasTiles& tiles, std::uint64_t drawn_nodes, std::uint64_t hot);

// Records "canvas tiles", the canvas under the live content, in one pass
// over `colour` (4 samples): cleared to opaque black, then the canvas
// background alone in each live rectangle; with no live rectangle, each
// listed tile over the canvas background at its viewport rectangle. `grid`
// is the dot grid's uniform block for the frame's camera. Listed tiles and
// live rectangles together cover the viewport, so this and
// `record_tiles_over_live` stand in for the dot grid pass. When `within`
// holds rectangles, `colour` keeps what it holds (the retained canvas's
// samples) and only those rectangles are painted.
void record_tile_composite(CanvasTiles& tiles, const gpu::Device& device, Staging& staging,
                           gpu::CommandEncoder& encoder, const gpu::TextureView& colour, const TilePlan& plan,
                           std::span<const std::size_t> composite, std::span<const ScissorRect> live,
                           std::span<const std::byte> grid, std::span<const ScissorRect> within = {});

// Records "canvas tiles over live" once the live rectangles are drawn (the
// same arguments as `record_tile_composite`, which uploaded the tiles'
// places): each listed tile over the canvas background, written opaque. A
// scissored multisampled pass may also blend into some samples of the
// pixels just left of and above its scissor (the software rasteriser does),
// and those pixels of a live rectangle's pass belong to tiles: placed by
// their own corners, the tiles paint them whole again. Nothing is recorded
// when no rectangle is live (`record_tile_composite` drew the tiles).
void record_tiles_over_live(const CanvasTiles& tiles, gpu::CommandEncoder& encoder, const gpu::TextureView& colour,
                            const TilePlan& plan, std::span<const std::size_t> composite,
                            std::span<const ScissorRect> live, std::span<const ScissorRect> within = {});

}  // namespace florn::renderer
