#pragma once
// `CornerRadius`: the four corner radii of a box, clockwise from the top left.

namespace florn::domain {

struct CornerRadius {
  float top_left = 0.0F;
  float top_right = 0.0F;
  float bottom_right = 0.0F;
  float bottom_left = 0.0F;

  friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};

}  // namespace florn::domain
