// Readback results as the workers see them: the failure texts with and
// without the outer prefix, rows copied without padding and stopping at a
// short row, and an export image's checks in their order.

#include "editor/workers/readback_pixels.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

// `width` × `height` opaque pixels of (r, g, b) in rows of `stride` bytes,
// the padding filled with 0xEE; `cut` bytes dropped from the end.
ReadbackImage readback(std::uint32_t width, std::uint32_t height, std::uint32_t stride, std::size_t cut = 0,
                       std::array<std::uint8_t, 4> pixel = {10, 20, 30, 255}) {
  ReadbackImage image{std::vector<std::uint8_t>(std::size_t{stride} * height, 0xEE), width, height, stride, false};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::copy(pixel.begin(), pixel.end(), image.bytes.begin() + std::size_t{y} * stride + std::size_t{x} * 4);
    }
  }
  image.bytes.resize(image.bytes.size() - cut);
  return image;
}

TEST(ReadbackMessages, EachErrorHasItsTextAndRasterClientsSeeTheOuterPrefix) {
  struct Case {
    ReadbackError error;
    std::string plain;
    std::string prefixed;
  };
  const std::vector<Case> cases = {
      {ReadbackErrorCases::TimedOut{}, "the GPU capture deadline elapsed", "the GPU capture deadline elapsed"},
      {ReadbackErrorCases::WrongSubmission{9, 4},
       "the GPU capture wait failed: readback waited for submission 9 but the device has submitted only 4",
       "the GPU capture failed: the GPU capture wait failed: readback waited for submission 9 but the device has "
       "submitted only 4"},
      {ReadbackErrorCases::MapFailed{"device lost"}, "the GPU capture buffer could not be mapped: device lost",
       "the GPU capture failed: the GPU capture buffer could not be mapped: device lost"},
      {ReadbackErrorCases::NotCompleted{}, "the GPU capture callback did not complete",
       "the GPU capture failed: the GPU capture callback did not complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(readback_message(c.error), c.plain);
    EXPECT_EQ(prefixed_readback_message(c.error), c.prefixed);
  }
}

TEST(TightRows, DropThePaddingAndStopAtTheFirstIncompleteRow) {
  const auto whole = tight_rows(readback(3, 2, 256));
  ASSERT_EQ(whole.size(), 24U);
  EXPECT_EQ(whole.bytes()[12], 10);
  EXPECT_EQ(whole.bytes()[23], 255);
  // The last row lacks its final byte: (height − 1) × stride + width × 4 − 1.
  EXPECT_EQ(tight_rows(readback(3, 2, 256, 256 - 11)).size(), 12U);
  EXPECT_EQ(tight_rows(readback(3, 2, 256, 256 - 12)).size(), 24U);
  EXPECT_EQ(tight_rows(readback(3, 0, 256)).size(), 0U);
}

TEST(ExportImage, ChecksEdgesThenLengthAndGivesStraightAlpha) {
  struct Case {
    ReadbackImage image;
    std::string error;
  };
  std::vector<Case> cases;
  cases.push_back({readback(8193, 1, 33024), "export dimensions 8193x1 are invalid; each edge must be between 1 and 8192"});
  cases.push_back({readback(0, 4, 256), "export dimensions 0x4 are invalid; each edge must be between 1 and 8192"});
  cases.push_back({readback(3, 2, 256, 256 - 11), "export image has 12 RGBA bytes; expected exactly 24"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.error);
    const auto image = export_image(std::move(c.image));
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error(), c.error);
  }

  // Blue-green-red rows come out red-green-blue; transparent ones black.
  ReadbackImage swapped = readback(2, 2, 256, 0, {0, 0, 200, 255});
  swapped.swap_red_blue = true;
  swapped.bytes[256 + 4] = 90;
  swapped.bytes[256 + 4 + 3] = 0;
  const auto image = export_image(std::move(swapped));
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->width(), 2U);
  EXPECT_EQ(image->height(), 2U);
  const auto rgba = image->rgba();
  EXPECT_EQ((std::array<int, 4>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::array<int, 4>{200, 0, 0, 255}));
  EXPECT_EQ((std::array<int, 4>{rgba[12], rgba[13], rgba[14], rgba[15]}), (std::array<int, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
