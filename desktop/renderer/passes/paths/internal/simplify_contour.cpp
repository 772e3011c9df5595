#include "renderer/passes/paths/internal/simplify_contour.hpp"

#include <algorithm>
#include <cstddef>

namespace florn::renderer::paths::internal {

namespace {

// How far `p` lies from the segment from `a` to `b`, squared.
float squared_distance_to_segment(base::Vec2 p, base::Vec2 a, base::Vec2 b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float length = dx * dx + dy * dy;
  float t = 0.0F;
  if (length > 0.0F) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0F, 1.0F);
  const float ex = p.x - (a.x + t * dx);
  const float ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}

}  // namespace

std::vector<base::Vec2> simplify_contour(std::span<const base::Vec2> points, float tolerance) {
  // Bounds the work per kept point; a longer straight run keeps a point.
  constexpr std::size_t kLongestRun = 64;
  if (points.size() < 3 || !(tolerance > 0.0F)) return {points.begin(), points.end()};
  const float limit = tolerance * tolerance;
  std::vector<base::Vec2> kept;
  kept.reserve(points.size());
  kept.push_back(points.front());
  std::size_t anchor = 0;
  for (std::size_t next = 2; next < points.size(); ++next) {
    // May points anchor+1 … next-1 all go, the edge running anchor → next?
    bool fits = next - anchor <= kLongestRun;
    for (std::size_t i = anchor + 1; fits && i < next; ++i) {
      fits = squared_distance_to_segment(points[i], points[anchor], points[next]) <= limit;
    }
    if (fits) continue;
    anchor = next - 1;
    kept.push_back(points[anchor]);
  }
  kept.push_back(points.back());
  return kept;
}

}  // namespace florn::renderer::paths::internal
