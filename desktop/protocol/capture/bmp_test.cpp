/*
 * Checks the BMP writer in two ways: byte by byte against hand-worked files, and by letting
 * netpbm's bmptopnm decode random images and comparing the result with the source. The alpha
 * normalisation is checked separately with a table of small buffers. The round trip needs bmptopnm
 * on the machine.
 */
#include "protocol/capture/bmp.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::protocol::capture {
namespace FLORN_UNIT {

// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 as an int
// would run into the sign bit.
std::uint32_t u32_at(const std::vector<std::uint8_t>& file, std::size_t at) {
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
}

TEST(Bmp, HeaderPaddingAndRowOrder) {
  const std::vector<std::uint8_t> one{10, 20, 30, 40};
  const auto rgba = bmp(one, 1, 1, false);
  // One pixel takes 3 bytes, padded to 4, after the 54-byte header.
  ASSERT_EQ(rgba.size(), 58u);
  EXPECT_EQ(rgba[0], 'B');
  EXPECT_EQ(rgba[1], 'M');
  EXPECT_EQ(u32_at(rgba, 2), 58u);
  EXPECT_EQ(u32_at(rgba, 10), 54u);
  EXPECT_EQ(u32_at(rgba, 14), 40u);
  EXPECT_EQ(u32_at(rgba, 18), 1u);
  EXPECT_EQ(u32_at(rgba, 22), 1u);
  EXPECT_EQ(rgba[26], 1);
  EXPECT_EQ(rgba[28], 24);
  EXPECT_EQ(u32_at(rgba, 34), 4u);
  EXPECT_EQ(u32_at(rgba, 38), 2835u);
  EXPECT_EQ(u32_at(rgba, 42), 2835u);
  // RGBA 10, 20, 30 is stored as blue, green, red; the 40 is alpha and is dropped, and the final 0
  // is padding.
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 54, rgba.end()), (std::vector<std::uint8_t>{30, 20, 10, 0}));
  const auto bgra = bmp(one, 1, 1, true);
  EXPECT_EQ(std::vector<std::uint8_t>(bgra.begin() + 54, bgra.end()), (std::vector<std::uint8_t>{10, 20, 30, 0}));

  // 4 × 1: stride 12, no padding.
  EXPECT_EQ(bmp(std::vector<std::uint8_t>(16, 1), 4, 1, false).size(), 54u + 12u);

  // 1 × 2: the file starts with the source's last row.
  const std::vector<std::uint8_t> two_rows{1, 2, 3, 255, 4, 5, 6, 255};
  const auto rows = bmp(two_rows, 1, 2, false);
  EXPECT_EQ(std::vector<std::uint8_t>(rows.begin() + 54, rows.end()),
            (std::vector<std::uint8_t>{6, 5, 4, 0, 3, 2, 1, 0}));

  // Missing source bytes are zero; an empty image is the header alone.
  const auto short_source = bmp(std::vector<std::uint8_t>{9}, 1, 1, false);
  // The lone source byte 9 is red, so it lands third; green and blue lie past the end and read as
  // 0.
  EXPECT_EQ(std::vector<std::uint8_t>(short_source.begin() + 54, short_source.end()),
            (std::vector<std::uint8_t>{0, 0, 9, 0}));
  // With width 0 the stride is 0, so the five rows add nothing.
  EXPECT_EQ(bmp({}, 0, 5, false).size(), 54u);
}

// Reads a binary PPM ("P6") as netpbm's bmptopnm writes it.
std::vector<std::uint8_t> ppm_pixels(const std::string& ppm, unsigned& width, unsigned& height) {
  unsigned maxval = 0;
  int consumed = 0;
  // The %n is not counted in sscanf's result, so a full header gives 3.
  if (std::sscanf(ppm.c_str(), "P6 %u %u %u%n", &width, &height, &maxval, &consumed) != 3) return {};
  // Exactly one whitespace byte parts the header from the pixels, hence the + 1; skipping more
  // could eat pixel bytes that look like spaces.
  return std::vector<std::uint8_t>(ppm.begin() + consumed + 1, ppm.end());
}

TEST(Bmp, NetpbmReadsOurFilesBackToTheSourcePixels) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("florn-bmp-{}", ::getpid());
  std::filesystem::create_directories(folder);
  // The fixed seed gives the same pixels on every run.
  std::mt19937 random(7);
  // Widths 1, 3, 4 and 5 need 1, 3, 0 and 1 padding bytes a row, and the taller images show a
  // wrong row order.
  for (const auto& [width, height] : {std::pair{1u, 1u}, {3u, 2u}, {4u, 3u}, {5u, 7u}}) {
    SCOPED_TRACE(fmt::format("{}x{}", width, height));
    std::vector<std::uint8_t> pixels(width * height * 4);
    for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());
    const auto file = bmp(pixels, width, height, false);
    const auto path = folder / "capture.bmp";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // bmptopnm opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    FILE* pipe = ::popen(fmt::format("bmptopnm '{}' 2>/dev/null", path.string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string ppm;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ppm.append(buffer, n);
    // The shell's exit status comes back here, so a bmptopnm that is absent or rejects the file
    // fails the test.
    ASSERT_EQ(::pclose(pipe), 0);

    unsigned read_width = 0, read_height = 0;
    const auto rgb = ppm_pixels(ppm, read_width, read_height);
    ASSERT_EQ(read_width, width);
    ASSERT_EQ(read_height, height);
    ASSERT_EQ(rgb.size(), std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
      // The steps differ, 3 bytes against 4, because the file holds no alpha.
      for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[i * 3 + c], pixels[i * 4 + c]) << "pixel " << i;
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(NormalizeStraightRgba, DividesEncodedColourByCoverage) {
  struct Case {
    std::vector<std::uint8_t> in;
    bool swap;
    std::vector<std::uint8_t> out;
  } cases[] = {
      {{128, 128, 128, 128}, false, {255, 255, 255, 128}},
      {{64, 64, 64, 128}, false, {128, 128, 128, 128}},
      {{51, 102, 0, 204}, false, {64, 128, 0, 204}},
      {{255, 255, 255, 128}, false, {255, 255, 255, 128}},
      {{9, 8, 7, 0}, false, {0, 0, 0, 0}},
      {{1, 2, 3, 255}, false, {1, 2, 3, 255}},
      {{1, 2, 3, 255}, true, {3, 2, 1, 255}},
      // Seven bytes: only the first pixel is touched.
      {{1, 2, 3, 0, 50, 60, 70}, false, {0, 0, 0, 0, 50, 60, 70}},
      {{5, 6, 7}, true, {5, 6, 7}},
  };
  // Taken by reference because the call rewrites c.in. In the second case 64 at alpha 128 comes to
  // 127.5, which rounds to 128.
  for (auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    normalize_straight_rgba(c.in, c.swap);
    EXPECT_EQ(c.in, c.out);
  }
}

}  // namespace
}  // namespace florn::protocol::capture
