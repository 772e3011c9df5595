#include "application/raster/pixel_buffer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace florn::application::images {
namespace FLORN_UNIT {

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 4099);
  return bytes;
}

bool holds(const PixelBuffer& buffer, const std::vector<std::uint8_t>& bytes) {
  return buffer.size() == bytes.size() &&
         std::equal(bytes.begin(), bytes.end(), buffer.bytes().begin(), buffer.bytes().end());
}

// Sizes on both sides of the point where huge pages are asked for (one
// huge page), which changes how the block is allocated and freed; from
// there on a block starts on a huge page's boundary, so its whole huge
// pages can be the block's own.
TEST(PixelBuffer, KeepsEveryByteWrittenAndMovesWithoutCopying) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kHugePage = 2 * kMiB;
  for (const std::size_t size : {std::size_t{1}, std::size_t{4095}, kHugePage - 1, kHugePage, 3 * kMiB,
                                 4 * kMiB - 1, 4 * kMiB, 9 * kMiB + 7}) {
    SCOPED_TRACE(size);
    const std::vector<std::uint8_t> bytes = pattern(size);
    PixelBuffer written = PixelBuffer::uninitialized(size);
    ASSERT_EQ(written.size(), size);
    if (size >= kHugePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(written.data()) % kHugePage, 0U);
    }
    std::copy(bytes.begin(), bytes.end(), written.data());
    EXPECT_TRUE(holds(written, bytes));

    const PixelBuffer copy = PixelBuffer::copy_of(bytes);
    EXPECT_TRUE(holds(copy, bytes));
    EXPECT_NE(copy.data(), written.data());

    const std::uint8_t* block = written.data();
    PixelBuffer moved = std::move(written);
    EXPECT_EQ(moved.data(), block);
    EXPECT_TRUE(holds(moved, bytes));
    EXPECT_TRUE(written.empty());

    moved = PixelBuffer::copy_of(pattern(3));
    EXPECT_TRUE(holds(moved, pattern(3)));
  }
}

TEST(PixelBuffer, TruncateOnlyShortens) {
  const std::vector<std::uint8_t> bytes = pattern(10);
  struct Case {
    std::size_t to;
    std::size_t size;
  };
  for (const Case c : {Case{4, 4}, Case{10, 10}, Case{11, 10}, Case{0, 0}}) {
    SCOPED_TRACE(c.to);
    PixelBuffer buffer = PixelBuffer::copy_of(bytes);
    buffer.truncate(c.to);
    EXPECT_TRUE(holds(buffer, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + c.size)));
  }
}

TEST(PixelBuffer, EmptyBuffersHoldNothing) {
  EXPECT_TRUE(PixelBuffer().empty());
  EXPECT_TRUE(PixelBuffer::uninitialized(0).empty());
  EXPECT_TRUE(PixelBuffer::copy_of({}).empty());
}

}  // namespace
}  // namespace florn::application::images
