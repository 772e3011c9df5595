/*
 * Answers what size a payload stores and which assets it refers to, by visiting the variant with
 * one chain of `if constexpr` branches for each question. The payload's type alone picks the
 * branch at compile time. Both chains end in a failing static assertion, so a kind added to
 * `NodeData::Kind` does not compile until each chain names it. The asset visitor appends to one
 * shared vector, so the order of its calls is the order of the result.
 */
#include "domain/scene/node_data.hpp"

#include <span>
#include <type_traits>

namespace florn::domain {

namespace {

// Depends on a template parameter so that the assertion is judged only when a payload type really
// reaches the last branch; a plain `false` there can be rejected even in a discarded branch.
template <typename>
inline constexpr bool kAlwaysFalse = false;

// Appends in paint order and keeps repeats. Paints of another kind and image paints without an
// asset add nothing, while a disabled image paint still counts, because `enabled` is not looked
// at.
void add_image_assets(std::span<const Paint> paints, std::vector<AssetId>& assets) {
  for (const Paint& paint : paints) {
    const auto* image = std::get_if<Paint::Image>(&paint.kind);
    if (image != nullptr && image->asset) assets.push_back(*image->asset);
  }
}

void add_stroke_assets(std::span<const Stroke> strokes, std::vector<AssetId>& assets) {
  for (const Stroke& stroke : strokes) add_image_assets(stroke.paints, assets);
}

}  // namespace

std::optional<base::Vec2> NodeData::stored_size() const {
  return std::visit(
      [](const auto& payload) -> std::optional<base::Vec2> {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Frame> || std::is_same_v<T, Text> || std::is_same_v<T, Image> ||
                      std::is_same_v<T, SceneInstance>) {
          return payload.size;
        } else if constexpr (std::is_same_v<T, Path>) {
          // The shape decides first: a size left on a path without a shape is ignored.
          // `shape_size` is optional too, so a shape without a size also answers none.
          if (!payload.shape) return std::nullopt;
          return payload.shape_size;
        } else if constexpr (std::is_same_v<T, UnknownNode>) {
          // The plain size is wrapped in the optional, so an unknown node answers a zero size, not
          // none, when its payload has no size.
          return payload.stored_size();
        } else if constexpr (std::is_same_v<T, Group> || std::is_same_v<T, Note> || std::is_same_v<T, Mesh> ||
                             std::is_same_v<T, Light> || std::is_same_v<T, Camera> || std::is_same_v<T, Environment>) {
          return std::nullopt;
        } else {
          static_assert(kAlwaysFalse<T>, "every payload kind answers its stored size");
        }
      },
      kind);
}

std::vector<AssetId> NodeData::referenced_assets() const {
  std::vector<AssetId> assets;
  std::visit(
      [&assets](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, Frame> || std::is_same_v<T, Path>) {
          add_image_assets(payload.fill, assets);
          add_stroke_assets(payload.strokes, assets);
        } else if constexpr (std::is_same_v<T, Image>) {
          // An image's asset is not optional, so an image always yields at least this one entry,
          // ahead of those from its strokes.
          assets.push_back(payload.asset);
          add_stroke_assets(payload.strokes, assets);
        } else if constexpr (std::is_same_v<T, SceneInstance>) {
          add_stroke_assets(payload.strokes, assets);
        } else if constexpr (std::is_same_v<T, Mesh>) {
          // Only imported data names an asset; a box, sphere or plane adds nothing. The same goes
          // for the texture below, where a scene used as texture is no asset.
          if (const auto* imported = std::get_if<MeshSource::Imported>(&payload.source.kind)) {
            assets.push_back(imported->asset);
          }
          if (const auto* texture = std::get_if<TextureSource::Image>(&payload.material.base_color_texture.kind)) {
            assets.push_back(texture->asset);
          }
        } else if constexpr (std::is_same_v<T, Environment>) {
          if (payload.hdri) assets.push_back(*payload.hdri);
        } else if constexpr (std::is_same_v<T, UnknownNode> || std::is_same_v<T, Group> || std::is_same_v<T, Text> ||
                             std::is_same_v<T, Note> || std::is_same_v<T, Light> || std::is_same_v<T, Camera>) {
          // No assets of their own, no paints.
        } else {
          static_assert(kAlwaysFalse<T>, "every payload kind answers its assets");
        }
      },
      kind);
  return assets;
}

}  // namespace florn::domain
