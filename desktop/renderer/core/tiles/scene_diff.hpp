#pragma once
// What a scene change does to the canvas tiles: the drawn scene compared
// with the snapshot of the previous tile frame, node by node, gives either
// nothing, everything, or the rectangles of the changed top-level subtrees
// in both versions: their visual bounds grown by the full reach of the
// shadows and blurs that draw them. Start with `scene_tile_invalidation`.

#include <cstdint>
#include <memory>
#include <optional>

#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/core/tiles/canvas_tiles.hpp"

namespace florn::renderer {

// The drawn scene of a tile frame and the layout it was drawn with.
struct TileSnapshot {
  domain::Scene scene;
  std::shared_ptr<const domain::layout::Resolved> layout;
};

// More changed nodes than this redraw every tile.
inline constexpr std::uint64_t kMaxChangedNodes = 4096;

// Everything without a snapshot; with an empty cache, nothing unless the
// revision moved; everything for another scene or root, a structural
// change or more than 4096 changed nodes; otherwise the rectangles of
// everything the changed subtrees draw, blurs and shadows at their full
// reach (a subtree without bounds adds none).
//
// With `bounded`, also says whether those bounds hold every pixel the
// changed subtrees paint in either version: none of their nodes (nor the
// root) carries an enabled effect, whose layers and shadows are not redrawn
// by rectangle, or is a mask, a text, a note or another kind whose paint may
// reach past its box.
//
// With `straight`, says whether they hold every pixel the changed subtrees
// paint in either version when the canvas is drawn straight from its list,
// not in tiles: there a shadow or a blur of a layer is drawn whole from its
// texture in whatever rectangle is drawn again, and it stays inside its
// reach. The root is plain and no node of the scene blurs what lies behind
// it (a blur would carry the change past the bounds), and every node of the
// changed subtrees, before and after, is a group, a frame, a path, an image,
// or a text that a frame of its subtree clips (glyphs may reach past a
// text's box, never past the clip); none is a mask.
[[nodiscard]] TileInvalidation scene_tile_invalidation(const std::optional<TileSnapshot>& snapshot,
                                                       const domain::Scene& drawn,
                                                       const domain::layout::Resolved& layout, bool cache_empty,
                                                       bool* bounded = nullptr, bool* straight = nullptr);

}  // namespace florn::renderer
