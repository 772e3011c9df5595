/*
 * Checks that zooming keeps the scene point under the pointer fixed, that the zoom stays within
 * its limits, and that the uniform carries the view's numbers. Each case starts from one 800 × 600
 * view centred on (10, 20), so only the zoom differs.
 */
#include "renderer/core/camera/camera_2d.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace florn::renderer::camera {
namespace FLORN_UNIT {

Camera2d camera_at_zoom(float zoom) { return Camera2d{{10.0F, 20.0F}, {800.0F, 600.0F}, zoom}; }

TEST(Camera2d, ZoomKeepsThePointUnderThePointer) {
  Camera2d middle = camera_at_zoom(1.0F);
  // (400, 300) is the middle of the viewport, so the offset is zero and the center must not move
  // at all.
  middle.zoom_by_at(2.0F, 400.0F, 300.0F);
  EXPECT_EQ(middle.center, (base::Vec2{10.0F, 20.0F}));
  EXPECT_EQ(middle.zoom, 2.0F);

  Camera2d right = camera_at_zoom(1.0F);
  const base::Vec2 under = right.screen_to_scene({500.0F, 300.0F});
  right.zoom_by_at(2.0F, 500.0F, 300.0F);
  // The pointer is 100 pixels right of the middle: 10 + 100 / 1 − 100 / 2 = 60.
  EXPECT_FLOAT_EQ(right.center.x, 60.0F);
  EXPECT_FLOAT_EQ(right.center.y, 20.0F);
  const base::Vec2 screen = right.scene_to_screen(under);
  EXPECT_FLOAT_EQ(screen.x, 500.0F);
  EXPECT_FLOAT_EQ(screen.y, 300.0F);
}

TEST(Camera2d, ZoomIsClampedAndNonFiniteResetsToOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float factor;
    float zoom;
  };
  // Infinity goes to 1, not to the 256 limit, because the finite check runs before the clamp.
  for (const Case c : {Case{1000.0F, 256.0F}, Case{0.001F, 0.02F}, Case{nan, 1.0F}, Case{inf, 1.0F}}) {
    SCOPED_TRACE(c.factor);
    Camera2d camera = camera_at_zoom(1.0F);
    camera.zoom_by_at(c.factor, 600.0F, 100.0F);
    EXPECT_EQ(camera.zoom, c.zoom);
  }
  Camera2d set = camera_at_zoom(4.0F);
  set.set_zoom_at(0.0F, 400.0F, 300.0F);
  EXPECT_EQ(set.zoom, 0.02F);

  Camera2d reset = camera_at_zoom(4.0F);
  const base::Vec2 under = reset.screen_to_scene({700.0F, 50.0F});
  reset.set_zoom_at(nan, 700.0F, 50.0F);
  EXPECT_EQ(reset.zoom, 1.0F);
  const base::Vec2 screen = reset.scene_to_screen(under);
  EXPECT_NEAR(screen.x, 700.0F, 1e-3);
  EXPECT_NEAR(screen.y, 50.0F, 1e-3);
}

TEST(Camera2d, UniformIsResolutionCenterZoomAndZeroPadding) {
  const Camera uniform = camera_at_zoom(3.0F).uniform();
  EXPECT_EQ(uniform, (Camera{{800.0F, 600.0F}, {10.0F, 20.0F}, 3.0F, 0.0F}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::camera
