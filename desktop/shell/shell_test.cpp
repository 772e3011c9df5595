// Pieces of the shell that need no X server.

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/shell.hpp"
#include "shell/standard_cursor.hpp"
#include "shell/testing/xvfb.hpp"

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

TEST(Xwd, ReadsA32BitTrueColourImage) {
  std::vector<std::uint8_t> bytes(100 + 8 + 2 * 4, 0);
  const auto put = [&](std::size_t field, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[field * 4 + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(0, 108);  // header with an 8-byte window name
  put(1, 7);
  put(4, 2);
  put(5, 1);
  put(7, 0);  // LSB first
  put(11, 32);
  put(12, 8);
  put(14, 0xFF0000);
  put(15, 0x00FF00);
  put(16, 0x0000FF);
  const std::uint8_t pixels[8] = {0x30, 0x20, 0x10, 0, 0xFF, 0x80, 0x00, 0};
  std::copy(pixels, pixels + 8, bytes.begin() + 108);
  auto shot = testing::parse_xwd(bytes);
  ASSERT_TRUE(shot.has_value()) << shot.error();
  EXPECT_EQ(shot->at(0, 0), (std::array<std::uint8_t, 3>{0x10, 0x20, 0x30}));
  EXPECT_EQ(shot->at(1, 0), (std::array<std::uint8_t, 3>{0x00, 0x80, 0xFF}));
}

}  // namespace
}  // namespace florn::shell
