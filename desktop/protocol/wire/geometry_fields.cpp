/*
 * Writes and reads path geometry as a run of US-separated fields, and a parametric shape as one
 * comma-separated field. The subpath reader consumes fields from the caller's iterator in exactly
 * the order the writer appends them, so a change to one side needs the same change in the other.
 * It leaves any later fields unread, while the shape reader owns its whole text and refuses
 * leftovers.
 */
#include "protocol/wire/geometry_fields.hpp"

#include <utility>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

// US goes before each coordinate, so a point can follow any field without the caller adding a
// separator.
void append_point(std::string& line, base::Vec2 point) {
  fmt::format_to(std::back_inserter(line), "{}{}{}{}", US, base::display_f32(point.x), US,
                 base::display_f32(point.y));
}

// Takes two fields, x then y, even when x does not parse. The check picks the number reader for
// both; a missing field fails like a bad number.
std::optional<base::Vec2> read_point(FieldIter& fields, GeometryCheck check) {
  const auto read = [&](std::optional<std::string_view> text) -> std::optional<float> {
    if (!text) return std::nullopt;
    return check == GeometryCheck::Strict ? parse_coordinate(*text) : parse_finite_f32(*text);
  };
  const auto x = read(fields.next());
  const auto y = read(fields.next());
  if (!x || !y) return std::nullopt;
  return base::Vec2{*x, *y};
}

// The letter decides how many points follow: one for "l", two for "q", three for "c". At the end
// of the line the letter is an empty optional, which equals none of them and falls through to the
// final none.
std::optional<domain::Segment> read_segment(FieldIter& fields, GeometryCheck check) {
  const auto letter = fields.next();
  if (letter == "l") {
    const auto to = read_point(fields, check);
    if (!to) return std::nullopt;
    return domain::Segment{domain::Segment::Line{*to}};
  }
  if (letter == "q") {
    const auto control = read_point(fields, check);
    // Each point is read only if the one before it was, so testing `to` alone also proves that the
    // earlier points are there to dereference.
    const auto to = control ? read_point(fields, check) : std::nullopt;
    if (!to) return std::nullopt;
    return domain::Segment{domain::Segment::Quadratic{*control, *to}};
  }
  if (letter == "c") {
    const auto first = read_point(fields, check);
    const auto second = first ? read_point(fields, check) : std::nullopt;
    const auto to = second ? read_point(fields, check) : std::nullopt;
    if (!to) return std::nullopt;
    return domain::Segment{domain::Segment::Cubic{*first, *second, *to}};
  }
  return std::nullopt;
}

}  // namespace

// One open subpath from (0, 0) with a line to (1, 0.5) appends eight fields: the count 1, then 0,
// 0, the closed flag, the segment count 1, "l", 1 and 0.5. With no subpaths only the count 0 is
// written, which the strict reader refuses.
void encode_subpaths(std::string& line, std::span<const domain::Subpath> subpaths) {
  fmt::format_to(std::back_inserter(line), "{}{}", US, subpaths.size());
  for (const auto& subpath : subpaths) {
    append_point(line, subpath.start);
    fmt::format_to(std::back_inserter(line), "{}{}{}{}", US, flag_text(subpath.closed), US, subpath.segments.size());
    for (const auto& segment : subpath.segments) {
      std::visit(
          [&](const auto& kind) {
            using T = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<T, domain::Segment::Line>) {
              line += US;
              line += 'l';
            } else if constexpr (std::is_same_v<T, domain::Segment::Quadratic>) {
              line += US;
              line += 'q';
              append_point(line, kind.control);
            } else {
              line += US;
              line += 'c';
              append_point(line, kind.control1);
              append_point(line, kind.control2);
            }
            // The end point comes last for all three kinds, after any control points, as
            // `read_segment` expects.
            append_point(line, kind.to);
          },
          segment.kind);
    }
  }
}

std::optional<std::vector<domain::Subpath>> decode_subpaths(FieldIter& fields, GeometryCheck check) {
  const bool strict = check == GeometryCheck::Strict;
  const auto count = fields.next().and_then(parse_u64);
  // The count comes from the line, so it is bounded before `reserve` turns it into an allocation.
  if (!count || *count > kMaxSubpaths || (strict && *count == 0)) return std::nullopt;
  std::vector<domain::Subpath> subpaths;
  subpaths.reserve(*count);
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto start = read_point(fields, check);
    const auto closed = fields.next().and_then(parse_flag);
    const auto segments = fields.next().and_then(parse_u64);
    if (!start || !closed || !segments || (strict && *segments == 0)) return std::nullopt;
    // Checked before the addition can overflow and before anything is reserved.
    if (*segments > kMaxPathSegments - total) return std::nullopt;
    // The sum runs over all subpaths and never passes the limit, so the subtraction above cannot
    // wrap: with 1000 segments taken, 24 more pass and 25 fail.
    total += *segments;
    domain::Subpath subpath{*start, {}, *closed};
    subpath.segments.reserve(*segments);
    for (std::uint64_t s = 0; s < *segments; ++s) {
      auto segment = read_segment(fields, check);
      if (!segment) return std::nullopt;
      subpath.segments.push_back(*segment);
    }
    subpaths.push_back(std::move(subpath));
  }
  return subpaths;
}

// Commas keep the shape inside one field of a US-separated line. A star with 5 points and ratio
// 0.5 gives "star,5,0.5".
std::string encode_shape(const std::optional<domain::Shape>& shape) {
  if (!shape) return {};
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, domain::Shape::Ellipse>) {
          return fmt::format("ellipse,{},{},{}", base::display_f32(kind.start), base::display_f32(kind.sweep),
                             base::display_f32(kind.ratio));
        } else if constexpr (std::is_same_v<T, domain::Shape::Polygon>) {
          return fmt::format("polygon,{},{}", kind.sides, base::display_f32(kind.radius));
        } else if constexpr (std::is_same_v<T, domain::Shape::Star>) {
          return fmt::format("star,{},{}", kind.points, base::display_f32(kind.ratio));
        } else {
          return "line";
        }
      },
      shape->kind);
}

std::optional<std::optional<domain::Shape>> decode_shape(std::string_view text) {
  // No shape is a valid reading: the outer optional is set and the inner one empty. A bare
  // `std::nullopt` would mean unreadable text instead.
  if (text.empty()) return std::optional<domain::Shape>{};
  FieldIter parts = split_fields(text, ',');
  // A new iterator has at least one piece to give, so the first result needs no check.
  const std::string_view word = *parts.next();
  std::optional<domain::Shape> shape;
  if (word == "line") {
    shape = domain::Shape{domain::Shape::Line{}};
  } else if (word == "ellipse") {
    const auto start = parts.next().and_then(parse_finite_f32);
    const auto sweep = parts.next().and_then(parse_finite_f32);
    const auto ratio = parts.next().and_then(parse_finite_f32);
    if (!start || !sweep || !ratio) return std::nullopt;
    shape = domain::Shape{domain::Shape::Ellipse{*start, *sweep, *ratio}};
  } else if (word == "polygon") {
    const auto sides = parts.next().and_then(parse_u32);
    const auto radius = parts.next().and_then(parse_finite_f32);
    if (!sides || !radius) return std::nullopt;
    shape = domain::Shape{domain::Shape::Polygon{*sides, *radius}};
  } else if (word == "star") {
    const auto points = parts.next().and_then(parse_u32);
    const auto ratio = parts.next().and_then(parse_finite_f32);
    if (!points || !ratio) return std::nullopt;
    shape = domain::Shape{domain::Shape::Star{*points, *ratio}};
  } else {
    return std::nullopt;
  }
  // Refuses surplus parameters: "star,5,0.5,1" fails, and so does "line,", whose trailing comma
  // leaves an empty piece.
  if (!parts.done()) return std::nullopt;
  return shape;
}

}  // namespace florn::protocol
