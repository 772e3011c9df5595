#pragma once
// `region::dash`: cutting subpaths into dashes along a dash pattern, for
// dashed strokes. Curves are flattened first, so dashes are straight-edged
// open subpaths.

#include <span>
#include <vector>

#include "domain/geometry/subpath.hpp"

namespace florn::domain::region {

// The most dashes one call emits; past it the pattern stops splitting.
inline constexpr int dash_limit = 4096;

// The drawn stretches of the pattern along each subpath with segments, each
// subpath starting the pattern afresh at the offset's phase; an odd-length
// pattern is repeated once. A pattern that is empty, holds a negative or
// non-finite entry or sums to nothing, or a non-finite offset, gives the
// input back undashed. Never fails.
[[nodiscard]] std::vector<Subpath> dash(std::span<const Subpath> subpaths,
                                        std::span<const float> pattern, float offset,
                                        double tolerance);

}  // namespace florn::domain::region
