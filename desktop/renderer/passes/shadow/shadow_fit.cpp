/*
 * Fits an orthographic light view around a box and packs it into the uniform that shading reads.
 * The fit covers the box and the shadow it throws on the y = 0 plane, and also yields the texel
 * size and depth range from which lit_by derives its bias and kernel.
 */
#include "renderer/passes/shadow/shadow_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "renderer/core/camera/camera_3d.hpp"

namespace florn::renderer::shadow {

KeyLightUniform KeyLightUniform::lit_by(const ShadowFit* fit) {
  KeyLightUniform uniform;
  uniform.direction = {key_direction.x, key_direction.y, key_direction.z, 0.0F};
  uniform.kernel = {0.0F, 1.0F / map_size, 0.0F, 0.0F};
  // Without a fit the matrix keeps its default and kernel[2] stays 0, so nothing casts.
  if (fit == nullptr) return uniform;
  uniform.view_projection = fit->view_projection;
  uniform.direction[3] = fit->texel / fit->depth_range;
  uniform.kernel = {1.5F * fit->texel, 1.0F / map_size, 1.0F, 0.0F};
  return uniform;
}

ShadowFit fit(base::Vec3 min, base::Vec3 max) {
  const base::Vec3 d = max - min;
  const float diagonal = d.length();
  const base::Vec3 centre = (min + max) * 0.5F;
  const base::Vec3 eye = centre + key_direction * (diagonal + 1.0F);
  const base::Mat4 view = camera::look_at(eye, centre);

  base::Vec3 lo{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                std::numeric_limits<float>::infinity()};
  base::Vec3 hi = -lo;
  const auto include = [&](base::Vec3 p) {
    const base::Vec3 v = view.transform_point(p);
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  };
  for (int corner = 0; corner < 8; ++corner) {
    const base::Vec3 p{(corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z};
    include(p);
    // Slides the corner along the light down to y = 0, where its shadow lands; corners below that
    // plane stay put.
    include(p - key_direction * (std::max(p.y, 0.0F) / key_direction.y));
  }
  const base::Vec3 extent = hi - lo;
  // The constant part keeps a single-point box from giving zero width and a division by zero.
  const float margin = 0.05F * std::max({extent.x, extent.y, extent.z}) + 0.001F;
  const float left = lo.x - margin;
  const float right = hi.x + margin;
  const float bottom = lo.y - margin;
  const float top = hi.y + margin;
  const float near = std::max(-hi.z - margin, 0.001F);
  const float far = -lo.z + margin;
  // Maps depth to 0 at near and 1 at far, looking down negative z.
  const base::Mat4 projection = base::Mat4::from_columns(
      {2.0F / (right - left), 0, 0, 0}, {0, 2.0F / (top - bottom), 0, 0}, {0, 0, 1.0F / (near - far), 0},
      {-(right + left) / (right - left), -(top + bottom) / (top - bottom), near / (near - far), 1});
  ShadowFit result;
  result.view_projection = projection * view;
  result.depth_range = std::max(far - near, 1e-6F);
  const float width = right - left;
  const float height = top - bottom;
  // std::max would return a NaN width, so the height replaces it.
  result.texel = (std::isnan(width) ? height : std::max(width, height)) / map_size;
  return result;
}

}  // namespace florn::renderer::shadow
