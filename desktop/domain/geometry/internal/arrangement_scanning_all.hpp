#pragma once
// `arrangement_scanning_all`: `region::arrangement` with every lookup done
// by scanning: crossings by testing every pair, and the near ends, near
// pieces and continuing edges by looking at all of them. Quadratic, for
// tests: the grids and the sweep must give its answer bit for bit.

#include <span>

#include "base/error/error.hpp"
#include "domain/geometry/arrangement.hpp"

namespace florn::domain::internal {

[[nodiscard]] base::Result<Region, RegionError> arrangement_scanning_all(std::span<const RegionEdge> edges,
                                                                         const region::InsideTest& inside);

}  // namespace florn::domain::internal
