#pragma once
// `Region`: closed polygons in f64, read by the even-odd rule, as boolean
// operations and stroke bands produce them (see arrangement.hpp and
// combine_paths.hpp), and `region::to_subpaths`, which turns one back into
// straight-edged subpaths for a path node.

#include <vector>

#include "domain/geometry/region_point.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain {

// A closed polygon; the edge from the last point back to the first is implied.
using Ring = std::vector<RegionPoint>;

struct Region {
  // Rings made by the arrangement keep the inside on the left of each edge
  // (the left of (dx, dy) is (-dy, dx)); membership ignores direction.
  std::vector<Ring> rings;

  // Whether the point's winding number over all rings is odd. Points on a
  // ring's lower or left edges tend to count as inside, on upper or right
  // edges as outside. An empty region contains nothing.
  [[nodiscard]] bool contains(RegionPoint point) const;

  friend bool operator==(const Region&, const Region&) = default;
};

namespace region {

// One closed subpath of straight lines per ring of at least three points,
// starting at the ring's first point, in ring order; points become f32.
[[nodiscard]] std::vector<Subpath> to_subpaths(const Region& region);

}  // namespace region

}  // namespace florn::domain
