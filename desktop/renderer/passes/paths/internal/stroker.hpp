#pragma once
// Our stroker: the outline of a stroke along flattened contours as loops
// whose non-zero fill is the stroke: both offset sides of each contour with
// their joins and caps (inner corners run through the corner itself).

#include <span>
#include <vector>

#include "domain/paint/stroke.hpp"
#include "renderer/passes/paths/tessellate.hpp"

namespace florn::renderer::paths::internal {

struct StrokeStyle {
  double width = 1.0;
  domain::StrokeCap cap = domain::StrokeCap::Butt;
  domain::StrokeJoin join = domain::StrokeJoin::Miter;
  double miter_limit = 4.0;  // at least 1
  double tolerance = 0.25;   // how far round parts may stray from the circle
};

// The outline loops of the stroke, to be filled non-zero.
[[nodiscard]] std::vector<std::vector<base::Vec2>> stroke_outline(std::span<const Contour> contours,
                                                                  const StrokeStyle& style);

// Corners of a circle approximation of the radius within the tolerance.
[[nodiscard]] int circle_segments(double radius, double tolerance);

}  // namespace florn::renderer::paths::internal
