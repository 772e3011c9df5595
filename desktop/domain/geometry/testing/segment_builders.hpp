#pragma once
// Test helper: short constructors for segments, so geometry tests read as
// the outlines they build.

#include "base/math/vec2.hpp"
#include "domain/geometry/segment.hpp"

namespace florn::domain::testing {

inline Segment line(base::Vec2 to) { return Segment{Segment::Line{to}}; }
inline Segment quadratic(base::Vec2 control, base::Vec2 to) {
  return Segment{Segment::Quadratic{control, to}};
}
inline Segment cubic(base::Vec2 c1, base::Vec2 c2, base::Vec2 to) {
  return Segment{Segment::Cubic{c1, c2, to}};
}

}  // namespace florn::domain::testing
