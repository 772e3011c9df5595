/*
 * Checks a path from the top down, each overload applying the next smaller one to its parts and
 * stopping at the first point that is not finite.
 */
#include "domain/geometry/finite_points.hpp"

#include <algorithm>
#include <variant>

#include "base/math/finite.hpp"

namespace florn::domain {

bool points_finite(const Segment& segment) {
  return std::visit(
      [](const auto& s) {
        // The segment kinds are told apart by their member names: two controls, one control, or
        // just an end.
        if constexpr (requires { s.control1; }) {
          return base::finite(s.control1) && base::finite(s.control2) && base::finite(s.to);
        } else if constexpr (requires { s.control; }) {
          return base::finite(s.control) && base::finite(s.to);
        } else {
          return base::finite(s.to);
        }
      },
      segment.kind);
}

bool points_finite(const Subpath& subpath) {
  return base::finite(subpath.start) &&
         std::ranges::all_of(subpath.segments, [](const Segment& segment) { return points_finite(segment); });
}

bool points_finite(std::span<const Subpath> subpaths) {
  // An empty span counts as finite.
  return std::ranges::all_of(subpaths, [](const Subpath& subpath) { return points_finite(subpath); });
}

}  // namespace florn::domain
