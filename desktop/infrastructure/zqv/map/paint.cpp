// Fills and strokes' paints, and effects.

#include <array>
#include <cmath>
#include <limits>

#include "application/raster/identify.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/wire_names.hpp"
#include "infrastructure/zqv/map/map.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Turns the fill and effect values of a zqv node into domain::Paint and domain::Effect lists.
// map_fills and map_effects are the entry points; both walk their input through each_element,
// which gives nothing for null, treats a lone value as element 0 and otherwise goes through the
// array in order. An ObjectReader then hands out the members of an object, and the "type" member
// picks the conversion. The fill helpers return nullopt for a paint that can't be used, after a
// warning on the shared Mapper, so one bad entry costs only itself.
template <typename Element>
void each_element(const json::Value& value, std::string_view path, Element element) {
  if (value.is_null()) return;
  if (value.kind() != json::Value::Kind::Array) {
    element(value, fmt::format("{}[0]", path));
    return;
  }
  const auto& elements = value.as_array();
  for (std::size_t index = 0; index < elements.size(); ++index) {
    element(elements[index], fmt::format("{}[{}]", path, index));
  }
}

// A missing member (null pointer) and a member of another kind both give the fallback, and neither
// is reported. Callers that need to notice a bad number must check it themselves, as mesh_fill
// does for its positions.
float number_or(const json::Value* value, float fallback) {
  return value != nullptr && value->is_number() ? number_f32(*value) : fallback;
}

// Relative: not rooted, no drive or scheme, no ".." component.
bool is_relative_url(std::string_view url) {
  // An empty url passes this test, so what becomes of it is decided by the asset lookup in
  // image_fill.
  if (url.empty()) return true;
  if (url.front() == '/' || url.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Splits on both slash kinds and compares whole components: "img/../a.png" yields "img", then
  // "..", and is refused, while a name such as "..a" is accepted. At the last component
  // find_first_of gives npos, min cuts that to the length, and start ends up one past it, which
  // stops the loop.
  while (start <= url.size()) {
    const std::size_t end = std::min(url.find_first_of("/\\", start), url.size());
    if (url.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Builds the gradient from defaults for whatever is absent: centre 0.5, 0.5, size 1 by 1, no
// rotation, full opacity. An unknown gradientType leaves gradient.kind as it was constructed.
// Nothing but the final is_valid() check drops the paint.
std::optional<domain::Paint> gradient_fill(Mapper& mapper, ObjectReader& reader, const std::string& path,
                                           bool enabled) {
  domain::Gradient gradient;
  const std::string kind = reader.read_string("gradientType", "linear");
  if (auto known = domain::from_wire<domain::GradientKind>(kind)) {
    gradient.kind = *known;
  } else {
    mapper.warn(path + "/gradientType", fmt::format("unknown gradient {}; linear fallback", kind));
  }
  const json::Value center = reader.take("center");
  const json::Value size = reader.take("size");
  const json::Value colours = reader.take("colors");
  const float rotation = reader.read_number("rotation", 0.0F);
  const float opacity = reader.read_number("opacity", 1.0F);
  if (colours.kind() == json::Value::Kind::Array) {
    const auto& stops = colours.as_array();
    for (std::size_t index = 0; index < stops.size(); ++index) {
      const json::Value& stop = stops[index];
      const json::Value* colour = stop.find("color");
      domain::GradientStop made;
      // A stop without a colour still goes through read_colour, with a null value, so the stop is
      // kept and the stops stay in step with the source array.
      made.color = read_colour(mapper, colour == nullptr ? json::Value() : *colour,
                               fmt::format("{}/colors[{}]/color", path, index));
      // The paint made below carries only the gradient and its enabled flag, so the overall
      // opacity is folded into the stops. A stop alpha of 0.8 under opacity 0.5 becomes 0.4.
      made.color.alpha *= opacity;
      made.position = number_or(stop.find("position"), 0.0F);
      static constexpr std::array<std::string_view, 2> allowed{"color", "position"};
      warn_unknown_members(mapper, stop, allowed, fmt::format("{}/colors[{}]", path, index));
      gradient.stops.push_back(made);
    }
  }
  static constexpr std::array<std::string_view, 2> point{"x", "y"};
  static constexpr std::array<std::string_view, 2> extent{"width", "height"};
  warn_unknown_members(mapper, center, point, path + "/center");
  warn_unknown_members(mapper, size, extent, path + "/size");
  gradient.center = base::Vec2{number_or(center.find("x"), 0.5F), number_or(center.find("y"), 0.5F)};
  gradient.size = base::Vec2{number_or(size.find("width"), 1.0F), number_or(size.find("height"), 1.0F)};
  // The source and the domain turn in opposite directions, so 30 is stored as -30. The ellipse
  // angles in shape.cpp are negated in the same way.
  gradient.rotation = -rotation;
  // A "colors" value that isn't an array has left the stop list empty by now, and this check
  // decides on that case too.
  if (!gradient.is_valid()) {
    mapper.warn(path, "invalid/empty gradient is not imported");
    return std::nullopt;
  }
  return domain::Paint{domain::Paint::Gradient{std::move(gradient), enabled}};
}

// Checks run from cheap to costly: the url's form, then fetching the bytes, then validating them.
// A failure at any of the three gives a warning and no paint, whereas an unknown mode only falls
// back to cover.
std::optional<domain::Paint> image_fill(Mapper& mapper, ObjectReader& reader, const std::string& path,
                                        bool enabled) {
  const std::string url = reader.read_string("url", "");
  const std::string mode = reader.read_string("mode", "cover");
  // This start value is also the result for "cover", which is why the chain below has no
  // assignment for that mode.
  domain::ImageFit fit = domain::ImageFit::Fill;
  if (mode == "stretch") {
    fit = domain::ImageFit::Stretch;
  } else if (mode == "contain") {
    fit = domain::ImageFit::Fit;
  } else if (mode != "cover") {
    mapper.warn(path + "/mode", fmt::format("unknown image mode {}; cover fallback", mode));
  }
  // Must come before the lookup, so that a rooted url or one with a scheme never reaches
  // mapper.assets.
  if (!is_relative_url(url)) {
    mapper.warn(path, fmt::format("image url {} must be relative", base::quoted_debug(url)));
    return std::nullopt;
  }
  auto bytes = mapper.assets.image(url);
  if (!bytes) {
    mapper.warn(path, fmt::format("image {}: {}", base::quoted_debug(url), bytes.error()));
    return std::nullopt;
  }
  if (auto valid = application::raster::validate_import(*bytes, url); !valid) {
    mapper.warn(path, fmt::format("image {}: {}", base::quoted_debug(url), valid.error().message()));
    return std::nullopt;
  }
  domain::Paint::Image image;
  // The id is derived from the bytes and not from the url, so two urls with identical content
  // share one asset id.
  image.asset = domain::AssetId::from_content(*bytes);
  image.fit = fit;
  image.opacity = 1.0F;
  image.enabled = enabled;
  return domain::Paint{image};
}

// NaN fails the range comparisons and so returns false. With bounds 2 and 4, the value 3 passes
// and 2.5 fails on the floor test.
bool whole_in(float value, float low, float high) {
  return value >= low && value <= high && std::floor(value) == value;
}

// Reads its members first and judges them afterwards. Grid size and list lengths are settled
// before the loop, which indexes both lists without further checks.
std::optional<domain::Paint> mesh_fill(Mapper& mapper, ObjectReader& reader, const std::string& path,
                                       bool enabled) {
  const float columns = reader.read_number("columns", 2.0F);
  const float rows = reader.read_number("rows", 2.0F);
  const json::Value points = reader.take("points");
  const json::Value colours = reader.take("colors");
  const float opacity = reader.read_number("opacity", 1.0F);
  // This has to precede the casts below: it ensures whole values from 2 to 4, which fit
  // std::uint8_t and keep columns - 1 and rows - 1 from being zero as divisors.
  if (!whole_in(columns, 2.0F, 4.0F) || !whole_in(rows, 2.0F, 4.0F)) {
    mapper.warn(path, "mesh grid must be 2×2 to 4×4");
    return std::nullopt;
  }
  const auto column_count = static_cast<std::size_t>(columns);
  const auto row_count = static_cast<std::size_t>(rows);
  const std::size_t count = column_count * row_count;
  const bool point_list = points.kind() == json::Value::Kind::Array;
  const bool colour_list = colours.kind() == json::Value::Kind::Array;
  // A list that is present must match the grid exactly: 3 columns by 2 rows need 6 entries. A
  // value that isn't an array is not an error; it selects the default positions or colours in the
  // loop.
  if ((point_list && points.as_array().size() != count) || (colour_list && colours.as_array().size() != count)) {
    mapper.warn(path, "mesh point/colour count differs from grid");
    return std::nullopt;
  }
  domain::Paint::MeshGradient mesh;
  mesh.columns = static_cast<std::uint8_t>(column_count);
  mesh.rows = static_cast<std::uint8_t>(row_count);
  mesh.enabled = enabled;
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t index = 0; index < count; ++index) {
    domain::MeshPoint point;
    if (point_list) {
      const json::Value* position = &points.as_array()[index];
      // An entry may be the coordinate array itself or an object holding it under "position". The
      // find can leave position null, hence the null test further down.
      if (position->kind() == json::Value::Kind::Object) {
        static constexpr std::array<std::string_view, 1> allowed{"position"};
        warn_unknown_members(mapper, *position, allowed, fmt::format("{}/points[{}]", path, index));
        position = position->find("position");
      }
      // NaN marks a coordinate that could not be read, where a zero would pass for a real
      // position. The verdict is left to paint.is_valid() after the loop.
      point.position = base::Vec2{nan, nan};
      if (position != nullptr && position->kind() == json::Value::Kind::Array) {
        const auto& xy = position->as_array();
        point.position.x = xy.size() > 0 && xy[0].is_number() ? number_f32(xy[0]) : nan;
        point.position.y = xy.size() > 1 && xy[1].is_number() ? number_f32(xy[1]) : nan;
      }
    } else {
      // Spreads the points evenly over 0 to 1, row by row. With 3 columns and 2 rows, index 4 is
      // column 1 of row 1, which gives x = 1/2 and y = 1/1.
      point.position = base::Vec2{static_cast<float>(index % column_count) / (columns - 1.0F),
                                  static_cast<float>(index / column_count) / (rows - 1.0F)};
    }
    point.color = colour_list ? read_colour(mapper, colours.as_array()[index], fmt::format("{}/colors[{}]", path, index))
                              : domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F};
    // Applies to the default black as well: opacity 0.25 without a colour list gives points of
    // alpha 0.25.
    point.color.alpha *= opacity;
    mesh.points.push_back(point);
  }
  domain::Paint paint{std::move(mesh)};
  if (!paint.is_valid()) {
    mapper.warn(path, "invalid mesh positions or colours");
    return std::nullopt;
  }
  return paint;
}

}  // namespace

// Paints keep the order of the source. A dropped entry leaves no gap, so an index in a warning
// path refers to the source array and may differ from the index in the result.
std::vector<domain::Paint> map_fills(Mapper& mapper, const json::Value& value, std::string_view path) {
  std::vector<domain::Paint> out;
  each_element(value, path, [&](const json::Value& element, const std::string& element_path) {
    if (element.kind() == json::Value::Kind::String) {
      // A bare string is shorthand for a solid colour. It has no members to read, so it is enabled
      // and bypasses the ObjectReader.
      out.push_back(domain::Paint{domain::Paint::Solid{read_colour(mapper, element, element_path), true}});
      return;
    }
    if (element.kind() != json::Value::Kind::Object) {
      mapper.warn(element_path, "invalid fill");
      return;
    }
    ObjectReader reader(element_path, members_of(element));
    const std::string type = reader.read_string("type", "");
    const bool enabled = reader.read_bool("enabled", true);
    const std::string blend = reader.read_string("blendMode", "normal");
    // Only the blend mode is lost here; the paint itself is still converted.
    if (blend != "normal") mapper.warn(element_path + "/blendMode", fmt::format("{} blend mode is not imported", blend));
    std::optional<domain::Paint> paint;
    if (type == "color") {
      paint = domain::Paint{domain::Paint::Solid{read_colour(mapper, reader.take("color"), element_path + "/color"), enabled}};
    } else if (type == "gradient") {
      paint = gradient_fill(mapper, reader, element_path, enabled);
    } else if (type == "image") {
      paint = image_fill(mapper, reader, element_path, enabled);
    } else if (type == "mesh_gradient") {
      paint = mesh_fill(mapper, reader, element_path, enabled);
    } else {
      mapper.warn(element_path, fmt::format("{} fill is not imported", type));
    }
    // Runs for unknown types and failed conversions too, since the helpers report failure by
    // returning nullopt. The reader is given up by the move, so reads must happen before this
    // line.
    std::move(reader).finish(mapper);
    if (paint) out.push_back(std::move(*paint));
  });
  return out;
}

// Works like map_fills, except that there is no string shorthand: an element that isn't an object
// is warned about and skipped.
std::vector<domain::Effect> map_effects(Mapper& mapper, const json::Value& value, std::string_view path) {
  std::vector<domain::Effect> out;
  each_element(value, path, [&](const json::Value& element, const std::string& element_path) {
    if (element.kind() != json::Value::Kind::Object) {
      mapper.warn(element_path, "invalid effect");
      return;
    }
    ObjectReader reader(element_path, members_of(element));
    const std::string type = reader.read_string("type", "");
    const bool enabled = reader.read_bool("enabled", true);
    if (type == "blur") {
      out.push_back(domain::Effect{domain::Effect::LayerBlur{reader.read_number("radius", 0.0F), enabled}});
    } else if (type == "background_blur") {
      out.push_back(domain::Effect{domain::Effect::BackgroundBlur{reader.read_number("radius", 0.0F), enabled}});
    } else if (type == "shadow") {
      const std::string shadow_type = reader.read_string("shadowType", "outer");
      const json::Value offset = reader.take("offset");
      const base::Vec2 shift{number_or(offset.find("x"), 0.0F), number_or(offset.find("y"), 0.0F)};
      static constexpr std::array<std::string_view, 2> point{"x", "y"};
      warn_unknown_members(mapper, offset, point, element_path + "/offset");
      const float blur = reader.read_number("blur", 0.0F);
      const json::Value colour_value = reader.take("color");
      // Without a colour the shadow is opaque black. The null case is handled here so that
      // read_colour sees only values that were given.
      const domain::Rgba colour = colour_value.is_null() ? domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}
                                                         : read_colour(mapper, colour_value, element_path + "/color");
      if (shadow_type == "inner") {
        out.push_back(domain::Effect{domain::Effect::InnerShadow{shift, blur, 0.0F, colour, enabled}});
      } else {
        // An unrecognised shadow type is kept as a drop shadow with a warning, while an
        // unrecognised effect type below yields no effect.
        if (shadow_type != "outer") {
          mapper.warn(element_path + "/shadowType", fmt::format("unknown shadow type {}; outer fallback", shadow_type));
        }
        out.push_back(domain::Effect{domain::Effect::DropShadow{shift, blur, 0.0F, colour, enabled}});
      }
    } else {
      mapper.warn(element_path, fmt::format("{} effect is not imported", type));
    }
    std::move(reader).finish(mapper);
  });
  return out;
}

}  // namespace florn::infrastructure::zqv
