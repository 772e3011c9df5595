#pragma once
// Small lookups the editor's views call, each a pure function over what its
// caller owns: the style kinds a selection can take and holds, the glyph
// keys not cached yet, the canvas tiles a change touches, the gradient stop
// under the pointer, the text a label is measured as, and an image payload
// given the file name it came from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/vec2.hpp"
#include "domain/paint/gradient.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/image.hpp"
#include "domain/scene/image_source_name.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::protocol {

// One flag per style kind a style list offers.
struct StyleKindFlags {
  bool color = false;
  bool text = false;
  bool effect = false;
};

// color, text, effect in that order, each when the selection has a
// current value of that kind.
std::vector<domain::StyleKind> applicable_style_kinds(const StyleKindFlags& current);

// color, text, effect in that order, each when it fits every selected node
// and at least one selected node of the open scene holds a reference of
// that kind (a text node's textColor reference stands for color). Nothing
// without an open scene; selected ids the scene lacks are passed over.
std::vector<domain::StyleKind> applied_style_kinds(const StyleKindFlags& fits, const domain::Scene* open_scene,
                                                   std::span<const domain::NodeId> selection);

// Each key the first time it occurs, in order; every key ends up in `seen`.
template <typename Key, typename Hash, typename Equal>
std::vector<Key> distinct_glyph_keys(std::span<const Key> keys, std::unordered_set<Key, Hash, Equal>& seen) {
  std::vector<Key> fresh;
  for (const Key& key : keys) {
    if (seen.insert(key).second) fresh.push_back(key);
  }
  return fresh;
}

// A cached canvas tile: 256 pixels square at the zoom scale it was drawn at.
struct CanvasTileKey {
  float scale = 1.0F;
  std::int32_t column = 0;
  std::int32_t row = 0;
  bool operator==(const CanvasTileKey&) const = default;
};

// In canvas units.
struct DirtyRect {
  float left = 0.0F;
  float top = 0.0F;
  float right = 0.0F;
  float bottom = 0.0F;
};

// Whether the tile's area grown by 2 pixels on every side meets at least
// one rectangle (touching edges count; NaN meets nothing).
bool canvas_tile_touched(const CanvasTileKey& tile, std::span<const DirtyRect> dirty);

// The tiles, in their order, that `canvas_tile_touched` finds touched.
std::vector<CanvasTileKey> touched_canvas_tiles(std::span<const CanvasTileKey> tiles,
                                                std::span<const DirtyRect> dirty);

// In the colour picker's coordinates: the index of the stop whose handle
// (at x 16 + 288·position, y 116) lies within 6 of the pointer on both
// axes, the later stop where handles overlap; none elsewhere or for NaN.
std::optional<std::size_t> gradient_stop_at(std::span<const domain::GradientStop> stops, base::Vec2 pointer);

// One span of `label` in "Inter" at 12 × `interface_scale`, regular, not
// italic, no letter spacing, colour (0.1, 0.1, 0.1, 1), no colour style.
domain::Text label_measuring_text(std::string label, float interface_scale);

// No name clears the image's source name; a name that is no valid source
// name is handed back as the refusal.
[[nodiscard]] base::Result<domain::Image, domain::InvalidImageSourceName> image_with_source_name(
    domain::Image image, std::optional<std::string> name);

}  // namespace florn::protocol
