#pragma once
// `region::combine_paths`: the boolean operations on paths. Every operand is
// a list of subpaths read by the even-odd rule; curves are flattened with
// one tolerance for all operands, so the result has straight edges only.

#include <span>
#include <vector>

#include "base/error/error.hpp"
#include "domain/geometry/path_op.hpp"
#include "domain/geometry/region.hpp"
#include "domain/geometry/region_error.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain::region {

// The tolerance every operand is flattened with: 0.0005 of the diagonal of
// the box of the points that define their geometry, within 0.01 ..= 1, or
// 0.05 when there are no points.
[[nodiscard]] double flattening_tolerance(std::span<const std::vector<Subpath>> operands);

// Folds `op` over the operands from the left: with Subtract, the first minus
// the second, minus the third. Fewer than two operands give `TooFewPaths`,
// operands spanning less than `RegionError::smallest_extent` `TooSmall`;
// too many edges or pieces end the fold; an empty result along the way is
// carried on as an empty region, and `EmptyRegion` is the answer only when
// the last result is empty.
[[nodiscard]] base::Result<Region, RegionError> combine_paths(
    std::span<const std::vector<Subpath>> operands, PathOp op);

}  // namespace florn::domain::region
