// The handle geometry: which handle of a box lies under the pointer, and the
// canvas view as a transform to physical pixels.

#include "editor/input/handle_hit.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/math/finite.hpp"

namespace florn::renderer::window {
namespace {

float length(base::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

HandleHit handle_at(const base::Affine2& to_pixels, const hit::LocalBounds& bounds, base::Vec2 pointer, float scale) {
  const float det = to_pixels.determinant();
  // A zero determinant means the box is flattened to a line or point; the inverse needed further
  // down would not exist.
  if (!finite(to_pixels) || det == 0.0F || !std::isfinite(det)) return {};
  const auto corner = [&](float u, float v) {
    return to_pixels.transform_point({bounds.x + u * bounds.width, bounds.y + v * bounds.height});
  };
  const float reach = 3.5F * scale;
  constexpr std::array<std::array<float, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  for (const auto& [u, v] : kCorners) {
    const base::Vec2 at = corner(u, v);
    // The larger of the two distances makes a square target: at scale 1, 3.5 pixels each way.
    // Corners go first because a pointer near one usually lies near an edge too.
    if (std::max(std::abs(at.x - pointer.x), std::abs(at.y - pointer.y)) <= reach) {
      return {HandleHit::Kind::Resize, u, v};
    }
  }
  for (std::size_t i = 0; i < kCorners.size(); ++i) {
    const auto& from = kCorners[i];
    const auto& to = kCorners[(i + 1) % kCorners.size()];
    const base::Vec2 a = corner(from[0], from[1]);
    const base::Vec2 b = corner(to[0], to[1]);
    const base::Vec2 ab{b.x - a.x, b.y - a.y};
    const float span = ab.x * ab.x + ab.y * ab.y;
    // An edge of no length would divide by zero below.
    if (!(span > 0.0F)) continue;
    const float t = ((pointer.x - a.x) * ab.x + (pointer.y - a.y) * ab.y) / span;
    // Past either end the nearest point is a corner, which was already tried.
    if (t < 0.0F || t > 1.0F) continue;
    const base::Vec2 nearest{a.x + t * ab.x, a.y + t * ab.y};
    if (length({pointer.x - nearest.x, pointer.y - nearest.y}) <= reach) {
      // The midpoint names the edge: (0, 0) to (1, 0) gives u = 0.5, v = 0.
      return {HandleHit::Kind::Resize, (from[0] + to[0]) * 0.5F, (from[1] + to[1]) * 0.5F};
    }
  }
  // How far beyond each edge, in pixels along the node's own axes.
  const base::Vec2 local = to_pixels.inverse().transform_point(pointer);
  const float x_pixels = length(to_pixels.x_axis());
  const float y_pixels = length(to_pixels.y_axis());
  // Positive means outside that edge. At 2 pixels per unit, a pointer 5 units past the right edge
  // gives right = 10 and a negative left.
  const float left = (bounds.x - local.x) * x_pixels;
  const float right = (local.x - (bounds.x + bounds.width)) * x_pixels;
  const float top = (bounds.y - local.y) * y_pixels;
  const float bottom = (local.y - (bounds.y + bounds.height)) * y_pixels;
  const float zone = 20.0F * scale;
  const auto beyond = [&](float d) { return d > 0.0F && d <= zone; };
  // Listed in the order of `kCorners`, as the index found here picks the corner returned.
  const std::array<std::array<float, 2>, 4> pairs{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (beyond(pairs[i][0]) && beyond(pairs[i][1])) return {HandleHit::Kind::Rotate, kCorners[i][0], kCorners[i][1]};
  }
  return {};
}

// The camera's centre lands in the middle of the viewport: with zoom 2, width 800 and centre x =
// 100 the offset is 200, and 100 × 2 + 200 = 400.
base::Affine2 scene_to_pixels(const camera::Camera2d& camera) {
  return base::Affine2{camera.zoom,
                       0.0F,
                       0.0F,
                       camera.zoom,
                       camera.viewport.x * 0.5F - camera.center.x * camera.zoom,
                       camera.viewport.y * 0.5F - camera.center.y * camera.zoom};
}

}  // namespace florn::renderer::window
