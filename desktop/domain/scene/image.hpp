#pragma once
// `Image`: the payload of an image node — one image asset shown at a size,
// with the file name it came from, strokes and corner radii.

#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/image_source_name.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::domain {

struct Image {
  AssetId asset;
  base::Vec2 size;  // x the width, y the height
  std::optional<ImageSourceName> source_name;
  std::vector<Stroke> strokes;
  CornerRadius corner_radius;
  friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace florn::domain
