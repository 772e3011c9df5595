/*
 * Checks the light's fit and the uniform built from it on the CPU, by sending world points through
 * the fitted matrix and testing where they land in the map. The fit tests go through `project`,
 * while the uniform tests compare fields with values worked out from the same fit. The last test
 * leaves the light and checks the camera's own matrix, which also puts depth 0 at its near plane.
 */
#include "renderer/passes/shadow/shadow_fit.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "renderer/core/camera/camera_3d.hpp"

namespace florn::renderer::shadow {
namespace FLORN_UNIT {

// The map coordinates and depth of a world point, as the receivers compute them.
struct MapPoint {
  float u, v, depth;
  bool inside() const { return u >= 0 && u <= 1 && v >= 0 && v <= 1 && depth >= 0 && depth <= 1; }
};

// Clip x and y run from -1 to 1 and uv from 0 to 1. Clip y points up while v points down, so v is
// flipped: clip (-1, 1) becomes uv (0, 0). Depth needs no change.
MapPoint project(const ShadowFit& f, base::Vec3 p) {
  const auto clip = f.view_projection.transform({p.x, p.y, p.z, 1});
  return {clip[0] / clip[3] * 0.5F + 0.5F, 0.5F - clip[1] / clip[3] * 0.5F, clip[2] / clip[3]};
}

TEST(ShadowFit, UnitCubeCoversItsFootprintOnTheFloor) {
  const ShadowFit f = fit({0, 0, 0}, {1, 1, 1});
  // The shadow of the cube's top far corner lands on the floor away from the light.
  const base::Vec3 top{0, 1, 0};
  // Going 1 / y along the direction lowers the point by one unit, from y = 1 to the floor. As the
  // direction is proportional to (2, 4, 3), the point lands at about (-0.5, 0, -0.75), outside the
  // cube's own bounds.
  const base::Vec3 floor_point = top - key_direction * (1.0F / key_direction.y);
  for (const base::Vec3 p : {base::Vec3{0, 0, 0}, base::Vec3{1, 1, 1}, floor_point}) {
    EXPECT_TRUE(project(f, p).inside()) << p.x << "," << p.y << "," << p.z;
  }
  // Nearer the light means a smaller depth.
  EXPECT_LT(project(f, {1, 1, 1}).depth, project(f, {0, 0, 0}).depth);
  EXPECT_FALSE(project(f, {50, 0, 50}).inside());
  EXPECT_GT(f.depth_range, 0.0F);
  EXPECT_GT(f.texel, 0.0F);
}

TEST(ShadowFit, FlatAndBelowFloorBoundsStillProject) {
  // Both corners are one point on the floor, so the box and its footprint have no size, the case
  // in which scaling by the extent would divide by zero.
  const ShadowFit flat = fit({2, 0, 2}, {2, 0, 2});
  EXPECT_TRUE(std::isfinite(flat.texel));
  EXPECT_GT(flat.texel, 0.0F);
  EXPECT_GE(flat.depth_range, 1e-6F);
  EXPECT_TRUE(project(flat, {2, 0, 2}).inside());

  const ShadowFit below = fit({0, -3, 0}, {1, -1, 1});
  EXPECT_TRUE(project(below, {0.5F, -2, 0.5F}).inside());
}

TEST(KeyLightUniform, WithAndWithoutCasters) {
  const KeyLightUniform none = KeyLightUniform::lit_by(nullptr);
  EXPECT_EQ(none.view_projection, base::Mat4::identity());
  // Without casters one texel in uv is still 1 / 1024; the third value, 0, is what says nothing
  // casts.
  EXPECT_EQ(none.kernel, (std::array<float, 4>{0, 1.0F / 1024, 0, 0}));
  EXPECT_EQ(none.direction[3], 0.0F);

  const ShadowFit f = fit({0, 0, 0}, {1, 1, 1});
  const KeyLightUniform lit = KeyLightUniform::lit_by(&f);
  EXPECT_EQ(lit.kernel[0], 1.5F * f.texel);
  EXPECT_EQ(lit.kernel[2], 1.0F);
  // The bias is one texel's world size expressed as a share of the depth range.
  EXPECT_EQ(lit.direction[3], f.texel / f.depth_range);
  EXPECT_NEAR(std::sqrt(lit.direction[0] * lit.direction[0] + lit.direction[1] * lit.direction[1] +
                        lit.direction[2] * lit.direction[2]),
              1.0F, 1e-6F);
}

TEST(Camera3d, LookAtPutsTheTargetAheadAndDepthRunsNearToFar) {
  camera::Camera3d camera;
  camera.width = 100;
  camera.height = 100;
  camera.distance = 10;
  camera.near = 1;
  camera.far = 100;
  const base::Vec3 eye = camera.eye();
  EXPECT_NEAR(eye.z, 10.0F, 1e-5F);
  const auto clip = camera.view_projection().transform({0, 0, 0, 1});
  EXPECT_NEAR(clip[0] / clip[3], 0.0F, 1e-6F);
  EXPECT_NEAR(clip[1] / clip[3], 0.0F, 1e-6F);
  // The eye is at z = 10 and the near distance is 1, so z = 9 lies on the near plane.
  const auto near_point = camera.view_projection().transform({0, 0, 9, 1});
  EXPECT_NEAR(near_point[2] / near_point[3], 0.0F, 1e-5F);
  const float mid = clip[2] / clip[3];
  EXPECT_GT(mid, 0.0F);
  EXPECT_LT(mid, 1.0F);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::shadow
