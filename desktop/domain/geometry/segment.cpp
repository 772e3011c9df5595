/*
 * Answers questions about one path segment: its end, its control hull and its unit directions at
 * both ends. A segment does not store its start, so `tangents` takes it from the caller.
 */
#include "domain/geometry/segment.hpp"

#include "base/math/float_ops.hpp"

namespace florn::domain {

namespace {

using base::Vec2;

// Exact, without a tolerance; negative zero counts as zero too.
bool is_zero(Vec2 v) { return v.x == 0.0F && v.y == 0.0F; }

// The first non-zero direction among `candidates`, each from `a` to `b`;
// zero when all are.
Vec2 first_direction(std::initializer_list<std::pair<Vec2, Vec2>> candidates) {
  for (const auto& [from, to] : candidates) {
    const Vec2 direction = base::normalize_or_zero(to - from);
    if (!is_zero(direction)) return direction;
  }
  return Vec2{0.0F, 0.0F};
}

}  // namespace

Vec2 Segment::to() const {
  return std::visit([](const auto& segment) { return segment.to; }, kind);
}

std::vector<Vec2> Segment::hull_points() const {
  std::vector<Vec2> points;
  // Enough for a cubic's two controls and its end.
  points.reserve(3);
  for_each_hull_point([&](Vec2 p) { points.push_back(p); });
  return points;
}

std::optional<SegmentTangents> Segment::tangents(Vec2 from) const {
  const SegmentTangents tangents = std::visit(
      [&](const auto& segment) -> SegmentTangents {
        using K = std::decay_t<decltype(segment)>;
        if constexpr (std::is_same_v<K, Line>) {
          const Vec2 direction = first_direction({{from, segment.to}});
          return {direction, direction};
        } else if constexpr (std::is_same_v<K, Quadratic>) {
          // A control lying on an anchor gives no direction there, so the chord stands in.
          return {
              first_direction({{from, segment.control}, {from, segment.to}}),
              first_direction({{segment.control, segment.to}, {from, segment.to}}),
          };
        } else {
          static_assert(std::is_same_v<K, Cubic>);
          // Candidates go from the nearest control outward. With `from` and `control1` at (0, 0)
          // and `control2` at (5, 5), the start direction is (0.707, 0.707).
          return {
              first_direction(
                  {{from, segment.control1}, {from, segment.control2}, {from, segment.to}}),
              first_direction({{segment.control2, segment.to},
                               {segment.control1, segment.to},
                               {from, segment.to}}),
          };
        }
      },
      kind);
  // Happens when the points all coincide, as for a line ending at its start; callers must handle
  // the empty result.
  if (is_zero(tangents.start) || is_zero(tangents.end)) return std::nullopt;
  return tangents;
}

}  // namespace florn::domain
