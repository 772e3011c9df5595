#pragma once
// `ResolvedFrame`: what the layout decided for one node — its visible box's
// offset from its own origin, its resolved size, its position in the
// parent's space, and whether a parent's auto layout placed it.

#include "base/math/vec2.hpp"

namespace florn::domain::layout {

struct ResolvedFrame {
  // The visible box's offset from the node's own coordinate origin: a path's
  // minimum bounds corner, (0, 0) for every other kind.
  base::Vec2 origin;
  float width = 0.0F;
  float height = 0.0F;
  // In the parent's space: the layout's choice for a placed node (already
  // corrected for `origin`), the node's own translation otherwise.
  float x = 0.0F;
  float y = 0.0F;
  // Laid out as a flow child of an auto-layout frame.
  bool placed = false;

  friend bool operator==(const ResolvedFrame&, const ResolvedFrame&) = default;
};

}  // namespace florn::domain::layout
