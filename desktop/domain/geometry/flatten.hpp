#pragma once
// Flattening of subpaths into straight-edged f64 polylines and rings, the
// input of boolean operations, stroke bands and dashing. Curves are cut in
// half until each piece lies within the tolerance of its chord, at most 16
// times deep.

#include <span>
#include <vector>

#include "domain/geometry/region.hpp"
#include "domain/geometry/region_point.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain::region {

// The flattening tolerance is never below this.
inline constexpr double smallest_tolerance = 0.000001;

// The subpath's start and the points along its segments, curves flattened;
// open even for a closed subpath (the closing edge is not added).
[[nodiscard]] std::vector<RegionPoint> polyline(const Subpath& subpath, double tolerance);

// One ring per subpath with segments, closed or open, whose polyline keeps
// at least three points once trailing repeats of its first point (within
// 1e-12) are removed. Subpaths without segments give nothing.
[[nodiscard]] std::vector<Ring> flatten(std::span<const Subpath> subpaths, double tolerance);

}  // namespace florn::domain::region
