/*
 * Tests points against a region by counting signed edge crossings, and turns its rings into closed
 * f32 subpaths. Both treat the edge from last point to first as implied.
 */
#include "domain/geometry/region.hpp"

#include <cstddef>

namespace florn::domain {

bool Region::contains(RegionPoint point) const {
  const double x = point.x;
  const double y = point.y;
  long winding = 0;
  for (const Ring& ring : rings) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const RegionPoint a = ring[i];
      const RegionPoint b = ring[(i + 1) % n];
      // Counts upward edges strictly to the right of the point. The half-open y range counts a
      // shared vertex once and skips horizontal edges; cross-multiplying avoids a division.
      if (a.y <= y && y < b.y && (y - a.y) * (b.x - a.x) > (x - a.x) * (b.y - a.y)) ++winding;
      if (b.y <= y && y < a.y && (x - a.x) * (b.y - a.y) > (y - a.y) * (b.x - a.x)) --winding;
    }
  }
  // A negative odd winding leaves -1, hence the comparison with 0.
  return winding % 2 != 0;
}

namespace region {

std::vector<Subpath> to_subpaths(const Region& region) {
  std::vector<Subpath> subpaths;
  for (const Ring& ring : region.rings) {
    if (ring.size() < 3) continue;
    Subpath subpath{.start = {static_cast<float>(ring[0].x), static_cast<float>(ring[0].y)},
                    .segments = {},
                    .closed = true};
    subpath.segments.reserve(ring.size() - 1);
    for (std::size_t i = 1; i < ring.size(); ++i) {
      subpath.segments.push_back(
          Segment{Segment::Line{{static_cast<float>(ring[i].x), static_cast<float>(ring[i].y)}}});
    }
    subpaths.push_back(std::move(subpath));
  }
  return subpaths;
}

}  // namespace region
}  // namespace florn::domain
