/*
 * Answers small questions for the editor without keeping state between calls. The two style
 * functions walk one fixed list of kinds and filter it through the caller's flags, the second also
 * through the references held by selected nodes. The tile functions reduce to one overlap test in
 * canvas units, and the stop lookup to distances from handle positions. The last two functions
 * build or alter a value and hand it back.
 */
#include "protocol/lookups/editor_lookups.hpp"

#include <cmath>

namespace florn::protocol {

namespace {

using domain::StyleKind;

// Both style functions iterate over this array, so its order is the order of their results.
constexpr StyleKind kListed[] = {StyleKind::Color, StyleKind::Text, StyleKind::Effect};

// `StrokeColor` and `TextColor` have no flag and answer false. The switch has no default, so a new
// kind needs its own case here: falling past the switch is undefined behaviour.
bool flag_of(const StyleKindFlags& flags, StyleKind kind) {
  switch (kind) {
    case StyleKind::Color:
      return flags.color;
    case StyleKind::Text:
      return flags.text;
    case StyleKind::Effect:
      return flags.effect;
    case StyleKind::StrokeColor:
    case StyleKind::TextColor:
      return false;
  }
  std::unreachable();
}

// The reference that stands for `kind` on `node`.
bool holds_reference(const domain::Node& node, StyleKind kind) {
  // For a text node the text colour replaces the plain colour: a `Color` reference on the node
  // itself is not consulted.
  if (kind == StyleKind::Color && node.data.get_if<domain::Text>() != nullptr) {
    return node.styles.get(StyleKind::TextColor).has_value();
  }
  return node.styles.get(kind).has_value();
}

// One holder is enough. An empty selection, or one whose ids are all missing from the scene, gives
// false.
bool any_holds(const domain::Scene& scene, std::span<const domain::NodeId> selection, StyleKind kind) {
  for (const domain::NodeId& id : selection) {
    const domain::Node* node = scene.node(id);
    if (node != nullptr && holds_reference(*node, kind)) return true;
  }
  return false;
}

constexpr float kTileSize = 256.0F;
constexpr float kTileMargin = 2.0F;
constexpr float kStopRow = 116.0F;
constexpr float kBarLeft = 16.0F;
constexpr float kBarWidth = 288.0F;
constexpr float kHandleReach = 6.0F;

// Tile size and margin are pixels, so dividing by the scale brings them to canvas units: at scale
// 2, column 0 spans -1 to 129. The comparisons are written so that a NaN makes one of them false
// and the tile counts as not met. The scale has to be positive, since a negative one would swap
// the edges.
bool meets(const CanvasTileKey& tile, const DirtyRect& rect) {
  const float left = static_cast<float>(tile.column) * kTileSize / tile.scale - kTileMargin / tile.scale;
  const float right = static_cast<float>(tile.column + 1) * kTileSize / tile.scale + kTileMargin / tile.scale;
  const float top = static_cast<float>(tile.row) * kTileSize / tile.scale - kTileMargin / tile.scale;
  const float bottom = static_cast<float>(tile.row + 1) * kTileSize / tile.scale + kTileMargin / tile.scale;
  return rect.left <= right && rect.top <= bottom && rect.right >= left && rect.bottom >= top;
}

}  // namespace

std::vector<domain::StyleKind> applicable_style_kinds(const StyleKindFlags& current) {
  std::vector<StyleKind> kinds;
  for (const StyleKind kind : kListed) {
    if (flag_of(current, kind)) kinds.push_back(kind);
  }
  return kinds;
}

std::vector<domain::StyleKind> applied_style_kinds(const StyleKindFlags& fits, const domain::Scene* open_scene,
                                                   std::span<const domain::NodeId> selection) {
  std::vector<StyleKind> kinds;
  if (open_scene == nullptr) return kinds;
  for (const StyleKind kind : kListed) {
    // The flag is tested first, so the selection is not walked for a kind that does not fit.
    if (flag_of(fits, kind) && any_holds(*open_scene, selection, kind)) kinds.push_back(kind);
  }
  return kinds;
}

bool canvas_tile_touched(const CanvasTileKey& tile, std::span<const DirtyRect> dirty) {
  for (const DirtyRect& rect : dirty) {
    if (meets(tile, rect)) return true;
  }
  return false;
}

std::vector<CanvasTileKey> touched_canvas_tiles(std::span<const CanvasTileKey> tiles,
                                                std::span<const DirtyRect> dirty) {
  std::vector<CanvasTileKey> touched;
  for (const CanvasTileKey& tile : tiles) {
    if (canvas_tile_touched(tile, dirty)) touched.push_back(tile);
  }
  return touched;
}

std::optional<std::size_t> gradient_stop_at(std::span<const domain::GradientStop> stops, base::Vec2 pointer) {
  // Negating `<=` instead of writing `>` makes a NaN y leave here as well.
  if (!(std::fabs(pointer.y - kStopRow) <= kHandleReach)) return std::nullopt;
  // Walks from the last stop down, so the first hit is the later stop even when an earlier handle
  // is nearer. The decrement sits in the condition because the index is unsigned; with no stops
  // the body never runs.
  for (std::size_t i = stops.size(); i-- > 0;) {
    // Position 0.5 puts the handle at 16 + 288 · 0.5 = 160.
    const float handle = kBarLeft + kBarWidth * stops[i].position;
    if (std::fabs(pointer.x - handle) <= kHandleReach) return i;
  }
  return std::nullopt;
}

domain::Text label_measuring_text(std::string label, float interface_scale) {
  domain::TextSpan span;
  span.text = std::move(label);
  span.style.family = "Inter";
  span.style.size = 12.0F * interface_scale;
  span.style.weight = domain::FontWeight::Regular;
  span.style.style = domain::FontStyle::Normal;
  span.style.color = domain::Rgba{0.1F, 0.1F, 0.1F, 1.0F};
  span.style.letter_spacing = 0.0F;
  return domain::Text::styled(std::move(span));
}

base::Result<domain::Image, domain::InvalidImageSourceName> image_with_source_name(domain::Image image,
                                                                                  std::optional<std::string> name) {
  // Only an absent name clears; an empty string goes on to `try_from` like any other text.
  if (!name) {
    image.source_name.reset();
    return image;
  }
  // A refused name returns from here, before `image` is touched.
  FLORN_TRY(domain::ImageSourceName accepted, domain::ImageSourceName::try_from(std::move(*name)));
  image.source_name = std::move(accepted);
  return image;
}

}  // namespace florn::protocol
