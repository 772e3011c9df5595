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

// Whether the flattened operands span less than the arrangement can combine
// without snapping their points together (an operand without rings aside).
bool too_small(std::span<const Region> flattened) {
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  // The bounds are never NaN, so the plain comparisons pass NaN over.
  for (const Region& operand : flattened) {
    for (const Ring& ring : operand.rings) {
      for (const RegionPoint p : ring) {
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x);
        max_y = std::max(max_y, p.y);
      }
    }
  }
  if (!(min_x <= max_x) || !(min_y <= max_y)) return false;
  return RegionPoint{max_x - min_x, max_y - min_y}.length() < RegionError::smallest_extent;
}

}  // namespace

// A fraction of the operands' extent, so that small and large drawings
// flatten to a similar number of edges.
double flattening_tolerance(std::span<const std::vector<Subpath>> operands) {
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = min_x;
  float max_x = -min_x;
  float max_y = -min_x;
  // The bounds are never NaN, so the plain comparisons pass NaN over.
  const auto include = [&](base::Vec2 p) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  };
  for (const std::vector<Subpath>& operand : operands) {
    for (const Subpath& subpath : operand) {
      include(subpath.start);
      for (const Segment& segment : subpath.segments) {
        segment.for_each_hull_point(include);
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
  std::vector<Region> flattened;
  flattened.reserve(operands.size());
  for (const std::vector<Subpath>& operand : operands) flattened.push_back(Region{flatten(operand, tolerance)});
  if (too_small(flattened)) return std::unexpected(RegionError::Kind::TooSmall);

  Region running = std::move(flattened[0]);
  for (std::size_t k = 1; k < operands.size(); ++k) {
    const Region& next = flattened[k];
    // The index holds both operands' edges, in the order the arrangement
    // takes them: every ring edge of the running region, then of the next;
    // the arrangement files them if it asks about enough points.
    internal::EvenOddIndex both(running, next, internal::EvenOddIndex::Unfiled{});
    base::Result<Region, RegionError> step = internal::operand_arrangement(both.edges(), both, op);
    // An empty running result is a region all the same: the fold goes on
    // with it (a shape excluded with itself, then with a third, leaves the
    // third), and only an empty final result is refused.
    if (!step && step.error().kind() == RegionError::Kind::EmptyRegion) {
      running = Region{};
      continue;
    }
    if (!step) return std::unexpected(step.error());
    running = std::move(*step);
  }
  if (running.rings.empty()) return std::unexpected(RegionError::Kind::EmptyRegion);
  return running;
}

}  // namespace florn::domain::region
