/*
 * Builds a subpath of straight segments from a list of points.
 */
#include "domain/geometry/subpath.hpp"

namespace florn::domain {

Subpath Subpath::polyline(std::span<const base::Vec2> points, bool closed) {
  Subpath subpath{.start = base::Vec2{0.0F, 0.0F}, .segments = {}, .closed = closed};
  // Must come first: `front()` and `size() - 1` below need at least one point.
  if (points.empty()) return subpath;
  subpath.start = points.front();
  subpath.segments.reserve(points.size() - 1);
  for (const base::Vec2& point : points.subspan(1)) {
    subpath.segments.push_back(Segment{Segment::Line{point}});
  }
  return subpath;
}

}  // namespace florn::domain
