#pragma once
// `region::stroke_band`: the one-sided band of an inside or outside stroke.
// Every ring edge is widened into a rectangle, every corner gets a join
// piece, and the arrangement keeps the part of their union that lies inside
// (or outside) the rings.

#include <span>

#include "base/error/error.hpp"
#include "domain/geometry/region.hpp"
#include "domain/geometry/region_error.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain::region {

// The band of half-width `width` around the flattened rings of `subpaths`
// (each taken as closed), on their inside when `inside` is set and outside
// them otherwise. A miter reaching farther than `miter_limit` × `width` from
// its corner is beveled. A width that is not positive and finite, subpaths
// without a ring, or an empty band give `EmptyRegion`; too many edges give
// `TooManyEdges`, too many pieces where they cross `TooManyPieces`.
[[nodiscard]] base::Result<Region, RegionError> stroke_band(std::span<const Subpath> subpaths,
                                                            bool inside, StrokeJoin join,
                                                            double width, double tolerance,
                                                            double miter_limit);

}  // namespace florn::domain::region
