#pragma once
// Readable test output for region points: GoogleTest finds these through
// the point type's namespace. Included by tests only.

#include <ostream>

#include "domain/geometry/region_point.hpp"

namespace florn::domain {

inline void PrintTo(const RegionPoint& point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ")";
}

}  // namespace florn::domain
