// Paths, ellipses and polygons, and the arc and icon geometry they use.

#include <cmath>
#include <numbers>
#include <string>

#include "application/svg/import_svg.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "infrastructure/zqv/map/map.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Converts polygon, ellipse and SVG path nodes into domain::Path. map_shape puts the fills and
// strokes into a payload and hands it to one converter. Polygons and ellipses become a parametric
// domain::Shape where the values allow it, and otherwise a baked outline with a warning;
// arc_to_cubics supplies the curves for baked ellipses. SVG geometry goes through the SVG importer
// and is then moved and scaled into the node's box. Unusable input comes back as an unexpected
// message, which fails the node's shape instead of dropping a part of it.
constexpr float kPi = std::numbers::pi_v<float>;

base::Vec2 operator_add(base::Vec2 a, base::Vec2 b) { return {a.x + b.x, a.y + b.y}; }

// Makes one pass from left to right and never searches inserted text again, so replacing "&" with
// "&amp;" ends. The search text must not be empty, as start would then stop advancing.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
    out.append(text, start, found - start);
    out.append(to);
    start = found + from.size();
  }
  out.append(text, start);
  text = std::move(out);
}

// Hands out mutable references to start points, control points and end points alike. Moving or
// scaling all of them by the same rule transforms the curves themselves, with no need to rebuild
// segments. The last branch takes any segment kind that is neither a line nor a quadratic, and
// needs control1, control2 and to.
template <typename Visit>
void each_point(std::vector<domain::Subpath>& subpaths, Visit visit) {
  for (auto& subpath : subpaths) {
    visit(subpath.start);
    for (auto& segment : subpath.segments) {
      std::visit(
          [&](auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, domain::Segment::Line>) {
              visit(kind.to);
            } else if constexpr (std::is_same_v<Kind, domain::Segment::Quadratic>) {
              visit(kind.control);
              visit(kind.to);
            } else {
              visit(kind.control1);
              visit(kind.control2);
              visit(kind.to);
            }
          },
          segment.kind);
    }
  }
}

// Stores the shape together with the outline generated from it at the same size, so the two agree;
// a change to one calls for regenerating the other. It starts from a new Path, so nothing of the
// caller's payload but fills and strokes carries over.
domain::Path shape_payload(const domain::Shape& shape, base::Vec2 size, std::vector<domain::Paint> fills,
                           std::vector<domain::Stroke> strokes) {
  domain::Path path;
  path.subpaths = shape.subpaths(size);
  path.shape = shape;
  path.shape_size = size;
  path.fill = std::move(fills);
  path.strokes = std::move(strokes);
  return path;
}

Mapped<domain::Path> polygon(Mapper& mapper, ObjectReader& reader, const std::string& path, base::Vec2 size,
                             domain::Path payload, const domain::CornerRadius& radii) {
  const float count = reader.read_number("polygonCount", 3.0F);
  // Written as a negated condition so that NaN is rejected too. It also bounds the cast to
  // std::uint32_t and the number of vertices a baked polygon can have.
  if (!(count >= 3.0F && count <= 10000.0F && std::floor(count) == count)) {
    return std::unexpected(fmt::format("{}/polygonCount: invalid count {}", path, base::display_f32(count)));
  }
  const auto sides = static_cast<std::uint32_t>(count);
  if (sides <= domain::Shape::max_corners) {
    float radius = radii.top_left;
    // NaN is unequal even to itself, so a NaN radius also leads into this branch.
    if (!(radii.top_left == radii.top_right && radii.top_right == radii.bottom_right &&
          radii.bottom_right == radii.bottom_left)) {
      mapper.warn(path + "/cornerRadius", "polygon corner radii differ; using the largest radius");
      // Starting from minus infinity lets any real radius replace a NaN: NaN, 4, 8, 2 gives 8. A
      // NaN among the others loses its comparison and is skipped.
      radius = std::isnan(radii.top_left) ? -INFINITY : radii.top_left;
      for (float other : {radii.top_right, radii.bottom_right, radii.bottom_left}) {
        if (other > radius) radius = other;
      }
      // No radius won, so the result goes back to NaN and validate() judges that instead of an
      // infinity.
      if (std::isinf(radius) && radius < 0) radius = NAN;
    }
    const domain::Shape shape{domain::Shape::Polygon{sides, radius}};
    if (auto valid = shape.validate(); !valid) return std::unexpected(valid.error().message());
    return shape_payload(shape, size, std::move(payload.fill), std::move(payload.strokes));
  }
  mapper.warn(path, "polygonCount exceeds 60; retained as a baked path");
  std::vector<base::Vec2> vertices;
  vertices.reserve(sides);
  for (std::uint32_t index = 0; index < sides; ++index) {
    // The quarter turn taken off puts vertex 0 at the middle of the edge where y is 0. In a 100 by
    // 50 box with 100 sides, index 0 lands on (50, 0) and index 25, at angle 0, on (100, 25).
    const float angle = static_cast<float>(index) * 2.0F * kPi / count - kPi / 2.0F;
    vertices.push_back({(std::cos(angle) + 1.0F) * size.x / 2.0F, (std::sin(angle) + 1.0F) * size.y / 2.0F});
  }
  payload.subpaths = {domain::Subpath::polyline(vertices, true)};
  return payload;
}

Mapped<domain::Path> ellipse(Mapper& mapper, ObjectReader& reader, const std::string& path, base::Vec2 size,
                             domain::Path payload) {
  const float ratio = reader.read_number("innerRadius", 0.0F);
  const float start_angle = reader.read_number("startAngle", 0.0F);
  const float sweep = reader.read_number("sweepAngle", 360.0F);
  // A NaN ratio or sweep fails these comparisons and is rejected as well.
  if (!(ratio >= 0.0F && ratio <= 1.0F && std::abs(sweep) <= 360.0F)) {
    return std::unexpected(fmt::format("{}: invalid ellipse radii/angles", path));
  }
  if (ratio < 1.0F && sweep != 0.0F) {
    // The source angles are negated, and the shape wants a non-negative sweep, so the start must
    // be the lower end of the negated arc. Start 30 with sweep 90 covers -120 to -30 and is stored
    // as start 240, sweep 90; start 30 with sweep -90 is stored as start 330. fmod keeps the sign
    // of its operand, hence the added 360.
    float start = std::fmod(sweep > 0.0F ? -start_angle - sweep : -start_angle, 360.0F);
    if (start < 0.0F) start += 360.0F;
    const domain::Shape shape{domain::Shape::Ellipse{start, std::abs(sweep), ratio}};
    if (auto valid = shape.validate(); !valid) return std::unexpected(valid.error().message());
    return shape_payload(shape, size, std::move(payload.fill), std::move(payload.strokes));
  }
  mapper.warn(path, "ellipse parameters outside Florn shape ranges; retained as a baked path");
  // An empty path is a valid result here: fills and strokes are kept, and only the outline is
  // missing.
  if (sweep == 0.0F) {
    mapper.warn(path, "zero sweep ellipse produces an empty path");
    return payload;
  }
  const float cx = size.x / 2.0F;
  const float cy = size.y / 2.0F;
  // Same negation as in the parametric case, now in radians. In a 100 by 100 box a startAngle of
  // 90 begins at (50, 0).
  const float from = -start_angle * kPi / 180.0F;
  const float signed_sweep = -sweep * kPi / 180.0F;
  domain::Subpath outer = arc_to_cubics(cx, cy, cx, cy, from, signed_sweep);
  outer.closed = true;
  if (std::abs(sweep) == 360.0F) {
    payload.subpaths.push_back(std::move(outer));
    if (ratio > 0.0F) {
      // The inner loop runs against the outer one, so under the nonzero rule their windings cancel
      // inside it.
      domain::Subpath inner = arc_to_cubics(cx, cy, cx * ratio, cy * ratio, from, sweep * kPi / 180.0F);
      inner.closed = true;
      payload.subpaths.push_back(std::move(inner));
    }
    return payload;
  }
  if (ratio > 0.0F) {
    // The inner arc starts at the angle where the outer one ends and runs back. For start 0 and
    // sweep 90 the outer goes from 0 to -90 degrees and the inner from -90 to 0. The line added
    // below joins the two arcs, and the closed flag supplies the edge back to the outer start.
    domain::Subpath inner =
        arc_to_cubics(cx, cy, cx * ratio, cy * ratio, (start_angle + sweep) * -kPi / 180.0F, sweep * kPi / 180.0F);
    outer.segments.push_back(domain::Segment{domain::Segment::Line{inner.start}});
    for (auto& segment : inner.segments) outer.segments.push_back(std::move(segment));
  } else {
    outer.segments.push_back(domain::Segment{domain::Segment::Line{base::Vec2{cx, cy}}});
  }
  payload.subpaths.push_back(std::move(outer));
  return payload;
}

// Takes only the subpaths from the imported document; paints, strokes and the fill rule remain
// those of this node. Empty geometry is a warning and returns a path without an outline, while
// geometry the importer refuses is an error.
Mapped<domain::Path> svg_path(Mapper& mapper, ObjectReader& reader, const std::string& path, const NodeBox& box,
                              domain::Path payload) {
  std::string geometry = reader.read_string("geometry", "");
  const json::Value view_box = reader.take("viewBox");
  const std::string fill_rule = reader.read_string("fillRule", "nonzero");
  if (fill_rule == "evenodd") {
    payload.nonzero = false;
  } else if (fill_rule != "nonzero") {
    mapper.warn(path + "/fillRule", fmt::format("unknown fill rule {}", fill_rule));
  }
  if (geometry.empty()) {
    mapper.warn(path + "/geometry", "empty geometry");
    return payload;
  }
  // The ampersand has to go first. Done later, it would escape the entities made by the other
  // calls, turning "&lt;" into "&amp;lt;".
  replace_all(geometry, "&", "&amp;");
  replace_all(geometry, "\"", "&quot;");
  replace_all(geometry, "<", "&lt;");
  replace_all(geometry, ">", "&gt;");
  const std::string document =
      fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="{}"/></svg>)", geometry);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
  auto imported = application::svg::import_svg(std::span(bytes, document.size()));
  if (!imported) return std::unexpected(fmt::format("{}/geometry: {}", path, imported.error().message()));
  const domain::Path* found = nullptr;
  // The first path node wins. The pointer refers into imported, so the subpaths are copied out
  // while that is still alive.
  for (const domain::Node& node : imported->nodes) {
    if ((found = node.data.get_if<domain::Path>()) != nullptr) break;
  }
  if (found == nullptr) return std::unexpected(fmt::format("{}/geometry: no path", path));
  payload.subpaths = found->subpaths;

  base::Vec2 min{0.0F, 0.0F};
  base::Vec2 extent{0.0F, 0.0F};
  // A viewBox needs exactly 4 entries, and an entry that isn't a number counts as 0. Without one,
  // the bounds of the outline serve instead, so payload.subpaths must be set before this point.
  if (view_box.kind() == json::Value::Kind::Array) {
    const auto& numbers = view_box.as_array();
    if (numbers.size() != 4) return std::unexpected(fmt::format("{}/viewBox: expected 4 numbers", path));
    const auto number = [&](std::size_t index) {
      return numbers[index].is_number() ? number_f32(numbers[index]) : 0.0F;
    };
    min = {number(0), number(1)};
    extent = {number(2), number(3)};
  } else if (auto bounds = payload.local_bounds()) {
    min = {bounds->min_x, bounds->min_y};
    extent = {bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y};
  }
  // An axis without an authored size keeps its own extent, so it is shifted but not scaled. With
  // viewBox 10, 0, 20, 40 and only a width of 100 authored, the scales are 5 and 1, and the point
  // (15, 8) moves to (25, 8).
  const float target_x = box.width_authored ? box.width : extent.x;
  const float target_y = box.height_authored ? box.height : extent.y;
  // A straight vertical or horizontal line has no extent on one axis. Scale 1 avoids dividing by
  // zero there, and an authored size can't stretch that axis.
  const float scale_x = extent.x == 0.0F ? 1.0F : target_x / extent.x;
  const float scale_y = extent.y == 0.0F ? 1.0F : target_y / extent.y;
  each_point(payload.subpaths, [&](base::Vec2& point) {
    point = {(point.x - min.x) * scale_x, (point.y - min.y) * scale_y};
  });
  return payload;
}

}  // namespace

// Approximates an elliptical arc with cubic curves of at most about a quarter turn. Angles are
// radians, and a negative sweep runs the other way. The subpath is left open as far as this
// function goes, so callers set closed themselves.
domain::Subpath arc_to_cubics(float cx, float cy, float rx, float ry, float start, float sweep) {
  const float quarter = 1.5707964F;
  // A sweep of 2.0 is 1.27 quarters and becomes 2 pieces of 1.0 each. The minimum of 1 keeps the
  // step division valid for a zero sweep.
  const float pieces = std::max(std::ceil(std::abs(sweep) / quarter), 1.0F);
  const auto count = pieces >= 4294967295.0F ? 4294967295U : static_cast<std::uint32_t>(pieces);
  const float step = sweep / static_cast<float>(count);
  // The usual handle length for a circular arc, 4/3 times the tangent of a quarter of the step:
  // about 0.552 for a quarter turn. It takes the sign of the step, so the handles point along the
  // direction of travel.
  const float k = std::tan(step * 0.25F) * 1.3333334F;
  const auto at = [&](float a) { return base::Vec2{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
  const auto tangent = [&](float a) { return base::Vec2{-rx * std::sin(a), ry * std::cos(a)}; };
  domain::Subpath out;
  out.start = at(start);
  for (std::uint32_t index = 0; index < count; ++index) {
    // Computed from the index instead of by adding up steps, so rounding errors don't build up
    // over many pieces.
    const float a0 = start + static_cast<float>(index) * step;
    const float a1 = a0 + step;
    const base::Vec2 p0 = at(a0);
    const base::Vec2 p1 = at(a1);
    const base::Vec2 t0 = tangent(a0);
    const base::Vec2 t1 = tangent(a1);
    out.segments.push_back(domain::Segment{domain::Segment::Cubic{
        operator_add(p0, {k * t0.x, k * t0.y}), operator_add(p1, {-k * t1.x, -k * t1.y}), p1}});
  }
  return out;
}

// Expects coordinates on a 24 by 24 grid and changes them in place, so it must run once per
// outline. The axes scale separately: for 48 by 12, the point (12, 12) becomes (24, 6).
void scale_icon_subpaths(std::vector<domain::Subpath>& subpaths, float width, float height) {
  const float sx = width / 24.0F;
  const float sy = height / 24.0F;
  each_point(subpaths, [&](base::Vec2& point) { point = {point.x * sx, point.y * sy}; });
}

Mapped<domain::Path> map_shape(Mapper& mapper, std::string_view type, ObjectReader& reader, const NodeBox& box,
                               std::vector<domain::Paint> fills, std::vector<domain::Stroke> strokes,
                               const domain::CornerRadius& radii) {
  // Polygons and ellipses have no size of their own, so an axis that isn't authored is 0 for them.
  // svg_path gets the whole box instead, because it needs the authored flags to fall back on the
  // geometry's extent.
  const base::Vec2 size{box.width_authored ? box.width : 0.0F, box.height_authored ? box.height : 0.0F};
  domain::Path payload;
  payload.fill = std::move(fills);
  payload.strokes = std::move(strokes);
  if (type == "polygon") return polygon(mapper, reader, reader.path(), size, std::move(payload), radii);
  if (type == "ellipse") return ellipse(mapper, reader, reader.path(), size, std::move(payload));
  // Any type other than the two above is read as an SVG path without a complaint, so callers have
  // to filter types beforehand. The radii matter to polygons alone.
  return svg_path(mapper, reader, reader.path(), box, std::move(payload));
}

}  // namespace florn::infrastructure::zqv
