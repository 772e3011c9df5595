#pragma once
// Whether every point a path stores (each subpath's start, and each
// segment's control points and end) is a finite number: the check a path
// from a file, a client or an edit passes before its geometry is used.

#include <span>

#include "domain/geometry/segment.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain {

[[nodiscard]] bool points_finite(const Segment& segment);
[[nodiscard]] bool points_finite(const Subpath& subpath);
[[nodiscard]] bool points_finite(std::span<const Subpath> subpaths);

}  // namespace florn::domain
