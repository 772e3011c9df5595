#pragma once
// The two rules that pick tiles from a frame's tile list, as lazy filters
// that keep the list's order: the tiles a key set lacks (drawn live), and
// the tiles it holds that no covered region contains (composited).
// `tile_inside` is the containment both the renderer and the tests use.

#include <cstdint>
#include <ranges>
#include <span>

#include "renderer/core/tiles/canvas_tiles.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

// Left ≥ x, top ≥ y, right ≤ x + width, bottom ≤ y + height; the far edges
// are summed as 32-bit unsigned integers, as the regions store them.
[[nodiscard]] inline bool tile_inside(const VisibleTile& tile, const ScissorRect& region) {
  const std::uint32_t right = region.x + region.width;
  const std::uint32_t bottom = region.y + region.height;
  return tile.x0 >= double(region.x) && tile.y0 >= double(region.y) && tile.x1 <= double(right) &&
         tile.y1 <= double(bottom);
}

// The tiles whose key `keys` lacks. `keys` is any container with
// `contains(TileKey)` and must outlive the view.
template <class KeySet>
[[nodiscard]] auto tiles_outside_set(std::span<const VisibleTile> tiles, const KeySet& keys) {
  return tiles | std::views::filter([&keys](const VisibleTile& tile) { return !keys.contains(tile.key); });
}

// The tiles whose key `keys` holds and that lie inside none of `covered`;
// with an empty key set, none.
template <class KeySet>
[[nodiscard]] auto uncovered_tiles_in_set(std::span<const VisibleTile> tiles, const KeySet& keys,
                                          std::span<const ScissorRect> covered) {
  return tiles | std::views::filter([&keys, covered](const VisibleTile& tile) {
           if (!keys.contains(tile.key)) return false;
           for (const ScissorRect& region : covered) {
             if (tile_inside(tile, region)) return false;
           }
           return true;
         });
}

}  // namespace florn::renderer
