#include "base/uuid/uuid_generator.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/uuid/internal/v7_sequence.hpp"

namespace florn::base {
namespace FLORN_UNIT {

std::uint64_t millis_of(const Uuid& uuid) {
  std::uint64_t millis = 0;
  for (std::size_t i = 0; i < 6; ++i) millis = (millis << 8U) | uuid.bytes[i];
  return millis;
}

std::uint64_t now_millis() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// Checks the layout of each value and that the list rises strictly.
void expect_ascending_v7(const std::vector<Uuid>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(values[i].version(), 7) << values[i].to_string();
    ASSERT_EQ(values[i].variant(), UuidVariant::Rfc) << values[i].to_string();
    if (i > 0) {
      ASSERT_LT(values[i - 1], values[i])
          << "at " << i << ": " << values[i - 1].to_string() << " then " << values[i].to_string();
    }
  }
}

constexpr std::size_t draw_count = 100'000;

TEST(UuidGenerator, V7RisesStrictlyOnOneThread) {
  const std::uint64_t before = now_millis();
  std::vector<Uuid> values(draw_count);
  std::generate(values.begin(), values.end(), new_v7);
  const std::uint64_t after = now_millis();

  expect_ascending_v7(values);
  // The timestamp is the clock's, give or take a carry out of the random
  // bits in the last millisecond.
  EXPECT_GE(millis_of(values.front()), before);
  EXPECT_LE(millis_of(values.back()), after + 1);
}

TEST(UuidGenerator, V7RisesPerThreadAndIsUniqueAcrossThreads) {
  constexpr std::size_t thread_count = 4;
  std::vector<std::vector<Uuid>> drawn(thread_count, std::vector<Uuid>(draw_count / thread_count));
  std::vector<std::thread> threads;
  for (auto& values : drawn) {
    threads.emplace_back([&values] { std::generate(values.begin(), values.end(), new_v7); });
  }
  for (auto& thread : threads) thread.join();

  std::vector<Uuid> merged;
  for (const auto& values : drawn) {
    expect_ascending_v7(values);
    merged.insert(merged.end(), values.begin(), values.end());
  }
  std::sort(merged.begin(), merged.end());
  EXPECT_EQ(std::adjacent_find(merged.begin(), merged.end()), merged.end());
  EXPECT_EQ(merged.size(), draw_count);
}

TEST(UuidGenerator, V7SequenceCountsUpWhenTheClockDoesNotAdvance) {
  using internal::V7Sequence;
  struct Step {
    std::uint64_t millis;
    std::uint64_t rand_a;
    std::uint64_t rand_b;
    V7Sequence::Fields expected;
  };
  constexpr std::uint64_t max_a = 0xfff;
  constexpr std::uint64_t max_b = (std::uint64_t{1} << 62U) - 1;
  const std::vector<Step> steps = {
      {1000, 5, 50, {1000, 5, 50}},
      // Same millisecond, larger random bits: taken as drawn.
      {1000, 5, 60, {1000, 5, 60}},
      // Same millisecond, smaller random bits: one above the last.
      {1000, 0, 0, {1000, 5, 61}},
      // The clock stepped back: still one above the last.
      {900, max_a, max_b, {1000, 5, 62}},
      // The clock moves on: fresh value again.
      {1001, 1, 1, {1001, 1, 1}},
      // Random bits above their width are dropped.
      {1002, max_a + 2, max_b + 3, {1002, 1, 2}},
      {1003, 7, max_b, {1003, 7, max_b}},
      // Counting carries from the low random bits into the high ones...
      {1003, 0, 0, {1003, 8, 0}},
      {1004, max_a, max_b, {1004, max_a, max_b}},
      // ...and from those into the timestamp.
      {1004, 0, 0, {1005, 0, 0}},
  };
  V7Sequence sequence;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.millis << " " << step.rand_a << " " << step.rand_b);
    const Uuid got = sequence.next(step.millis, step.rand_a, step.rand_b);
    EXPECT_EQ(got.to_string(), V7Sequence::to_uuid(step.expected).to_string());
    EXPECT_EQ(got.version(), 7);
    EXPECT_EQ(got.variant(), UuidVariant::Rfc);
    EXPECT_EQ(millis_of(got), step.expected.millis);
  }
}

// Threads that derive names at once, the first ones included, all get the
// known value: the digest looked up once is shared safely.
TEST(UuidGenerator, V5FromManyThreadsAtOnceMatchesTheKnownValue) {
  const Uuid dns = *Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  constexpr int threads = 8;
  std::vector<std::vector<std::string>> got(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) got[std::size_t(t)].push_back(new_v5(dns, "www.example.com").to_string());
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::vector<std::string>& each : got) {
    ASSERT_EQ(each.size(), 200U);
    for (const std::string& value : each) ASSERT_EQ(value, "2ed6657d-e927-568b-95e1-2665a8aea6a2");
  }
}

TEST(UuidGenerator, V5MatchesKnownValues) {
  const Uuid dns = *Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  const Uuid url = *Uuid::parse("6ba7b811-9dad-11d1-80b4-00c04fd430c8");
  const Uuid oid = *Uuid::parse("6ba7b812-9dad-11d1-80b4-00c04fd430c8");
  struct Case {
    Uuid ns;
    std::string name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {dns, "www.example.com", "2ed6657d-e927-568b-95e1-2665a8aea6a2"},
      {url, "https://example.org/a", "77980eae-c343-5b01-9823-eb6ac1da021f"},
      {oid, "", "0a68eb57-c88a-5f34-9e9d-27f85e68af4f"},
      {dns, "h\xc3\xa9llo", "5ca283f8-ff14-58cb-ba86-bf52120a3414"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Uuid got = new_v5(c.ns, c.name);
    EXPECT_EQ(got.to_string(), c.expected);
    EXPECT_EQ(got.version(), 5);
    EXPECT_EQ(got.variant(), UuidVariant::Rfc);
    EXPECT_EQ(new_v5(c.ns, c.name), got);
  }
}

}  // namespace
}  // namespace florn::base
