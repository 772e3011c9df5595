#pragma once
// `Bounds`: an axis-aligned box in node-local coordinates, given by its
// smallest and largest x and y.

namespace florn::domain {

struct Bounds {
  float min_x = 0.0F;
  float min_y = 0.0F;
  float max_x = 0.0F;
  float max_y = 0.0F;

  friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace florn::domain
