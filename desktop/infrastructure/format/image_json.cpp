/*
 * Writes an image's members into the caller's object and reads them back through one shared
 * record. Asset and size are always present; source name, strokes and corner radius are omitted
 * when unset, empty or zero.
 */
#include "infrastructure/format/image_json.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/layout_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/stroke_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Image;
using json::Value;

// The refusal of a bad name is the name's own message.
base::Result<domain::ImageSourceName, domain::InvalidImageSourceName> parse_source_name(std::string_view text) {
  // The view is copied into a string for try_from, and its result is returned as it is, error
  // included.
  return domain::ImageSourceName::try_from(std::string(text));
}

}  // namespace

void image_members_to_json(const domain::Image& image, json::Value::Object& object) {
  object.push_back({"asset", Value::string(image.asset.to_string())});
  object.push_back({"size", vec2_value(image.size)});
  if (image.source_name) object.push_back({"sourceName", Value::string(image.source_name->as_str())});
  if (!image.strokes.empty()) strokes_member_to_json(object, image.strokes);
  // A zero radius is omitted and the reader's defaulted entry covers the gap. A frame differs: it
  // always writes cornerRadius and requires it.
  if (!corner_radius_is_zero(image.corner_radius)) {
    object.push_back({"cornerRadius", corner_radius_to_json_value(image.corner_radius)});
  }
}

const json::Record<domain::Image>& image_reader() {
  static const json::Record<Image> record{
      "Image",
      {json::required("asset", &Image::asset, json::parsed_text(&domain::AssetId::from_str)),
       json::required("size", &Image::size, &read_vec2),
       json::optional("sourceName", &Image::source_name, json::parsed_text(&parse_source_name)),
       json::defaulted("strokes", &Image::strokes, &read_strokes),
       json::defaulted("cornerRadius", &Image::corner_radius, corner_radius_reader())},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
