// The screenshot transcode: header checks in their order with their whole
// messages, the shrink by a whole factor checked against box averages
// computed here and read back by libpng, row order, and the target width.

#include "mcp/image/bmp_to_png.hpp"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text/format.hpp"
#include "mcp/image/capture_file.hpp"

namespace florn::mcp::image {
namespace FLORN_UNIT {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

using Picture = std::function<Rgb(int x, int y)>;

// Writes the value low byte first, as BMP fields are stored, so 54 at offset 10 becomes the bytes
// 54, 0, 0, 0. The caller must leave four bytes of room after the offset.
void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A 24-bit BMP of `picture` (y from the top), rows stored bottom-up for a
// positive height and top-down for a negative one.
std::vector<std::uint8_t> make_bmp(int width, int height, const Picture& picture) {
  const int rows = height < 0 ? -height : height;
  // Rounds a row of three-byte pixels up to a multiple of four: width 10 gives 30 bytes, and (30 +
  // 3) with its two low bits cleared is 32. Width 4 gives 12 and needs no padding.
  const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  // The vector starts out zeroed, so the compression field at offset 30 and the row padding stay 0
  // without being written.
  std::vector<std::uint8_t> bmp(54 + stride * rows);
  bmp[0] = 'B';
  bmp[1] = 'M';
  put_u32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
  put_u32(bmp, 10, 54);
  put_u32(bmp, 14, 40);
  put_u32(bmp, 18, static_cast<std::uint32_t>(width));
  // The cast keeps the two's complement bits, so a negative height reaches the reader with its
  // sign, which is what marks the rows as top-down.
  put_u32(bmp, 22, static_cast<std::uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  for (int y = 0; y < rows; ++y) {
    // With a height of 17, picture row 0 lands in stored row 16 and row 16 in stored row 0; with
    // -17 each row keeps its own index.
    const int stored = height < 0 ? y : rows - 1 - y;
    for (int x = 0; x < width; ++x) {
      const Rgb c = picture(x, y);
      std::uint8_t* p = bmp.data() + 54 + stored * stride + 3 * x;
      // BMP pixels are stored blue, green, red. A reader that forgot to swap them would fail the
      // channel comparisons below.
      p[0] = static_cast<std::uint8_t>(c.b);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.r);
    }
  }
  return bmp;
}

// The pixels lie top row first, three bytes each, without row padding.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// The checks are EXPECT and not ASSERT because a fatal assertion can only be used in a function
// returning void.
Decoded decode_png(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  // The format must be set after the header is read, which fills in the file's own format, and
  // before the size is computed, since the size depends on it.
  image.format = PNG_FORMAT_RGB;
  Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) << image.message;
  png_image_free(&image);
  return decoded;
}

// A picture whose channels vary differently along both axes.
Rgb pattern(int x, int y) { return {(x * 7 + y * 3) % 256, (x * 13) % 256, (y * 11 + x) % 256}; }

TEST(BmpToPng, ShrinksByAWholeFactorToTheBoxAverages) {
  // The factor is the width divided by the target, rounded up, and the output sides are the input
  // sides divided by it, rounded down but at least 1. So 13x9 with target 4 gives factor 4 and
  // 3x2.
  const struct {
    int width, height;
    std::uint32_t target;
    int out_width, out_height;
  } cases[] = {
      {2880, 4, 1024, 960, 1},  // factor 3
      {1024, 3, 1024, 1024, 3},  // not shrunk
      {1000, 700, 200, 200, 140},
      {10, 3, 2, 2, 1},  // factor 5: one row from the 3 there are
      {7, 7, 0, 1, 1},   // a target of 0 counts as 1
      {13, 9, 4, 3, 2},  // factor 4: the last column and row are left out
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(fmt::format("{}x{} to {}", item.width, item.height, item.target));
    const auto png = bmp_to_png(make_bmp(item.width, item.height, pattern), item.target);
    ASSERT_TRUE(png) << png.error().message();
    const Decoded decoded = decode_png(*png);
    ASSERT_EQ(decoded.width, item.out_width);
    ASSERT_EQ(decoded.height, item.out_height);
    // Adding the target less one makes the division round up: (2880 + 1024 - 1) / 1024 is 3.
    // Raising the target to at least 1 avoids a division by zero and gives the 7x7 case a factor
    // of 7.
    const int f = (item.width + static_cast<int>(std::max<std::uint32_t>(item.target, 1)) - 1) /
                  static_cast<int>(std::max<std::uint32_t>(item.target, 1));
    for (int y = 0; y < decoded.height; ++y) {
      for (int x = 0; x < decoded.width; ++x) {
        int sum[3] = {0, 0, 0};
        int n = 0;
        // Only the rows need clamping, for pictures lower than the factor: 10x3 at factor 5
        // averages 5 columns by 3 rows, so n is 15. Columns fit because the output width times the
        // factor never exceeds the input width here.
        for (int sy = y * f; sy < std::min(y * f + f, item.height); ++sy) {
          for (int sx = x * f; sx < x * f + f; ++sx, ++n) {
            const Rgb c = pattern(sx, sy);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
          }
        }
        const std::uint8_t* got = decoded.rgb.data() + 3 * (y * decoded.width + x);
        for (int channel = 0; channel < 3; ++channel) {
          // Adding half the count rounds to the nearest value: with 9 samples a sum of 13 gives 1
          // and a sum of 14 gives 2.
          ASSERT_EQ(got[channel], (sum[channel] + n / 2) / n) << "at " << x << "," << y << " channel " << channel;
        }
      }
    }
  }
}

// A width of 31 and a target of 10 give factor 4. Equal PNGs alone would not show which way up the
// picture is, so the first pixel is also checked against the top left corner.
TEST(BmpToPng, TopDownRowsGiveTheSamePngAsBottomUp) {
  const auto bottom_up = bmp_to_png(make_bmp(31, 17, pattern), 10);
  const auto top_down = bmp_to_png(make_bmp(31, -17, pattern), 10);
  ASSERT_TRUE(bottom_up && top_down);
  EXPECT_EQ(*bottom_up, *top_down);
  const Decoded decoded = decode_png(*top_down);
  // The 16 red samples of the top left 4x4 box sum to 240, so the expected value is (240 + 8) / 16
  // = 15.
  EXPECT_EQ(decoded.rgb[0], (pattern(0, 0).r + pattern(1, 0).r + pattern(2, 0).r + pattern(3, 0).r + pattern(0, 1).r +
                             pattern(1, 1).r + pattern(2, 1).r + pattern(3, 1).r + pattern(0, 2).r + pattern(1, 2).r +
                             pattern(2, 2).r + pattern(3, 2).r + pattern(0, 3).r + pattern(1, 3).r +
                             pattern(2, 3).r + pattern(3, 3).r + 8) /
                                16);
}

TEST(BmpToPng, RefusesInTheOrderOfItsChecks) {
  // Four pixels make a 12-byte row, so the ten rows and the header come to 174 bytes.
  const auto good = make_bmp(4, 10, pattern);
  // Returns a changed copy and leaves the good capture intact, so each case starts from a valid
  // file. The bits-per-pixel field is two bytes wide; writing four there would also overwrite the
  // compression field.
  const auto with = [&](std::size_t at, std::uint32_t value, int width_bytes = 4) {
    auto bmp = good;
    for (int i = 0; i < width_bytes; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bmp;
  };
  auto truncated = good;
  truncated.resize(100);
  auto not_bm = with(0, 'B' | 'N' << 8, 2);
  not_bm.resize(60);  // also too short for its rows: the earlier check wins
  // The last case needs 64-bit arithmetic: 4294967280 + 120 would wrap to 104 in 32 bits and seem
  // to fit in 174 bytes. The height 0x80000000 is the one 32-bit value whose magnitude does not
  // fit its own signed type.
  const struct {
    std::string label;
    std::vector<std::uint8_t> bmp;
    std::string message;
  } cases[] = {
      {"empty", {}, "it is too short to hold a header"},
      {"53 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 53), "it is too short to hold a header"},
      {"BN", not_bm, "it does not start with BM"},
      {"32 bits", with(28, 32, 2), "it is 32 bits per pixel, not 24"},
      {"32 bits and compressed", [&] {
         auto bmp = with(28, 32, 2);
         bmp[30] = 3;
         return bmp;
       }(), "it is 32 bits per pixel, not 24"},
      {"compressed", with(30, 1), "it is compressed"},
      {"zero width", with(18, 0), "its dimensions are 0x10"},
      {"zero height", [&] {
         auto bmp = with(18, 0);
         put_u32(bmp, 22, 5);
         return bmp;
       }(), "its dimensions are 0x5"},
      {"negative width", with(18, static_cast<std::uint32_t>(-3)), "its dimensions are -3x10"},
      {"no rows", with(22, 0), "its dimensions are 4x0"},
      {"wider than a texture", with(18, 8193), "its dimensions are 8193x10"},
      {"most negative height", with(22, 0x80000000u), "its dimensions are 4x-2147483648"},
      {"truncated", truncated, "it promises 10 rows of 12 bytes from 54 but holds 100"},
      {"pixel start past the end", with(10, 0xFFFFFFF0u), "it promises 10 rows of 12 bytes from 4294967280 but holds 174"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.label);
    const auto png = bmp_to_png(item.bmp, 1024);
    ASSERT_FALSE(png);
    EXPECT_EQ(png.error().message(), "The editor's screenshot could not be read: " + item.message);
  }
  // The unchanged capture passes, so the refusals above come from the altered bytes.
  EXPECT_TRUE(bmp_to_png(good, 1024));
}

// The length counts the data alone, 3 here, while the CRC covers the type and the data. Both are
// written high byte first.
TEST(BmpToPng, ChunksCarryTheirLengthTypeAndCrc) {
  std::vector<std::uint8_t> out;
  const std::uint8_t data[] = {'a', 'b', 'c'};
  push_chunk(out, "tEXt", data);
  // CRC-32 of "tEXtabc".
  const std::vector<std::uint8_t> expected = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 'b', 'c', 0xFC, 0x85, 0x9B, 0x88};
  EXPECT_EQ(out, expected);
}

TEST(ScreenshotTargetWidth, GivenFramedOrFromTheEnvironment) {
  // An explicit width beats framing, and framing beats the environment. Text that is not a plain
  // 32-bit number falls back to 1024, so 4294967296 is refused while 4294967295 is kept as it is.
  const struct {
    std::optional<std::uint32_t> max_width;
    bool framed;
    const char* env;
    std::uint32_t width;
  } cases[] = {
      {200, false, "800", 200}, {std::nullopt, true, "800", 512}, {300, true, nullptr, 300},
      {std::nullopt, false, nullptr, 1024}, {std::nullopt, false, "abc", 1024}, {std::nullopt, false, "-5", 1024},
      {std::nullopt, false, "", 1024}, {std::nullopt, false, "+800", 800}, {std::nullopt, false, "0", 1},
      {std::nullopt, false, "4294967296", 1024}, {std::nullopt, false, "+", 1024}, {std::nullopt, false, " 8", 1024},
      {std::nullopt, false, "4294967295", 4294967295u},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(fmt::format("{} {} {}", item.max_width.value_or(0), item.framed, item.env ? item.env : "unset"));
    EXPECT_EQ(screenshot_target_width(item.max_width, item.framed, item.env), item.width);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::image
