#pragma once
// The steps of a tiled canvas frame: whether enough of the plan is cached
// to draw tiled, which viewport rectangles are drawn live (missing and live
// tiles merged into at most four scissors), the camera of each live
// rectangle, which cached tiles are composited, and the composite pass
// itself. Start with `tiles_cover_plan` and `live_rectangles`.

#include <cstdint>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/gpu/display_list_pass.hpp"
#include "renderer/gpu/tiles/canvas_tiles.hpp"
#include "renderer/upload/staging.hpp"

namespace florn::renderer {

// False when more than a quarter of the visible tiles are not cached.
[[nodiscard]] bool tiles_cover_plan(const CanvasTiles& tiles, const TilePlan& plan);

// The visible tiles still not cached, in plan order.
[[nodiscard]] std::vector<VisibleTile> live_tiles(const CanvasTiles& tiles, const TilePlan& plan);

// Live tiles merged row by row into rectangles of whole viewport pixels:
// runs of adjacent columns, stacked when a run spans the same columns as a
// rectangle ending on the row above. Five or more become their one bounding
// rectangle. Rectangles are clamped to the viewport; empty ones are dropped.
[[nodiscard]] std::vector<ScissorRect> live_rectangles(std::span<const VisibleTile> live, base::Vec2 viewport);

// The camera over exactly `rect` of the plan's viewport, which a live list
// is collected (culled) with. The list is drawn with the plan's snapped
// camera and `rect` as scissor: the pass's viewport is the whole target, so
// drawing with this camera would stretch the rectangle over all of it.
[[nodiscard]] camera::Camera2d live_camera(const TilePlan& plan, const ScissorRect& rect);

// Indices into `plan.visible` of the cached tiles not wholly inside a live
// rectangle, in plan order.
[[nodiscard]] std::vector<std::size_t> composite_tiles(const CanvasTiles& tiles, const TilePlan& plan,
                                                       std::span<const ScissorRect> live);

// Records "canvas tiles": the listed tiles drawn over `colour` (4 samples,
// loaded and stored) at their viewport rectangles, only inside `within`
// when it holds rectangles. Nothing without tiles.
void record_tile_composite(CanvasTiles& tiles, const gpu::Device& device, Staging& staging,
                           gpu::CommandEncoder& encoder, const gpu::TextureView& colour, const TilePlan& plan,
                           std::span<const std::size_t> composite, std::span<const ScissorRect> within = {});

}  // namespace florn::renderer
