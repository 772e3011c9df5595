/*
 * Converts element attributes into geometry: lengths into px, shapes into path data, path data
 * into subpaths, and transform lists and `viewBox` text into affine matrices. `shape_path_data`
 * writes the basic shapes as path text, so `parse_path_data` can build their outlines the same way
 * as those of a `path`. Values outside the coordinate limit and syntax errors come back as
 * `SvgError`. No state is kept between calls, except that `parse_path_data` advances a counter
 * owned by its caller.
 */
#include "application/svg/internal/svg_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "application/svg/internal/import_context.hpp"
#include "base/svg/aspect_ratio.hpp"
#include "base/svg/path_data_reader.hpp"
#include "base/svg/svg_numbers.hpp"
#include "base/svg/transform_list_reader.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"

namespace florn::application::svg::internal {

namespace {

using base::svg::LengthUnit;

[[nodiscard]] SvgError invalid(const base::svg::SvgSyntaxError& error) { return SvgError::Invalid{error.message()}; }

// A decimal form that reads back as the same double, never an exponent.
[[nodiscard]] std::string number(double value) { return base::display_f64(value); }

[[nodiscard]] base::Quat turn(float radians) {
  return {0.0F, 0.0F, std::sin(radians / 2.0F), std::cos(radians / 2.0F)};
}

}  // namespace

// An absent attribute gives `fallback` untouched, without the limit test. Absolute units are
// scaled to px at 96 per inch, so `72pt`, `6pc` and `2.54cm` all give 96. em, ex and % depend on a
// font or viewport, which this function does not receive, so they are refused.
base::Result<double, SvgError> length_attribute(const SvgElement& element, std::string_view name, double fallback) {
  const std::string* value = element.attribute(name);
  if (value == nullptr) return fallback;
  const auto length = base::svg::read_length(*value);
  if (!length) return std::unexpected(invalid(length.error()));
  double factor = 1.0;
  switch (length->unit) {
    case LengthUnit::None:
    case LengthUnit::Px: factor = 1.0; break;
    case LengthUnit::In: factor = 96.0; break;
    case LengthUnit::Cm: factor = 37.79527559055118; break;
    case LengthUnit::Mm: factor = 3.7795275590551185; break;
    case LengthUnit::Pt: factor = 1.3333333333333333; break;
    case LengthUnit::Pc: factor = 16.0; break;
    case LengthUnit::Em:
    case LengthUnit::Ex:
    case LengthUnit::Percent:
      return std::unexpected(SvgError::UnsupportedLengthUnit{*value});
  }
  const double px = length->number * factor;
  if (!within_limit(px)) return std::unexpected(SvgRefusal::CoordinateLimit);
  return px;
}

base::Result<std::string, SvgError> shape_path_data(const SvgElement& element) {
  const std::string& name = element.name;
  if (name == "path") {
    const std::string* d = element.attribute("d");
    return d == nullptr ? std::string() : *d;
  }
  if (name == "line") {
    FLORN_TRY(const double x1, length_attribute(element, "x1", 0.0));
    FLORN_TRY(const double y1, length_attribute(element, "y1", 0.0));
    FLORN_TRY(const double x2, length_attribute(element, "x2", 0.0));
    FLORN_TRY(const double y2, length_attribute(element, "y2", 0.0));
    return fmt::format("M {} {} L {} {}", number(x1), number(y1), number(x2), number(y2));
  }
  if (name == "rect") {
    FLORN_TRY(const double x, length_attribute(element, "x", 0.0));
    FLORN_TRY(const double y, length_attribute(element, "y", 0.0));
    FLORN_TRY(const double width, length_attribute(element, "width", 0.0));
    FLORN_TRY(const double height, length_attribute(element, "height", 0.0));
    if (width < 0.0 || height < 0.0) return std::unexpected(SvgRefusal::NegativeRectSize);
    // This first read of `ry` serves only as the fallback for `rx`: with `ry="3"` alone on a 10 by
    // 10 rect, both radii become 3. With neither attribute both are 0 and the corners are square.
    FLORN_TRY(const double ry0, length_attribute(element, "ry", 0.0));
    FLORN_TRY(double rx, length_attribute(element, "rx", ry0));
    rx = std::min(rx, width / 2.0);
    FLORN_TRY(double ry, length_attribute(element, "ry", rx));
    ry = std::min(ry, height / 2.0);
    // `std::min` keeps a negative radius negative, so testing after the clamp still catches it.
    if (rx < 0.0 || ry < 0.0) return std::unexpected(SvgRefusal::NegativeRectRadius);
    if (rx == 0.0 || ry == 0.0) {
      return fmt::format("M {} {} h {} v {} h {} z", number(x), number(y), number(width), number(height),
                         number(-width));
    }
    const std::string arc = fmt::format("A {} {} 0 0 1", number(rx), number(ry));
    // Starts just right of the top-left corner and goes clockwise, with an edge and then an arc
    // for each corner. For x=0, y=0, width=10, height=6 and radii of 2, the points are (2,0),
    // (8,0), (10,2), (10,4), (8,6), (2,6), (0,4), (0,2) and back to (2,0).
    return fmt::format("M {} {} H {} {} {} {} V {} {} {} {} H {} {} {} {} V {} {} {} {} Z", number(x + rx), number(y),
                       number(x + width - rx), arc, number(x + width), number(y + ry), number(y + height - ry), arc,
                       number(x + width - rx), number(y + height), number(x + rx), arc, number(x),
                       number(y + height - ry), number(y + ry), arc, number(x + rx), number(y));
  }
  if (name == "circle" || name == "ellipse") {
    FLORN_TRY(const double cx, length_attribute(element, "cx", 0.0));
    FLORN_TRY(const double cy, length_attribute(element, "cy", 0.0));
    double rx = 0.0;
    double ry = 0.0;
    if (name == "circle") {
      FLORN_TRY(const double r, length_attribute(element, "r", 0.0));
      rx = ry = r;
    } else {
      FLORN_TRY(rx, length_attribute(element, "rx", 0.0));
      FLORN_TRY(ry, length_attribute(element, "ry", 0.0));
    }
    if (rx < 0.0 || ry < 0.0) return std::unexpected(SvgRefusal::NegativeEllipseRadius);
    // Two half-turn arcs are needed because SVG does not draw an arc that ends where it starts.
    // With cx=5 and rx=2 the path goes from x=7 to 3 and back to 7.
    const std::string arc = fmt::format("A {} {} 0 1 0", number(rx), number(ry));
    return fmt::format("M {} {} {} {} {} {} {} {} Z", number(cx + rx), number(cy), arc, number(cx - rx), number(cy),
                       arc, number(cx + rx), number(cy));
  }
  if (name == "polyline" || name == "polygon") {
    const std::string* points = element.attribute("points");
    const std::string text = points == nullptr ? std::string() : *points;
    // The numbers are read only to validate the text; the text itself goes into the path. Pairs
    // after the first in a moveto are implicit lines, so `0,0 10,0 10,5` on a polygon becomes
    // `M0,0 10,0 10,5Z`.
    const auto numbers = base::svg::read_number_list(text);
    if (!numbers) return std::unexpected(invalid(numbers.error()));
    if (numbers->size() % 2 != 0) return std::unexpected(SvgRefusal::InvalidPoints);
    if (numbers->empty()) return std::string();
    return fmt::format("M{}{}", text, name == "polygon" ? "Z" : "");
  }
  return std::string();
}

base::Result<base::Vec2, SvgError> limit_point(double x, double y) {
  if (!within_limit(x) || !within_limit(y)) return std::unexpected(SvgRefusal::CoordinateLimit);
  return base::Vec2{static_cast<float>(x), static_cast<float>(y)};
}

// Takes the item values as absolute points: no current point is kept here, so relative commands,
// and the H, V and A that `shape_path_data` writes, have to arrive from the reader as one of the
// five kinds below. `counter` carries over between calls and also advances for an item that then
// fails.
base::Result<std::vector<domain::Subpath>, SvgError> parse_path_data(std::size_t& counter, std::string_view text) {
  using Kind = base::svg::PathItem::Kind;
  using domain::Segment;
  std::vector<domain::Subpath> subpaths;
  base::svg::PathDataReader reader(text);
  while (auto item = reader.next()) {
    // Tested before the item is looked at, so 100000 items pass in total and the next is refused
    // even if it is malformed.
    if (counter == kMaxPathItems) return std::unexpected(SvgRefusal::PathSegmentCountLimit);
    ++counter;
    if (!*item) return std::unexpected(invalid(item->error()));
    const auto& v = (*item)->values;
    switch ((*item)->kind) {
      case Kind::Move: {
        FLORN_TRY(const base::Vec2 start, limit_point(v[0], v[1]));
        subpaths.push_back(domain::Subpath{start, {}, false});
        break;
      }
      case Kind::Line: {
        FLORN_TRY(const base::Vec2 to, limit_point(v[0], v[1]));
        if (subpaths.empty()) return std::unexpected(SvgRefusal::PathMissingMoveto);
        subpaths.back().segments.push_back(Segment{Segment::Line{to}});
        break;
      }
      case Kind::Quadratic: {
        FLORN_TRY(const base::Vec2 control, limit_point(v[0], v[1]));
        FLORN_TRY(const base::Vec2 to, limit_point(v[2], v[3]));
        if (subpaths.empty()) return std::unexpected(SvgRefusal::PathMissingMoveto);
        subpaths.back().segments.push_back(Segment{Segment::Quadratic{control, to}});
        break;
      }
      case Kind::Cubic: {
        FLORN_TRY(const base::Vec2 control1, limit_point(v[0], v[1]));
        FLORN_TRY(const base::Vec2 control2, limit_point(v[2], v[3]));
        FLORN_TRY(const base::Vec2 to, limit_point(v[4], v[5]));
        if (subpaths.empty()) return std::unexpected(SvgRefusal::PathMissingMoveto);
        subpaths.back().segments.push_back(Segment{Segment::Cubic{control1, control2, to}});
        break;
      }
      case Kind::Close:
        if (subpaths.empty()) return std::unexpected(SvgRefusal::PathMissingMoveto);
        // The closing edge is not stored as a segment; the flag alone stands for it.
        subpaths.back().closed = true;
        break;
    }
  }
  return subpaths;
}

// Composes left to right, so the rightmost item acts on a point first: `translate(10 0) scale(2)`
// takes x=1 to 2 and then to 12. The six values follow SVG's matrix order: x' = a*x + c*y + e and
// y' = b*x + d*y + f.
base::Result<base::Affine2, SvgError> parse_transform_list(std::string_view text) {
  using Kind = base::svg::TransformItem::Kind;
  const auto items = base::svg::read_transform_list(text);
  if (!items) return std::unexpected(invalid(items.error()));
  constexpr double kRadians = 0.017453292519943295;
  base::Affine2 result;
  for (const auto& item : *items) {
    const auto& v = item.values;
    base::Affine2 step;
    switch (item.kind) {
      case Kind::Matrix:
        step = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5])};
        break;
      case Kind::Translate:
        if (!within_limit(v[0]) || !within_limit(v[1])) return std::unexpected(SvgRefusal::CoordinateLimit);
        step = {1.0F, 0.0F, 0.0F, 1.0F, static_cast<float>(v[0]), static_cast<float>(v[1])};
        break;
      case Kind::Scale:
        if (!within_limit(v[0]) || !within_limit(v[1])) return std::unexpected(SvgRefusal::CoordinateLimit);
        step = {static_cast<float>(v[0]), 0.0F, 0.0F, static_cast<float>(v[1]), 0.0F, 0.0F};
        break;
      case Kind::Rotate: {
        const double r = v[0] * kRadians;
        const auto cos_r = static_cast<float>(std::cos(r));
        const auto sin_r = static_cast<float>(std::sin(r));
        step = {cos_r, sin_r, -sin_r, cos_r, 0.0F, 0.0F};
        break;
      }
      case Kind::SkewX:
        step = {1.0F, 0.0F, static_cast<float>(std::tan(v[0] * kRadians)), 1.0F, 0.0F, 0.0F};
        break;
      case Kind::SkewY:
        step = {1.0F, static_cast<float>(std::tan(v[0] * kRadians)), 0.0F, 1.0F, 0.0F, 0.0F};
        break;
    }
    result = result * step;
    // Runs after every step, so an intermediate product past the limit is refused even if a later
    // item would bring it back. It is also the range test for matrix and skew values, which have
    // none of their own above.
    for (const float n : {result.a, result.b, result.c, result.d, result.e, result.f}) {
      if (!within_limit(n)) return std::unexpected(SvgRefusal::TransformCoordinateLimit);
    }
  }
  return result;
}

// Writes the 2x2 part as R(phi) * diag(s1, s2) * R(-theta), a singular value decomposition, since
// one rotation and one scale cannot express shear. `inner` holds only the turn by -theta and acts
// on a point first; `outer` holds the scales, phi and the translation. theta is the direction the
// matrix stretches most, `u` is where that direction lands, and s1 is its stretch. s2 is the
// determinant over s1, so a mirroring matrix gets a negative s2.
DecomposedAffine decompose_affine(const base::Affine2& m) {
  const float a = m.a;
  const float b = m.b;
  const float c = m.c;
  const float d = m.d;
  // For a=0, b=2, c=-1, d=0 this is 0.5 * atan2(0, 3) = 0, so `u` is (0, 2), s1 is 2, phi is a
  // quarter turn and s2 is 2 / 2 = 1.
  const float theta = 0.5F * std::atan2(2.0F * (b * d + a * c), (a * a + b * b) - (c * c + d * d));
  const float cos_t = std::cos(theta);
  const float sin_t = std::sin(theta);
  const base::Vec2 u{a * cos_t + c * sin_t, b * cos_t + d * sin_t};
  const float s1 = u.length();
  DecomposedAffine result;
  result.outer.translation = {m.e, m.f, 0.0F};
  // s1 is the larger of the two stretches, so when it is near zero the whole 2x2 part is.
  // Returning here avoids dividing by it and keeps only the translation, with x and y scaled to
  // nothing.
  if (s1 < 1e-12F) {
    result.outer.scale = {0.0F, 0.0F, 1.0F};
    return result;
  }
  const float phi = std::atan2(u.y, u.x);
  const float s2 = (a * d - b * c) / s1;
  result.outer.rotation = turn(phi);
  result.outer.scale = {s1, s2, 1.0F};
  result.inner.rotation = turn(-theta);
  return result;
}

// Without a `viewBox` the result is a plain offset by x and y, and width, height and
// `preserveAspectRatio` are not read.
base::Result<base::Affine2, SvgError> viewport_transform(const SvgElement& element) {
  const std::string* view_box_text = element.attribute("viewBox");
  if (view_box_text == nullptr) {
    FLORN_TRY(const double x, length_attribute(element, "x", 0.0));
    FLORN_TRY(const double y, length_attribute(element, "y", 0.0));
    FLORN_TRY(const base::Vec2 offset, limit_point(x, y));
    return base::Affine2{1.0F, 0.0F, 0.0F, 1.0F, offset.x, offset.y};
  }
  const auto numbers = base::svg::read_number_list(*view_box_text);
  if (!numbers) return std::unexpected(invalid(numbers.error()));
  // Written as `!(v > 0.0)` so that NaN is refused along with zero and negatives; both sizes are
  // divisors below.
  if (numbers->size() != 4 || !((*numbers)[2] > 0.0) || !((*numbers)[3] > 0.0)) {
    return std::unexpected(SvgRefusal::InvalidViewBox);
  }
  const double min_x = (*numbers)[0];
  const double min_y = (*numbers)[1];
  const double box_width = (*numbers)[2];
  const double box_height = (*numbers)[3];
  FLORN_TRY(const double width, length_attribute(element, "width", box_width));
  FLORN_TRY(const double height, length_attribute(element, "height", box_height));
  if (!(width > 0.0) || !(height > 0.0)) return std::unexpected(SvgRefusal::InvalidViewport);
  double sx = width / box_width;
  double sy = height / box_height;
  const std::string* ratio_text = element.attribute("preserveAspectRatio");
  base::svg::AspectRatio ratio;
  if (ratio_text != nullptr) {
    const auto read = base::svg::read_aspect_ratio(*ratio_text);
    if (!read) return std::unexpected(invalid(read.error()));
    ratio = *read;
  }
  double fx = 0.0;
  double fy = 0.0;
  if (!ratio.none) {
    // The smaller scale fits the whole box into the viewport, the larger one (slice) covers the
    // viewport. A `viewBox` of `0 0 100 50` in 200 by 200 gives sx=2 and sy=4, so the uniform
    // scale is 2, or 4 with slice.
    const double uniform = ratio.slice ? std::max(sx, sy) : std::min(sx, sy);
    sx = sy = uniform;
    auto factor = [](base::svg::AspectRatio::Align align) {
      switch (align) {
        case base::svg::AspectRatio::Align::Min: return 0.0;
        case base::svg::AspectRatio::Align::Mid: return 0.5;
        case base::svg::AspectRatio::Align::Max: return 1.0;
      }
      std::unreachable();
    };
    fx = factor(ratio.x);
    fy = factor(ratio.y);
  }
  FLORN_TRY(const double x, length_attribute(element, "x", 0.0));
  FLORN_TRY(const double y, length_attribute(element, "y", 0.0));
  FLORN_TRY(const base::Vec2 scale, limit_point(sx, sy));
  // The first term shares out the leftover space by alignment, the second moves the box's corner
  // to x and y. In the example above, Mid gives ty = 0.5 * (200 - 50 * 2) = 50. With slice the
  // leftover width is 200 - 400 = -200, so Mid shifts by -100 and crops both sides equally.
  const double tx = fx * (width - box_width * sx) + (x - min_x * sx);
  const double ty = fy * (height - box_height * sy) + (y - min_y * sy);
  FLORN_TRY(const base::Vec2 translation, limit_point(tx, ty));
  return base::Affine2{scale.x, 0.0F, 0.0F, scale.y, translation.x, translation.y};
}

}  // namespace florn::application::svg::internal
