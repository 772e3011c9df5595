// Texts and icons, and the payload that preserves an object as it was read.

#include <charconv>
#include <cmath>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "base/text/unicode.hpp"
#include "infrastructure/zqv/map/map.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Turns the text and icon members read from an outside object into domain payloads, with the
// resolved fills and box passed in. Values that cannot be carried over mostly raise a warning on
// the mapper and fall back to a default, so a single odd member does not stop the mapping. An icon
// that cannot be drawn becomes an unknown node instead, which keeps the object's members as JSON.
// Weight parsing reports an unsupported value as empty and leaves the warning to its caller.
std::optional<domain::FontWeight> font_weight(std::string_view text) {
  if (text == "normal") return domain::FontWeight::Regular;
  if (text == "bold") return domain::FontWeight::Bold;
  // std::from_chars does not accept a leading plus, so one is dropped here; "+700" then reads as
  // 700, while "++700" fails the digit check below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint16_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // A digit string too large for 16 bits, such as "70000", ends here with an out-of-range error
  // instead of wrapping to another number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  switch (number) {
    case 100:
      return domain::FontWeight::Thin;
    case 200:
      return domain::FontWeight::ExtraLight;
    case 300:
      return domain::FontWeight::Light;
    case 400:
      return domain::FontWeight::Regular;
    case 500:
      return domain::FontWeight::Medium;
    case 600:
      return domain::FontWeight::SemiBold;
    case 700:
      return domain::FontWeight::Bold;
    case 800:
      return domain::FontWeight::ExtraBold;
    case 900:
      return domain::FontWeight::Black;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Builds a text with a single styled span. It only reads `fills`, of which one colour survives,
// and the box becomes the text's size whatever the growth mode is.
domain::Text map_text(Mapper& mapper, ObjectReader& reader, const std::vector<domain::Paint>& fills,
                      const NodeBox& box) {
  const std::string family = reader.read_string("fontFamily", "sans-serif");
  const float size = reader.read_number("fontSize", 16.0F);
  const std::string content = reader.read_string("content", "");

  // The insert comes first, so the asset port is asked about a family once per mapper, ignoring
  // case: "Inter" and "inter" share one check and at most one warning.
  if (mapper.checked_fonts.insert(base::to_lower(family)).second && !mapper.assets.font_available(family)) {
    mapper.warn(reader.member_path("fontFamily"),
                fmt::format("font {} is unavailable; requested family retained", base::quoted_debug(family)));
  }
  const std::string weight_text = reader.read_string("fontWeight", "400");
  auto weight = font_weight(weight_text);
  if (!weight) {
    mapper.warn(reader.member_path("fontWeight"),
                fmt::format("font weight {} is not imported; regular fallback", weight_text));
  }
  const std::string style_text = reader.read_string("fontStyle", "normal");
  if (style_text != "italic" && style_text != "normal") {
    mapper.warn(reader.member_path("fontStyle"), fmt::format("font style {} is not imported", style_text));
  }

  domain::Rgba colour{0.0F, 0.0F, 0.0F, 1.0F};
  if (!fills.empty()) {
    // The last paint alone decides the colour. If it is not solid the text stays black, even when
    // an earlier paint in the stack is solid.
    if (const auto* solid = std::get_if<domain::Paint::Solid>(&fills.back().kind)) {
      colour = solid->color;
    } else {
      mapper.warn(reader.member_path("fill"), "text gradient/image paint is not imported; black fallback");
    }
    // A single disabled paint still gives its colour to the text; its off state is only reported.
    // With several paints the stack warning covers the toggles too.
    const bool disabled = fills.size() == 1 && std::visit([](const auto& paint) { return !paint.enabled; },
                                                          fills.front().kind);
    if (fills.size() > 1 || disabled) {
      mapper.warn(reader.member_path("fill"), "text paint stacks/toggles are not imported");
    }
  }

  domain::TextSpan span;
  span.text = content;
  span.style.family = family;
  span.style.size = size;
  span.style.color = colour;
  span.style.weight = weight.value_or(domain::FontWeight::Regular);
  span.style.style = style_text == "italic" ? domain::FontStyle::Italic : domain::FontStyle::Normal;
  span.style.letter_spacing = reader.read_number("letterSpacing", 0.0F);
  domain::Text text = domain::Text::styled(std::move(span));

  // A number is taken as a multiple, any other non-null value becomes a multiple of 1 without a
  // warning, and null leaves what `Text::styled` set.
  const json::Value line_height = reader.take("lineHeight");
  if (line_height.is_number()) {
    text.line_height.kind = domain::LineHeight::Multiple{number_f32(line_height)};
  } else if (!line_height.is_null()) {
    text.line_height.kind = domain::LineHeight::Multiple{1.0F};
  }
  const std::string align = reader.read_string("textAlign", "left");
  if (align == "center") {
    text.align = domain::TextAlign::Center;
  } else if (align == "right") {
    text.align = domain::TextAlign::Right;
  } else if (align == "justify") {
    text.align = domain::TextAlign::Justify;
  } else if (align != "left") {
    mapper.warn(reader.member_path("textAlign"), fmt::format("text alignment {} is not imported; left fallback", align));
  }
  const std::string vertical = reader.read_string("textAlignVertical", "top");
  if (vertical == "middle") {
    text.vertical_align = domain::TextVerticalAlign::Middle;
  } else if (vertical == "bottom") {
    text.vertical_align = domain::TextVerticalAlign::Bottom;
  } else if (vertical != "top") {
    mapper.warn(reader.member_path("textAlignVertical"), fmt::format("unknown vertical alignment {}", vertical));
  }
  const std::string growth = reader.read_string("textGrowth", "auto");
  if (growth == "fixed-width") {
    text.resize = domain::TextResize::AutoHeight;
  } else if (growth == "fixed-width-height") {
    text.resize = domain::TextResize::Fixed;
  } else if (growth != "auto") {
    mapper.warn(reader.member_path("textGrowth"), fmt::format("unknown text growth {}", growth));
  }
  text.size = base::Vec2{box.width, box.height};
  return text;
}

// The library and the icon lookup are settled before any geometry is touched, so both fallbacks
// build the unknown node from the untouched `object`. On success the icon is scaled to the box in
// place and then moved into the node data.
domain::NodeData map_icon(Mapper& mapper, const Object& object, ObjectReader& reader,
                          const std::vector<domain::Paint>& fills, const NodeBox& box) {
  const std::string library = reader.read_string("library", "lucide");
  const std::string name = reader.read_string("icon", "");
  if (library != "lucide") {
    mapper.warn(reader.member_path("library"), fmt::format("icon library {} is not imported", library));
    return to_unknown_node(object, box.width, box.height);
  }
  auto icon = mapper.assets.lucide_icon(name);
  if (!icon) {
    mapper.warn(reader.member_path("icon"), fmt::format("lucide icon {} is unavailable", name));
    return to_unknown_node(object, box.width, box.height);
  }
  scale_icon_subpaths(icon->subpaths, box.width, box.height);
  // `std::min(a, b)` returns its first argument when a comparison with NaN fails, so a NaN height
  // already yields the width. Only a NaN width needs the explicit test.
  const float smaller = std::isnan(box.width) ? box.height : std::min(box.width, box.height);
  for (domain::Stroke& stroke : icon->strokes) {
    // Stroke width follows the smaller side: in a box of 48 by 36 the factor is 36 / 24 = 1.5, so
    // a width of 2 becomes 3.
    stroke.width *= smaller / 24.0F;
    // With no fills the strokes keep the paints that came with the icon.
    if (!fills.empty()) stroke.paints = fills;
  }
  // Written as a negated equality so that a NaN side also raises the warning, since NaN equals
  // nothing.
  if (!(box.width == box.height)) {
    mapper.warn(reader.member_path("icon"), "nonuniform icon sizing uses the smaller axis for stroke width");
  }
  domain::NodeData data;
  data.kind = std::move(*icon);
  return data;
}

// Rebuilds the JSON form recursively. `children` is written only when there are some, so a leaf
// does not gain an empty array, and the remaining members follow in their stored order.
json::Value object_to_json(const Object& object) {
  json::Value out = json::Value::object({});
  out.set("id", json::Value::string(object.id));
  out.set("type", json::Value::string(object.type));
  if (!object.children.empty()) {
    json::Value::Array children;
    children.reserve(object.children.size());
    for (const Object& child : object.children) children.push_back(object_to_json(child));
    out.set("children", json::Value::array(std::move(children)));
  }
  for (const auto& member : object.members.as_object()) out.set(member.name, member.value);
  return out;
}

// Works on a copy with an empty child list, so the payload holds the object's own members but no
// subtree. The type is removed from the JSON because `UnknownNode` carries it separately, and the
// box size passed in is written as a two-number `size` array.
domain::NodeData to_unknown_node(const Object& object, float width, float height) {
  Object flat{object.id, object.type, {}, object.members, false};
  json::Value value = object_to_json(flat);
  value.remove("type");
  value.set("size", json::Value::array({json::Value::from_f32(width), json::Value::from_f32(height)}));
  domain::NodeData data;
  data.kind = domain::UnknownNode{object.type, std::move(value)};
  return data;
}

}  // namespace florn::infrastructure::zqv
