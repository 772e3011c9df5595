#pragma once
// `Subpath`: a start point followed by segments, open or closed. A closed
// subpath returns from its last end point to its start with an implied
// straight edge; no segment is stored for it. A subpath may hold no segments.

#include <span>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/segment.hpp"

namespace florn::domain {

struct Subpath {
  base::Vec2 start;
  std::vector<Segment> segments;
  bool closed = false;

  // A subpath from the first point with a straight line to each later point
  // in order. No points give a subpath at (0, 0) without segments.
  [[nodiscard]] static Subpath polyline(std::span<const base::Vec2> points, bool closed);

  friend bool operator==(const Subpath&, const Subpath&) = default;
};

}  // namespace florn::domain
