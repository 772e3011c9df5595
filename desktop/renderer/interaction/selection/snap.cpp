#include "renderer/interaction/selection/snap.hpp"

#include <cmath>
#include <limits>

namespace florn::renderer::selection::snap {

namespace snap_detail {

struct Axis {
  float shift = 0.0F;
  std::optional<SnapGuide> guide;
};

Axis resolve_axis(float lo, float hi, std::span<const domain::Bounds> candidates, bool along_y, float threshold) {
  const std::array<float, 3> moving{lo, (lo + hi) / 2.0F, hi};
  Axis axis;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& c : candidates) {
    const float c_lo = along_y ? c.min_y : c.min_x;
    const float c_hi = along_y ? c.max_y : c.max_x;
    const std::array<float, 3> features{c_lo, (c_lo + c_hi) / 2.0F, c_hi};
    for (std::uint8_t m = 0; m < 3; ++m) {
      for (std::uint8_t f = 0; f < 3; ++f) {
        const float d = features[f] - moving[m];
        if (std::abs(d) <= threshold && std::abs(d) < best) {
          best = std::abs(d);
          axis.shift = d;
          axis.guide = SnapGuide{features[f], m, f};
        }
      }
    }
  }
  return axis;
}

}  // namespace snap_detail

SnapResult resolve(const domain::Bounds& moving, std::span<const domain::Bounds> candidates, float threshold) {
  SnapResult result;
  result.snapped = moving;
  result.guides.emplace();
  if (!std::isfinite(threshold) || threshold < 0.0F || candidates.empty()) return result;
  const auto x = snap_detail::resolve_axis(moving.min_x, moving.max_x, candidates, false, threshold);
  const auto y = snap_detail::resolve_axis(moving.min_y, moving.max_y, candidates, true, threshold);
  result.snapped = {moving.min_x + x.shift, moving.min_y + y.shift, moving.max_x + x.shift, moving.max_y + y.shift};
  result.guides = std::pair{x.guide, y.guide};
  return result;
}

}  // namespace florn::renderer::selection::snap
