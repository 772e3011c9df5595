#pragma once
// `operand_arrangement`: `region::arrangement` for a boolean operation, with
// its inside test answered straight from one index over both operands, both
// sides of a piece in one walk, instead of through a callable per point.
// The rings are those of `region::arrangement` with the test
// op(first.contains(p), second.contains(p)), bit for bit.

#include <span>
#include <utility>

#include "base/error/error.hpp"
#include "domain/geometry/internal/even_odd_index.hpp"
#include "domain/geometry/path_op.hpp"
#include "domain/geometry/region.hpp"
#include "domain/geometry/region_error.hpp"

namespace florn::domain::internal {

// Whether a point inside `a` of the first operand and `b` of the second is
// in the result of `op`.
[[nodiscard]] inline bool apply(PathOp op, bool a, bool b) {
  switch (op) {
    case PathOp::Union:
      return a || b;
    case PathOp::Subtract:
      return a && !b;
    case PathOp::Intersect:
      return a && b;
    case PathOp::Exclude:
      return a != b;
  }
  std::unreachable();
}

// `operands` holds the first operand as region 0 and the second as region 1;
// it is filed here when it is not yet and enough points are asked about.
[[nodiscard]] base::Result<Region, RegionError> operand_arrangement(std::span<const RegionEdge> edges,
                                                                    EvenOddIndex& operands, PathOp op);

// The same with the pieces' ends always found through cells, never through
// each edge's neighbours (which a small arrangement takes): for tests, which
// hold the two roads to the same rings.
[[nodiscard]] base::Result<Region, RegionError> operand_arrangement_in_cells(std::span<const RegionEdge> edges,
                                                                             EvenOddIndex& operands, PathOp op);

}  // namespace florn::domain::internal
