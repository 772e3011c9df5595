/*
 * Accepts or rejects a gradient as it stands, checking the stop count first, then placement, then
 * the stops in one pass.
 */
#include "domain/paint/gradient.hpp"

#include <cmath>
#include <limits>

namespace florn::domain {

bool Gradient::is_valid() const {
  if (stops.empty() || stops.size() > max_stops) return false;
  const bool placement_finite = std::isfinite(center.x) && std::isfinite(center.y) &&
                                std::isfinite(size.x) && std::isfinite(size.y) &&
                                std::isfinite(rotation);
  if (!placement_finite) return false;
  // Lets the first stop pass the order test; equal neighbours such as 0.5, 0.5 also pass, since
  // only a decrease fails.
  float previous = -std::numeric_limits<float>::infinity();
  for (const GradientStop& stop : stops) {
    const float position = stop.position;
    if (!std::isfinite(position) || position < previous || position < 0.0F || position > 1.0F) {
      return false;
    }
    previous = position;
  }
  return true;
}

}  // namespace florn::domain
