/*
 * Checks that stamps begin at one, rise by one between back-to-back draws, and stay distinct when
 * four threads draw at once.
 */
#include "base/shared/stamp.hpp"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

// Drawn during start-up, before any test runs: the first stamp of the process.
const std::uint64_t first_stamp_of_process = next_stamp();

TEST(Stamp, StartsAtOneAndCountsUp) {
  EXPECT_EQ(first_stamp_of_process, 1U);
  const std::uint64_t a = next_stamp();
  const std::uint64_t b = next_stamp();
  EXPECT_GT(a, first_stamp_of_process);
  // The exact step of one relies on no other thread drawing between the two calls.
  EXPECT_EQ(b, a + 1);
}

TEST(Stamp, ThreadsNeverShareAStamp) {
  constexpr std::size_t per_thread = 20'000;
  std::vector<std::vector<std::uint64_t>> drawn(4, std::vector<std::uint64_t>(per_thread));
  std::vector<std::thread> threads;
  for (auto& stamps : drawn) {
    threads.emplace_back([&stamps] { std::generate(stamps.begin(), stamps.end(), next_stamp); });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::uint64_t> merged;
  for (const auto& stamps : drawn) {
    // A thread's own draws rise even though the threads interleave, so only gaps may appear.
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
    merged.insert(merged.end(), stamps.begin(), stamps.end());
  }
  std::sort(merged.begin(), merged.end());
  // Sorting puts equal stamps side by side, so finding no equal neighbours proves that all are
  // distinct.
  EXPECT_EQ(std::adjacent_find(merged.begin(), merged.end()), merged.end());
}

}  // namespace
}  // namespace florn::base
