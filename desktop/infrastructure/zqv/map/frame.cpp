// Frame auto layout, strokes and corner radii.

#include <array>
#include <cmath>

#include "base/text/format.hpp"
#include "infrastructure/zqv/map/map.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Reads the box members of an object: padding and auto layout for frames, strokes and corner radii
// for various kinds. The functions are called while one object is mapped and share its
// ObjectReader, so a member taken here counts as handled, and one left alone is reported when the
// reader finishes. Unknown values do not stop the import: they add a warning to the Mapper and a
// default stays in place.
domain::Padding read_padding(Mapper& mapper, const json::Value& value, std::string_view path) {
  if (value.is_null()) return {};
  // A bare number is wrapped as a one-element array so that both forms go through the same switch.
  // `single` must outlive the loop, since `elements` may point to it.
  json::Value::Array single;
  const json::Value::Array* elements = &single;
  if (value.kind() == json::Value::Kind::Array) {
    elements = &value.as_array();
  } else {
    single.push_back(value);
  }
  std::vector<float> sides;
  // An element that is no number becomes 0 and keeps its place, because the element count picks
  // the form below. [4, 8] gives {4, 8, 4, 8}.
  for (const json::Value& element : *elements) sides.push_back(element.is_number() ? number_f32(element) : 0.0F);
  switch (sides.size()) {
    case 1:
      return {sides[0], sides[0], sides[0], sides[0]};
    case 2:
      return {sides[0], sides[1], sides[0], sides[1]};
    case 4:
      return {sides[0], sides[1], sides[2], sides[3]};
    default:
      mapper.warn(std::string(path), "invalid padding; zero fallback");
      return {};
  }
}

}  // namespace

// Gives no layout for "none", and otherwise a layout with warnings for values it does not know. A
// frame without "layout" counts as horizontal, so plain frames do get auto layout.
std::optional<domain::AutoLayout> read_auto_layout(Mapper& mapper, ObjectReader& reader) {
  const std::string layout = reader.read_string("layout", "horizontal");
  // Returning before the other members are read leaves "gap", "padding" and the alignments unread,
  // so they are reported as not imported on such a frame.
  if (layout == "none") return std::nullopt;
  domain::AutoLayout out;
  if (layout == "vertical") {
    out.direction = domain::LayoutDirection::Vertical;
  } else if (layout != "horizontal") {
    mapper.warn(reader.member_path("layout"), fmt::format("unknown layout {}; horizontal fallback", layout));
  }
  out.gap = reader.read_number("gap", 0.0F);
  out.padding = read_padding(mapper, reader.take("padding"), reader.member_path("padding"));
  const std::string justify = reader.read_string("justifyContent", "start");
  if (justify == "center") {
    out.primary = domain::PrimaryAlign::Center;
  } else if (justify == "end") {
    out.primary = domain::PrimaryAlign::End;
  } else if (justify == "space_between") {
    out.primary = domain::PrimaryAlign::SpaceBetween;
  } else if (justify != "start") {
    mapper.warn(reader.member_path("justifyContent"), fmt::format("{} is not imported; start fallback", justify));
  }
  const std::string align = reader.read_string("alignItems", "start");
  if (align == "center") {
    out.cross = domain::CrossAlign::Center;
  } else if (align == "end") {
    out.cross = domain::CrossAlign::End;
  } else if (align != "start") {
    mapper.warn(reader.member_path("alignItems"), fmt::format("unknown alignment {}", align));
  }
  out.wrap = false;
  return out;
}

// Builds one stroke from the stroke members, or none when no paint results. The members are taken
// before anything else, so they count as handled even when the result is empty.
std::vector<domain::Stroke> read_strokes(Mapper& mapper, ObjectReader& reader, std::string_view type) {
  const json::Value paint_value = reader.take("stroke");
  const json::Value width_value = reader.take("strokeWidth");
  const std::string alignment = reader.read_string("strokeAlignment", "center");
  const std::string cap = reader.read_string("strokeLinecap", "butt");
  const std::string join = reader.read_string("strokeLinejoin", "miter");

  domain::Stroke stroke;
  if (alignment == "inner") {
    stroke.alignment = domain::StrokeAlignment::Inside;
  } else if (alignment == "outer") {
    stroke.alignment = domain::StrokeAlignment::Outside;
  } else if (alignment != "center") {
    mapper.warn(reader.member_path("strokeAlignment"), fmt::format("unknown alignment {}", alignment));
  }
  if (cap == "round") {
    stroke.cap = domain::StrokeCap::Round;
  } else if (cap == "square") {
    stroke.cap = domain::StrokeCap::Square;
  } else if (cap != "butt") {
    mapper.warn(reader.member_path("strokeLinecap"), fmt::format("unknown cap {}", cap));
  }
  if (join == "round") {
    stroke.join = domain::StrokeJoin::Round;
  } else if (join == "bevel") {
    stroke.join = domain::StrokeJoin::Bevel;
  } else if (join != "miter") {
    mapper.warn(reader.member_path("strokeLinejoin"), fmt::format("unknown join {}", join));
  }
  stroke.paints = map_fills(mapper, paint_value, reader.member_path("stroke"));

  // This width stays when "strokeWidth" is absent or is neither a number nor an object.
  stroke.width = 1.0F;
  if (width_value.kind() == json::Value::Kind::Object) {
    static constexpr std::array<std::string_view, 4> sides{"top", "right", "bottom", "left"};
    const std::string width_path = reader.member_path("strokeWidth");
    warn_unknown_members(mapper, width_value, sides, width_path);
    std::array<float, 4> widths{};
    // A side that is absent or no number counts as 0, so {"top": 2} reads as 2, 0, 0, 0 and is
    // treated as unequal.
    for (std::size_t side = 0; side < sides.size(); ++side) {
      const json::Value* member = width_value.find(sides[side]);
      widths[side] = member != nullptr && member->is_number() ? number_f32(*member) : 0.0F;
    }
    if (widths[0] == widths[1] && widths[1] == widths[2] && widths[2] == widths[3]) {
      stroke.width = widths[0];
    } else {
      mapper.warn(width_path, "unequal per-side stroke widths use the largest side");
      // Starting from at least 0 keeps the result from going negative when unequal sides are all
      // below zero.
      float largest = std::max(widths[0], 0.0F);
      for (std::size_t side = 1; side < widths.size(); ++side) {
        if (widths[side] > largest) largest = widths[side];
      }
      stroke.width = largest;
    }
  } else if (width_value.is_number()) {
    stroke.width = number_f32(width_value);
  }

  // Without a paint there is nothing to draw. Leaving here also avoids the cap and join warning
  // below for a box that has no stroke.
  if (stroke.paints.empty()) return {};
  // Boxes have closed outlines drawn with the default detail, so another cap or join is reported
  // and reset; shapes and paths keep theirs.
  if ((type == "ref" || type == "frame" || type == "rectangle") &&
      (stroke.cap != domain::StrokeCap::Butt || stroke.join != domain::StrokeJoin::Miter)) {
    mapper.warn(reader.member_path("stroke"),
                "detailed stroke cap/join is not imported on a box; default detail used");
    stroke.cap = domain::StrokeCap::Butt;
    stroke.join = domain::StrokeJoin::Miter;
  }
  return {std::move(stroke)};
}

// One number rounds the four corners alike, and an array must have exactly four entries. Null and
// other kinds give square corners without a warning, while [1, 2, 3] warns and gives square
// corners too.
domain::CornerRadius read_corner_radius(Mapper& mapper, const json::Value& value, std::string_view path) {
  if (value.is_number()) {
    const float radius = number_f32(value);
    return {radius, radius, radius, radius};
  }
  if (value.kind() != json::Value::Kind::Array) return {};
  const auto& elements = value.as_array();
  if (elements.size() != 4) {
    mapper.warn(std::string(path), "invalid corner radius");
    return {};
  }
  const auto radius = [&](std::size_t index) {
    return elements[index].is_number() ? number_f32(elements[index]) : 0.0F;
  };
  return {radius(0), radius(1), radius(2), radius(3)};
}

}  // namespace florn::infrastructure::zqv
