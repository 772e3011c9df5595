/*
 * Turns subpaths into points joined by straight edges, in double precision. `polyline` walks the
 * segments, carrying the current point from one to the next, and sends both curve kinds through
 * `flatten_cubic`, which halves a curve until `is_flat` accepts it. `flatten` builds on `polyline`
 * and keeps what can serve as a ring.
 */
#include "domain/geometry/flatten.hpp"

#include <cmath>
#include <variant>

#include "base/math/float_ops.hpp"

namespace florn::domain::region {
namespace {

// Bounds the recursion where the flatness test keeps failing, at 2^16 = 65536 pieces for one
// curve.
constexpr int deepest_split = 16;
// A quadratic's control pulled two thirds of the way, as the cubic it equals.
constexpr double two_thirds = double{2.0F / 3.0F};
// Trailing points this close to the first point in both coordinates repeat it.
constexpr double same_point = 1e-12;

RegionPoint widen(base::Vec2 v) { return {double{v.x}, double{v.y}}; }

RegionPoint midpoint(RegionPoint a, RegionPoint b) { return 0.5 * (a + b); }

bool is_flat(RegionPoint p0, RegionPoint c1, RegionPoint c2, RegionPoint p3, double tolerance) {
  const RegionPoint chord = p3 - p0;
  const double length = chord.length();
  // A chord this short gives no usable direction and may be zero, which the division below could
  // not take, so the controls are measured from `p0` instead.
  if (length < tolerance) {
    return (c1 - p0).length() < tolerance && (c2 - p0).length() < tolerance;
  }
  // The cross product over the chord's length is the distance from the chord's line: for a chord
  // from (0, 0) to (10, 0) and a control at (5, 3), 30 / 10 = 3.
  return std::abs(chord.cross(c1 - p0)) / length < tolerance &&
         std::abs(chord.cross(c2 - p0)) / length < tolerance;
}

void flatten_cubic(RegionPoint p0, RegionPoint c1, RegionPoint c2, RegionPoint p3, double tolerance,
                   int depth, std::vector<RegionPoint>& out) {
  if (depth >= deepest_split || is_flat(p0, c1, c2, p3, tolerance)) {
    // Only the end is added, since the caller or the piece before has already added `p0`.
    out.push_back(p3);
    return;
  }
  // Repeated midpoints split the curve at its middle. With 0, 0, 8, 8 in one coordinate they give
  // 0, 4, 8, then 2, 6, then 4, which both halves share.
  const RegionPoint p01 = midpoint(p0, c1);
  const RegionPoint p12 = midpoint(c1, c2);
  const RegionPoint p23 = midpoint(c2, p3);
  const RegionPoint p012 = midpoint(p01, p12);
  const RegionPoint p123 = midpoint(p12, p23);
  const RegionPoint mid = midpoint(p012, p123);
  // The first half must go first to keep the points in path order.
  flatten_cubic(p0, p01, p012, mid, tolerance, depth + 1, out);
  flatten_cubic(mid, p123, p23, p3, tolerance, depth + 1, out);
}

bool repeats(RegionPoint a, RegionPoint b) {
  return std::abs(a.x - b.x) <= same_point && std::abs(a.y - b.y) <= same_point;
}

}  // namespace

std::vector<RegionPoint> polyline(const Subpath& subpath, double tolerance) {
  // Flatness is a strict comparison, so a tolerance of zero would never be met and would split
  // every curve to the full depth.
  tolerance = base::max_ignoring_nan(tolerance, smallest_tolerance);
  std::vector<RegionPoint> points;
  // A point a segment, and more where curves are cut.
  points.reserve(subpath.segments.size() + 1);
  // Added before any segment, so the result is never empty and callers may take its front and
  // back.
  points.push_back(widen(subpath.start));
  RegionPoint current = points.front();
  for (const Segment& segment : subpath.segments) {
    std::visit(
        [&](const auto& kind) {
          using K = std::decay_t<decltype(kind)>;
          // Each kind leaves `current` at its end.
          if constexpr (std::is_same_v<K, Segment::Line>) {
            current = widen(kind.to);
            points.push_back(current);
          } else if constexpr (std::is_same_v<K, Segment::Quadratic>) {
            const RegionPoint c = widen(kind.control);
            const RegionPoint p2 = widen(kind.to);
            flatten_cubic(current, current + (c - current) * two_thirds, p2 + (c - p2) * two_thirds,
                          p2, tolerance, 0, points);
            current = p2;
          } else {
            static_assert(std::is_same_v<K, Segment::Cubic>);
            const RegionPoint p3 = widen(kind.to);
            flatten_cubic(current, widen(kind.control1), widen(kind.control2), p3, tolerance, 0, points);
            current = p3;
          }
        },
        segment.kind);
  }
  return points;
}

std::vector<Ring> flatten(std::span<const Subpath> subpaths, double tolerance) {
  tolerance = base::max_ignoring_nan(tolerance, smallest_tolerance);
  std::vector<Ring> rings;
  for (const Subpath& subpath : subpaths) {
    if (subpath.segments.empty()) continue;
    Ring ring = polyline(subpath, tolerance);
    while (ring.size() > 1 && repeats(ring.back(), ring.front())) ring.pop_back();
    // Fewer than three points enclose no area.
    if (ring.size() >= 3) rings.push_back(std::move(ring));
  }
  return rings;
}

}  // namespace florn::domain::region
