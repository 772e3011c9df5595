/*
 * Checks how far and which way a pan moves the target, and that a view without a right vector
 * reports false. With yaw and pitch left at 0 the eye sits on +z, so right is +x and up is +y.
 */
#include "renderer/core/camera/camera_3d.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace florn;

TEST(Camera3dPan, MovesTheTargetInTheViewPlane) {
  renderer::camera::Camera3d camera;
  camera.height = 600.0F;
  camera.distance = 10.0F;
  camera.fov_y = 0.8F;
  const float s = 2.0F * 10.0F * std::tan(0.4F) / 600.0F;
  renderer::camera::Camera3d right = camera;
  EXPECT_TRUE(right.pan_by(10.0F, 0.0F));
  EXPECT_NEAR(right.target.x, -10.0F * s, 1e-6F);
  EXPECT_NEAR(right.target.y, 0.0F, 1e-6F);
  EXPECT_NEAR(right.target.z, 0.0F, 1e-6F);
  renderer::camera::Camera3d down = camera;
  EXPECT_TRUE(down.pan_by(0.0F, 10.0F));
  EXPECT_NEAR(down.target.x, 0.0F, 1e-6F);
  EXPECT_NEAR(down.target.y, 10.0F * s, 1e-6F);

  // Steep but not vertical: the right vector is still (1, 0, 0).
  renderer::camera::Camera3d steep = camera;
  // cos 1.5 is about 0.07, so the cross product with up is short but still normalises to a
  // full-length right vector.
  steep.pitch = 1.5F;
  EXPECT_TRUE(steep.pan_by(10.0F, 0.0F));
  EXPECT_NEAR(steep.target.x, -10.0F * s, 1e-5F);
  EXPECT_NEAR(steep.target.y, 0.0F, 1e-6F);
}

TEST(Camera3dPan, DegenerateViewsAnswerFalse) {
  struct Case {
    const char* name;
    float distance;
    float yaw;
  };
  // Distance 0 leaves no forward direction; a NaN yaw spoils the eye's x and z.
  const Case cases[] = {{"eye on the target", 0.0F, 0.0F}, {"non-finite yaw", 10.0F, NAN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer::camera::Camera3d camera;
    camera.height = 600.0F;
    camera.distance = c.distance;
    camera.yaw = c.yaw;
    camera.target = {1.0F, 2.0F, 3.0F};
    EXPECT_FALSE(camera.pan_by(10.0F, 0.0F));
    // With dy 0 and a zero right vector there is nothing to add, so the comparison can be exact.
    EXPECT_EQ(camera.target.x, 1.0F);
  }
}

}  // namespace
