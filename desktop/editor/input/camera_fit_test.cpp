// The camera fit beside the panels: the zoom that shows a rectangle in the
// free part of the window with its margin, centred there; degenerate
// rectangles and the zoom's limits.

#include "editor/input/camera_fit.hpp"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace camera = florn::renderer::camera;
using florn::base::Vec2;
using florn::domain::Bounds;
using florn::shell::PhysicalSize;

constexpr float kTolerance = 1e-4F;

TEST(FittedCamera, ShowsTheRectangleCentredInTheAreaThePanelsLeave) {
  struct Case {
    const char* name;
    Bounds rect;
    PhysicalSize window;
    double scale;
    bool left_panel;
    float zoom;
  };
  const Case cases[] = {
      // 1280 × 800 points, both panels: an area of 720 × 752.
      {"100 × 50 with both panels", {0, 0, 100, 50}, {1280, 800}, 1.0, true, 6.24F},
      {"without the left panel", {0, 0, 100, 50}, {1280, 800}, 1.0, false, (1000.0F - 96) / 100},
      {"at scale 2", {0, 0, 100, 50}, {2560, 1600}, 2.0, true, (1440.0F - 192) / 100},
      {"a huge rectangle stops at 0.02", {0, 0, 1e9F, 1e9F}, {1280, 800}, 1.0, true, 0.02F},
      {"a tiny one at 256", {0, 0, 0.001F, 0.001F}, {1280, 800}, 1.0, true, 256.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const camera::Camera2d start{{0, 0}, {float(c.window.width), float(c.window.height)}, 1.0F};
    const camera::Camera2d fitted = window::fitted_camera(start, c.rect, c.window, c.scale, c.left_panel);
    EXPECT_NEAR(fitted.zoom, c.zoom, kTolerance);
    // The rectangle's centre lands in the middle of the free area.
    const auto s = static_cast<float>(c.scale);
    const float left = c.left_panel ? 280.0F * s : 0.0F;
    const float right = float(c.window.width) - 280.0F * s;
    const Vec2 middle = fitted.scene_to_screen({(c.rect.min_x + c.rect.max_x) / 2, (c.rect.min_y + c.rect.max_y) / 2});
    EXPECT_NEAR(middle.x, (left + right) / 2, 0.5F) << "within half a pixel";
    EXPECT_NEAR(middle.y, (48.0F * s + float(c.window.height)) / 2, 0.5F) << "within half a pixel";
  }
}

TEST(FittedCamera, ADegenerateRectangleKeepsTheZoomAndANonFiniteOneIsOne) {
  const camera::Camera2d start{{0, 0}, {1280, 800}, 3.0F};
  const camera::Camera2d point = window::fitted_camera(start, {10, 10, 10, 10}, {1280, 800}, 1.0, true);
  EXPECT_EQ(point.zoom, 3.0F);
  camera::Camera2d lost = start;
  lost.zoom = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(window::fitted_camera(lost, {10, 10, 10, 10}, {1280, 800}, 1.0, true).zoom, 1.0F);
  // A window too small for the margin still gets a usable zoom.
  const camera::Camera2d tiny = window::fitted_camera(start, {0, 0, 100, 100}, {20, 20}, 1.0, true);
  EXPECT_GE(tiny.zoom, 0.02F);
  EXPECT_LE(tiny.zoom, 256.0F);
}

}  // namespace
}  // namespace FLORN_UNIT
