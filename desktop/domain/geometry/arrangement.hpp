#pragma once
// `region::arrangement`: the planar arrangement behind boolean operations
// and stroke bands. It splits edges where they cross, keeps the pieces that
// separate points where an inside test holds from points where it does not,
// and traces them into rings with the inside on their left. Deterministic:
// the same edges and test give the same rings in the same order.

#include <functional>
#include <span>

#include "base/error/error.hpp"
#include "domain/geometry/region.hpp"
#include "domain/geometry/region_error.hpp"
#include "domain/geometry/region_point.hpp"

namespace florn::domain::region {

// Answers whether a point belongs to the region being built.
using InsideTest = std::function<bool(RegionPoint)>;

// The most pieces the edges may be split into.
inline constexpr int piece_limit = RegionError::piece_limit;

// The region bounded by `edges` where `inside` holds. Edges no longer than
// the snapping distance (1e-9 of the extent) are ignored; more than 4096
// remaining edges give `TooManyEdges`, more than 16384 pieces after
// splitting `TooManyPieces`; no ring gives `EmptyRegion`.
[[nodiscard]] base::Result<Region, RegionError> arrangement(std::span<const RegionEdge> edges,
                                                            const InsideTest& inside);

}  // namespace florn::domain::region
