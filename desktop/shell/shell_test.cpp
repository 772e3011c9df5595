// Pieces of the shell that need no X server.

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/shell.hpp"
#include "shell/standard_cursor.hpp"
#include "shell/testing/xvfb.hpp"

#include <X11/Xlib.h>

namespace florn::shell {
namespace FLORN_UNIT {

TEST(ScaleFactor, IsXftDpiOver96AndOneForUnusableValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<std::optional<double>, double> cases[] = {
      {96.0, 1.0}, {192.0, 2.0}, {144.0, 1.5}, {std::nullopt, 1.0}, {0.0, 1.0}, {-96.0, 1.0}, {nan, 1.0}, {inf, 1.0},
      // A dpi so small its scale is subnormal.
      {1e-310, 1.0}};
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(scale_from_xft_dpi(dpi), scale);
}

TEST(ScaleFactor, ReadsXftDpiFromTheResourceDatabase) {
  EXPECT_EQ(xft_dpi_from_resources("Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n"), 144.0);
  EXPECT_EQ(xft_dpi_from_resources("Xft.dpi: 120.5"), 120.5);
  EXPECT_EQ(xft_dpi_from_resources("Xcursor.size:\t24\n"), std::nullopt);
  EXPECT_EQ(xft_dpi_from_resources("Xft.dpi:\tlarge\n"), std::nullopt);
}

TEST(ServerClock, PlacesEventsByTheServersTimeNotByWhenTheyWereRead) {
  using std::chrono::milliseconds;
  const std::chrono::steady_clock::time_point t0{std::chrono::seconds(1000)};
  ServerClock clock;
  // The first time anchors the two clocks.
  EXPECT_EQ(clock.at(5000, t0), t0);
  // 100 ms later by the server, read 2 s later: 100 ms after the first.
  EXPECT_EQ(clock.at(5100, t0 + milliseconds(2000)), t0 + milliseconds(100));
  // Read sooner after it happened than the first: the offset shrinks, so
  // nothing is placed after the moment it was read.
  EXPECT_EQ(clock.at(5200, t0 + milliseconds(150)), t0 + milliseconds(150));
  EXPECT_EQ(clock.at(5300, t0 + milliseconds(900)), t0 + milliseconds(250));
  // A slightly older time read after a newer one steps back.
  EXPECT_EQ(clock.at(5290, t0 + milliseconds(900)), t0 + milliseconds(240));
}

TEST(ServerClock, CountsOnAcrossTheWrapOfTheServersMilliseconds) {
  using std::chrono::milliseconds;
  const std::chrono::steady_clock::time_point t0{std::chrono::seconds(1000)};
  ServerClock clock;
  EXPECT_EQ(clock.at(0xFFFFFFF0U, t0), t0);
  EXPECT_EQ(clock.at(0x00000010U, t0 + milliseconds(400)), t0 + milliseconds(32));
  EXPECT_EQ(clock.at(0x00000200U, t0 + milliseconds(900)), t0 + milliseconds(528));
}

TEST(Cursor, RefusesAnImageWhoseBytesDoNotMatchItsSize) {
  auto cursor = Cursor::from_rgba({2, 2, std::vector<std::uint8_t>(12), 0, 0});
  ASSERT_FALSE(cursor.has_value());
  EXPECT_EQ(cursor.error().message(), "could not make the cursor: a 2x2 image needs 16 RGBA bytes and a hot spot inside it");
}

// The diagonal resize arrows run from corner to corner along their own
// diagonal: each is its own mirror across that diagonal and end for end,
// the two are mirrors of each other, and ink lies at the ends of its own
// diagonal and not at those of the other.
TEST(Cursor, TheDiagonalResizeArrowsRunAlongTheirOwnDiagonal) {
  const CursorImage falling = diagonal_resize_image(StandardCursor::ResizeNorthWestSouthEast);
  const CursorImage rising = diagonal_resize_image(StandardCursor::ResizeNorthEastSouthWest);
  for (const CursorImage* image : {&falling, &rising}) {
    ASSERT_EQ(image->width, 24U);
    ASSERT_EQ(image->height, 24U);
    ASSERT_EQ(image->rgba.size(), 24U * 24U * 4U);
    EXPECT_EQ(image->hot_x, 12U);
    EXPECT_EQ(image->hot_y, 12U);
  }
  const auto alpha = [](const CursorImage& image, std::uint32_t x, std::uint32_t y) {
    return image.rgba[(std::size_t{y} * image.width + x) * 4 + 3];
  };
  const auto black = [](const CursorImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    return image.rgba[at] == 0 && image.rgba[at + 3] == 255;
  };
  for (std::uint32_t y = 0; y < 24; ++y) {
    for (std::uint32_t x = 0; x < 24; ++x) {
      SCOPED_TRACE(::testing::Message() << "(" << x << ", " << y << ")");
      EXPECT_EQ(alpha(falling, x, y), alpha(falling, y, x));
      EXPECT_EQ(alpha(falling, x, y), alpha(falling, 23 - x, 23 - y));
      EXPECT_EQ(alpha(rising, x, y), alpha(falling, 23 - x, y));
    }
  }
  // Head tips lie 9 units from the middle along the axis: about 6.4 on
  // each axis.
  EXPECT_TRUE(black(falling, 12, 12));
  EXPECT_TRUE(black(falling, 6, 6));
  EXPECT_TRUE(black(falling, 17, 17));
  EXPECT_EQ(alpha(falling, 17, 6), 0);
  EXPECT_EQ(alpha(falling, 6, 17), 0);
  EXPECT_TRUE(black(rising, 17, 6));
  EXPECT_TRUE(black(rising, 6, 17));
  EXPECT_EQ(alpha(rising, 6, 6), 0);
  EXPECT_EQ(alpha(rising, 0, 0), 0);
}

// A window reaching past the screen's top left corner, red on its left half
// and blue on its right: a screenshot shows what of it is on the screen, and a
// region of it is the same pixels as that region of the whole.
TEST(WindowCapture, AWindowPastTheScreensEdgeIsShownWhereItIsOnTheScreenAndARegionIsTheSamePixelsAsInTheWhole) {
  bool missing = false;
  auto server = testing::Xvfb::start(missing, "320x240x24");
  if (missing) GTEST_SKIP() << server.error();
  ASSERT_TRUE(server) << server.error();
  const std::string& display = (*server)->display();
  Display* connection = XOpenDisplay(display.c_str());
  ASSERT_NE(connection, nullptr);
  const int screen = DefaultScreen(connection);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(connection, screen);
  const ::Window window = XCreateWindow(connection, RootWindow(connection, screen), -30, -20, 200, 100, 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
  XMapWindow(connection, window);
  XSync(connection, False);
  const GC gc = XCreateGC(connection, window, 0, nullptr);
  const auto fill = [&](unsigned long pixel, int x, unsigned width) {
    XSetForeground(connection, gc, pixel);
    XFillRectangle(connection, window, gc, x, 0, width, 100);
  };
  fill(0xFF0000, 0, 100);
  fill(0x0000FF, 100, 100);
  XSync(connection, False);

  const auto whole = testing::capture_window(display, window);
  ASSERT_TRUE(whole.has_value()) << whole.error();
  EXPECT_EQ(whole->width, 170u);
  EXPECT_EQ(whole->height, 80u);
  const std::array<std::uint8_t, 3> red{255, 0, 0};
  const std::array<std::uint8_t, 3> blue{0, 0, 255};
  EXPECT_EQ(whole->at(0, 0), red);   // the window's (30, 20)
  EXPECT_EQ(whole->at(69, 79), red);  // its (99, 99)
  EXPECT_EQ(whole->at(70, 0), blue);
  EXPECT_EQ(whole->at(169, 79), blue);

  // Each edge held within the screenshot; nothing left gives an empty one.
  const auto region = testing::capture_window_region(display, window, 60, 10, 1000, 30);
  ASSERT_TRUE(region.has_value()) << region.error();
  ASSERT_EQ(region->width, 110u);
  ASSERT_EQ(region->height, 20u);
  for (std::uint32_t y = 0; y < region->height; ++y) {
    for (std::uint32_t x = 0; x < region->width; ++x) {
      ASSERT_EQ(region->at(x, y), whole->at(60 + x, 10 + y)) << x << ", " << y;
    }
  }
  const auto beyond = testing::capture_window_region(display, window, 170, 0, 200, 10);
  ASSERT_TRUE(beyond.has_value()) << beyond.error();
  EXPECT_EQ(beyond->rgb.size(), 0u);

  XFreeGC(connection, gc);
  XDestroyWindow(connection, window);
  XCloseDisplay(connection);
  // A window that is gone is an error, not a picture.
  EXPECT_FALSE(testing::capture_window(display, window).has_value());
}

}  // namespace
}  // namespace florn::shell
