#include "domain/geometry/combine_paths.hpp"

#include <algorithm>
#include <expected>
#include <limits>
#include <utility>

#include "base/math/float_ops.hpp"
#include "domain/geometry/flatten.hpp"
#include "domain/geometry/internal/even_odd_index.hpp"
#include "domain/geometry/internal/operand_arrangement.hpp"

namespace florn::domain::region {
namespace {

// Without geometry to measure, curves flatten to this.
constexpr double default_tolerance = 0.05;

}  // namespace

// A fraction of the operands' extent, so that small and large drawings
// flatten to a similar number of edges.
double flattening_tolerance(std::span<const std::vector<Subpath>> operands) {
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = min_x;
  float max_x = -min_x;
  float max_y = -min_x;
  const auto include = [&](base::Vec2 p) {
    min_x = base::min_ignoring_nan(min_x, p.x);
    min_y = base::min_ignoring_nan(min_y, p.y);
    max_x = base::max_ignoring_nan(max_x, p.x);
    max_y = base::max_ignoring_nan(max_y, p.y);
  };
  for (const std::vector<Subpath>& operand : operands) {
    for (const Subpath& subpath : operand) {
      include(subpath.start);
      for (const Segment& segment : subpath.segments) {
        for (const base::Vec2 p : segment.hull_points()) include(p);
      }
    }
  }
  if (!(min_x <= max_x) || !(min_y <= max_y)) return default_tolerance;
  const RegionPoint diagonal{double{max_x} - double{min_x}, double{max_y} - double{min_y}};
  return base::clamp_passing_nan(diagonal.length() * 0.0005, 0.01, 1.0);
}

base::Result<Region, RegionError> combine_paths(std::span<const std::vector<Subpath>> operands,
                                                PathOp op) {
  if (operands.size() < 2) return std::unexpected(RegionError::Kind::TooFewPaths);
  const double tolerance = flattening_tolerance(operands);

  Region running{flatten(operands[0], tolerance)};
  for (std::size_t k = 1; k < operands.size(); ++k) {
    const Region next{flatten(operands[k], tolerance)};
    // The index holds both operands' edges, in the order the arrangement
    // takes them: every ring edge of the running region, then of the next;
    // the arrangement files them if it asks about enough points.
    internal::EvenOddIndex both(running, next, internal::EvenOddIndex::Unfiled{});
    FLORN_TRY(running, internal::operand_arrangement(both.edges(), both, op));
  }
  return running;
}

}  // namespace florn::domain::region
