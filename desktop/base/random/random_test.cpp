#include "base/random/random.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

TEST(Random, FillsEveryByteOfLargeBuffers) {
  // Larger than one system call is guaranteed to return, so short reads
  // must be continued.
  std::vector<std::uint8_t> buffer(4 << 20, 0);
  fill_random(buffer);
  std::bitset<256> seen;
  for (const std::uint8_t byte : buffer) seen.set(byte);
  EXPECT_EQ(seen.count(), 256U);
  // The tail is filled too: 64 zero bytes at the end would be a missed read.
  std::size_t trailing_zeros = 0;
  for (auto it = buffer.rbegin(); it != buffer.rend() && *it == 0; ++it) ++trailing_zeros;
  EXPECT_LT(trailing_zeros, 64U);
}

TEST(Random, DrawsDifferEachTime) {
  std::array<std::byte, 32> first{};
  std::array<std::byte, 32> second{};
  fill_random(first);
  fill_random(second);
  EXPECT_NE(first, second);
  EXPECT_NE(random_u64(), random_u64());
  fill_random(std::span<std::uint8_t>());  // nothing to fill is fine
}

}  // namespace
}  // namespace florn::base
