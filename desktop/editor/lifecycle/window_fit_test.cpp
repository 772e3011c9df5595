#include "editor/lifecycle/window_fit.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "editor/lifecycle/rotation_cursor.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

TEST(WindowFit, CentresTheWelcomeWindowOnItsMonitorInPhysicalPixels) {
  struct Case {
    shell::Rect monitor;
    double scale;
    std::pair<std::int32_t, std::int32_t> want;
  };
  const Case cases[] = {
      {{0, 0, 1280, 720}, 1.0, {280, 120}},
      {{0, 0, 2880, 1800}, 2.0, {720, 420}},
      // A second monitor to the right; 720 × 1.25 = 900, 480 × 1.25 = 600.
      {{1920, 0, 1920, 1080}, 1.25, {1920 + 510, 240}},
      // Halves truncate toward zero, also for a monitor smaller than the window.
      {{0, 0, 701, 461}, 1.0, {-9, -9}},
      // Products beyond the 32-bit range are clamped, NaN counts as 0.
      {{0, 0, 100, 100}, std::numeric_limits<double>::quiet_NaN(), {50, 50}},
      {{0, 0, 0, 0}, 1e12, {-1073741823, -1073741823}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.monitor.width << "x" << c.monitor.height << " at " << c.scale);
    EXPECT_EQ(welcome_position(c.monitor, c.scale), c.want);
  }
}

TEST(WindowFit, AnInvalidScaleFactorCountsAsOne) {
  const double cases[] = {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::denorm_min()};
  for (const double scale : cases) {
    SCOPED_TRACE(scale);
    EXPECT_FALSE(valid_scale_factor(scale));
    EXPECT_EQ(usable_scale_factor(scale), 1.0);
  }
  EXPECT_EQ(usable_scale_factor(2.0), 2.0);
}

TEST(WindowFit, TargetIsTheDesignSizeCutToTheVisibleFrameLessTheInsets) {
  const shell::PhysicalSize inner{720, 480};
  // Room enough: the design size at the scale.
  EXPECT_EQ(fit_target(shell::Rect{0, 0, 3840, 2160}, inner, inner, 1680, 1050, 2.0),
            (shell::PhysicalSize{3360, 2100}));
  // A 1280 × 720 screen with a 28-pixel title bar: the visible frame less the insets.
  EXPECT_EQ(fit_target(shell::Rect{0, 24, 1280, 696}, inner, shell::PhysicalSize{720, 508}, 1680, 1050, 1.0),
            (shell::PhysicalSize{1280, 668}));
  // Insets wider than the frame leave at least one pixel.
  EXPECT_EQ(fit_target(shell::Rect{0, 0, 10, 10}, inner, shell::PhysicalSize{800, 600}, 1680, 1050, 1.0),
            (shell::PhysicalSize{1, 1}));
  // Without a visible frame the window keeps its size.
  EXPECT_EQ(fit_target(std::nullopt, inner, inner, 1680, 1050, 1.0), inner);
}

TEST(WindowFit, CentresTheEditorWindowInTheVisibleFrame) {
  EXPECT_EQ(centred_in(shell::Rect{0, 24, 1280, 696}, shell::PhysicalSize{1001, 501}), (std::pair{139, 24 + 97}));
  // A window larger than the frame sits at its origin.
  EXPECT_EQ(centred_in(shell::Rect{100, 50, 640, 480}, shell::PhysicalSize{800, 600}), (std::pair{100, 50}));
}

TEST(RotationCursor, IsAnUpperArcOfBlackStrokesWithAFadingWhiteRim) {
  const shell::CursorImage image = rotation_cursor_image();
  ASSERT_EQ(image.width, 24u);
  ASSERT_EQ(image.height, 24u);
  ASSERT_EQ(image.rgba.size(), 24u * 24u * 4u);
  EXPECT_EQ(image.hot_x, 12u);
  EXPECT_EQ(image.hot_y, 12u);
  const auto pixel = [&](int column, int row) {
    const std::size_t at = (std::size_t(row) * 24 + column) * 4;
    return std::array{image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
  };
  // The top of the arc, radius 7 above the centre, is opaque black.
  EXPECT_EQ(pixel(12, 4), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
  // The centre and the lower half are empty.
  EXPECT_EQ(pixel(12, 12)[3], 0);
  EXPECT_EQ(pixel(12, 19)[3], 0);
  // The rim: white pixels fade, black ones are opaque.
  int faded = 0;
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 24; ++column) {
      const auto p = pixel(column, row);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && (p[0] == 0 || p[0] == 255));
      if (p[0] == 0) {
        EXPECT_EQ(p[3], 255);
      }
      if (p[0] == 255 && p[3] > 0 && p[3] < 255) ++faded;
    }
  }
  EXPECT_GT(faded, 20);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
