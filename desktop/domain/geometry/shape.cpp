/*
 * Checks a shape's parameters and turns the shape into subpaths for a box whose top left corner is
 * the origin. Both public methods rely on `first_out_of_range`, so a shape that fails validation
 * also draws nothing. Half of the box's extent serves as centre and radii at once. Polygons and
 * stars place their vertices on that ellipse, while ellipses, arcs and rings are put together from
 * cubic arcs.
 */
#include "domain/geometry/shape.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/math/float_ops.hpp"

namespace florn::domain {

namespace {

using base::Vec2;

// The construction constants, as f32.
constexpr float two_pi = 6.2831855F;
constexpr float half_pi = 1.5707964F;
constexpr float pi = 3.1415927F;
// A cubic follows a circular arc closely when its handles are 4/3 · tan(angle / 4) times the
// radius long.
constexpr float four_thirds = 1.3333334F;
constexpr float radians_per_degree = 0.017453292F;
// Floor for half a corner's angle, in radians. `round_corner` divides by its tangent, which would
// be 0 for two edges pointing the same way.
constexpr float min_half_corner = 0.00001F;

// ---------------------------------------------------------------------------
// Parameter ranges

// The name of the first parameter out of range, or empty.
std::string_view first_out_of_range(const Shape& shape) {
  return std::visit(
      [](const auto& kind) -> std::string_view {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Shape::Ellipse>) {
          if (!std::isfinite(kind.start)) return "start";
          // The range is (0, 360]; exactly 360 is what `ellipse` takes as the full turn.
          if (!std::isfinite(kind.sweep) || !(kind.sweep > 0.0F) || kind.sweep > 360.0F) {
            return "sweep";
          }
          // The range is [0, 1). A ratio of -0 passes, and `ellipse` later finds it equal to 0.
          if (!std::isfinite(kind.ratio) || kind.ratio < 0.0F || !(kind.ratio < 1.0F)) {
            return "ratio";
          }
          return {};
        } else if constexpr (std::is_same_v<K, Shape::Polygon>) {
          if (kind.sides < Shape::min_corners || kind.sides > Shape::max_corners) return "sides";
          if (!std::isfinite(kind.radius) || kind.radius < 0.0F) return "radius";
          return {};
        } else if constexpr (std::is_same_v<K, Shape::Star>) {
          if (kind.points < Shape::min_corners || kind.points > Shape::max_corners) {
            return "points";
          }
          if (!std::isfinite(kind.ratio) || !(kind.ratio > 0.0F) || !(kind.ratio < 1.0F)) {
            return "ratio";
          }
          return {};
        } else {
          // A kind added to the variant stops compiling here until it gets a branch of its own.
          static_assert(std::is_same_v<K, Shape::Line>);
          return {};
        }
      },
      shape.kind);
}

// ---------------------------------------------------------------------------
// Construction

// A box extent: negative, NaN and infinite values count as 0.
float usable_extent(float extent) { return std::isfinite(extent) && extent > 0.0F ? extent : 0.0F; }

// Vertex k of `count` evenly spaced around the box's ellipse, starting at the
// top centre and running clockwise, at `factor` of the full radius.
Vec2 vertex(std::uint32_t k, std::uint32_t count, float factor, Vec2 half) {
  // Subtracting a quarter turn puts vertex 0 at the top, and since y grows downwards, rising
  // angles run clockwise. Vertex 1 of 4 has angle 0 and, at factor 1, lands on (2 · half.x,
  // half.y), the middle of the right side.
  const float angle = static_cast<float>(k) * two_pi / static_cast<float>(count) - half_pi;
  return Vec2{(std::cos(angle) * factor + 1.0F) * half.x, (std::sin(angle) * factor + 1.0F) * half.y};
}

// Odd vertices take `inner_factor`. A polygon passes 1, so the parity makes no difference; a star
// needs an even `count` for outer and inner vertices to alternate across the closing edge too.
std::vector<Vec2> vertices(std::uint32_t count, Vec2 half, float inner_factor) {
  std::vector<Vec2> points;
  points.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    points.push_back(vertex(k, count, k % 2 == 0 ? 1.0F : inner_factor, half));
  }
  return points;
}

struct RoundedCorner {
  Vec2 a;  // where the arc leaves the edge from the previous vertex
  Vec2 b;  // where it joins the edge to the next vertex
  Segment arc;
};

// Replaces a corner with an arc that touches both edges. `h` is half the angle between the edges,
// and a circle of radius r touches them r / tan(h) from the corner: 10 away for a right angle and
// radius 10.
RoundedCorner round_corner(Vec2 previous, Vec2 corner, Vec2 next, float radius) {
  const Vec2 to_previous = previous - corner;
  const Vec2 to_next = next - corner;
  const Vec2 u_p = base::normalize_or_zero(to_previous);
  const Vec2 u_n = base::normalize_or_zero(to_next);
  const float l_p = to_previous.length();
  const float l_n = to_next.length();
  // Rounding can push the dot product of two unit vectors just past 1, where `acos` returns NaN;
  // the clamp prevents that.
  const float h =
      base::max_ignoring_nan(std::acos(std::clamp(u_p.dot(u_n), -1.0F, 1.0F)) * 0.5F,
                             min_half_corner);
  // Stopping at half of each edge keeps the arcs at its two ends from overlapping. An edge of zero
  // length makes `d` 0, and the arc shrinks onto the corner.
  const float d = base::min_ignoring_nan(base::min_ignoring_nan(radius / std::tan(h), l_p * 0.5F),
                                         l_n * 0.5F);
  const Vec2 a = corner + u_p * d;
  const Vec2 b = corner + u_n * d;
  // The handle length uses the radius that really fits, d · tan(h), and the arc's turn, pi − 2h.
  // With d = 10 and h = 45° it is 4/3 · 10 · tan(22.5°), about 5.52.
  const float k = four_thirds * d * std::tan(h) * std::tan((pi - 2.0F * h) * 0.25F);
  return RoundedCorner{
      .a = a,
      .b = b,
      .arc = Segment{Segment::Cubic{a - u_p * k, b - u_n * k, b}},
  };
}

Subpath polygon(const Shape::Polygon& polygon, Vec2 half) {
  const std::vector<Vec2> points = vertices(polygon.sides, half, 1.0F);
  if (polygon.radius == 0.0F) return Subpath::polyline(points, true);
  const std::size_t n = points.size();
  Subpath subpath{.start = {}, .segments = {}, .closed = true};
  // One arc per corner and a line between successive corners; the last edge is left to the
  // `closed` flag.
  subpath.segments.reserve(2 * n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    // Adding `n` before subtracting 1 keeps the unsigned index from wrapping below zero at the
    // first corner.
    const RoundedCorner corner =
        round_corner(points[(i + n - 1) % n], points[i], points[(i + 1) % n], polygon.radius);
    if (i == 0) {
      subpath.start = corner.a;
    } else {
      subpath.segments.push_back(Segment{Segment::Line{corner.a}});
    }
    subpath.segments.push_back(corner.arc);
  }
  return subpath;
}

// An elliptical arc of centre `centre` and radii `radii` from `start` through
// `sweep` (radians; negative runs counter-clockwise), cut into cubics of at
// most a quarter turn each. The subpath is open.
Subpath arc(Vec2 centre, Vec2 radii, float start, float sweep) {
  const auto pieces = static_cast<std::uint32_t>(
      std::max(1.0F, std::ceil(std::abs(sweep) / half_pi)));
  const float delta = sweep / static_cast<float>(pieces);
  // `k` takes the sign of `delta`, so the handles turn round with a counter-clockwise sweep.
  const float k = std::tan(delta / 4.0F) * four_thirds;
  const auto point = [&](float angle) {
    return Vec2{centre.x + std::cos(angle) * radii.x, centre.y + std::sin(angle) * radii.y};
  };
  // The derivative of `point` by the angle. It already contains the radii, so one `k` suits both
  // axes.
  const auto tangent = [&](float angle) {
    return Vec2{-std::sin(angle) * radii.x, std::cos(angle) * radii.y};
  };
  Subpath subpath{.start = point(start), .segments = {}, .closed = false};
  subpath.segments.reserve(pieces);
  for (std::uint32_t i = 0; i < pieces; ++i) {
    // Angles come from the index, not from a running sum, so rounding does not build up from piece
    // to piece.
    const float a0 = start + static_cast<float>(i) * delta;
    const float a1 = a0 + delta;
    subpath.segments.push_back(Segment{Segment::Cubic{
        point(a0) + tangent(a0) * k,
        point(a1) - tangent(a1) * k,
        point(a1),
    }});
  }
  return subpath;
}

std::vector<Subpath> ellipse(const Shape::Ellipse& ellipse, Vec2 half) {
  float start_degrees = std::fmod(ellipse.start, 360.0F);
  // `fmod` keeps the sign: -90 stays -90 and becomes 270 here, while 450 has already become 90.
  if (start_degrees < 0.0F) start_degrees += 360.0F;
  const float start = start_degrees * radians_per_degree;
  const float sweep = ellipse.sweep * radians_per_degree;
  const bool full = ellipse.sweep == 360.0F;

  Subpath outer = arc(half, half, start, sweep);
  // A partial sweep without a hole stays an open arc, with no lines to the centre.
  outer.closed = full;
  if (ellipse.ratio == 0.0F) return {std::move(outer)};

  const Vec2 inner_radii = half * ellipse.ratio;
  if (full) {
    // The hole runs against the outer outline, so it stays empty under the nonzero fill rule as
    // well as the even-odd one.
    Subpath inner = arc(half, inner_radii, start, -sweep);
    inner.closed = true;
    return {std::move(outer), std::move(inner)};
  }
  // The inner arc starts at the angle where the outer one ends and runs back. One line joins the
  // two, and closing the subpath draws the other straight side.
  const Subpath inner = arc(half, inner_radii, start + sweep, -sweep);
  outer.segments.push_back(Segment{Segment::Line{inner.start}});
  outer.segments.insert(outer.segments.end(), inner.segments.begin(), inner.segments.end());
  outer.closed = true;
  return {std::move(outer)};
}

}  // namespace

base::Result<void, SceneError> Shape::validate() const {
  const std::string_view parameter = first_out_of_range(*this);
  if (parameter.empty()) return {};
  return std::unexpected(SceneError::ShapeOutOfRange{std::string(parameter)});
}

std::vector<Subpath> Shape::subpaths(Vec2 size) const {
  // The builders count on valid ranges; with 0 sides, for instance, `2 * n - 1` in `polygon` would
  // wrap round.
  if (!first_out_of_range(*this).empty()) return {};
  // An unusable extent flattens the shape onto an axis or a point, but the subpaths are still
  // produced.
  const Vec2 extent{usable_extent(size.x), usable_extent(size.y)};
  const Vec2 half = extent * 0.5F;
  return std::visit(
      [&](const auto& kind) -> std::vector<Subpath> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Ellipse>) {
          return ellipse(kind, half);
        } else if constexpr (std::is_same_v<K, Polygon>) {
          return {polygon(kind, half)};
        } else if constexpr (std::is_same_v<K, Star>) {
          return {Subpath::polyline(vertices(kind.points * 2, half, kind.ratio), true)};
        } else {
          static_assert(std::is_same_v<K, Line>);
          const Vec2 corners[] = {Vec2{0.0F, 0.0F}, extent};
          return {Subpath::polyline(corners, false)};
        }
      },
      kind);
}

}  // namespace florn::domain

