#pragma once
// `simplify_contour`: the points of a flattened outline that the fill at a
// tolerance needs. Runs of points far finer than a pixel (traced outlines,
// map coastlines) become the few edges the tolerance asks for, which the
// polygon tessellator and the rasteriser pay for per edge.

#include <span>
#include <vector>

#include "base/math/vec2.hpp"

namespace florn::renderer::paths::internal {

// The points without those the outline does not need: a point is left out
// when it and every point left out since the last one kept lie within
// `tolerance` of the straight edge from that point to the next one. The
// first and last points always stay, so the outline moves by at most the
// tolerance, as a flattened curve does. Fewer than three points, or a
// tolerance that is not above 0, come back unchanged.
[[nodiscard]] std::vector<base::Vec2> simplify_contour(std::span<const base::Vec2> points, float tolerance);

}  // namespace florn::renderer::paths::internal
