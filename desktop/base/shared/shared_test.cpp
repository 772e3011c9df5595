#include "base/shared/shared.hpp"

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

TEST(Shared, CopiesShareUntilOneIsWritten) {
  Shared<std::vector<int>> original = make_shared_value<std::vector<int>>(3, 7);
  Shared<std::vector<int>> copy = original;
  EXPECT_TRUE(same_object(original, copy));
  EXPECT_FALSE(copy.is_unique());

  copy.make_mut().push_back(9);
  EXPECT_FALSE(same_object(original, copy));
  EXPECT_EQ(*original, (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(*copy, (std::vector<int>{7, 7, 7, 9}));
  EXPECT_TRUE(original.is_unique());
  EXPECT_TRUE(copy.is_unique());
}

TEST(Shared, SoleHolderWritesInPlace) {
  Shared<std::string> value(std::string("abc"));
  const std::string* before = &*value;
  value.make_mut() += "d";
  EXPECT_EQ(&*value, before);
  EXPECT_EQ(*value, "abcd");

  // Once the other holder is gone, writing no longer copies.
  {
    const Shared<std::string> other = value;
    value.make_mut() += "e";
    EXPECT_NE(&*value, before);
    EXPECT_EQ(*other, "abcd");
  }
  const std::string* after = &*value;
  value.make_mut() += "f";
  EXPECT_EQ(&*value, after);
  EXPECT_EQ(*value, "abcdef");
}

TEST(Shared, ComparesValuesNotObjects) {
  const auto a = make_shared_value<std::string>("same");
  const auto b = make_shared_value<std::string>("same");
  const auto c = make_shared_value<std::string>("other");
  EXPECT_EQ(a, b);
  EXPECT_FALSE(same_object(a, b));
  EXPECT_NE(a, c);
  // One object holding a NaN is not equal to itself: the values decide.
  const auto nan = make_shared_value<std::vector<double>>(1, std::numeric_limits<double>::quiet_NaN());
  const auto copy = nan;
  EXPECT_TRUE(same_object(nan, copy));
  EXPECT_FALSE(nan == copy);
}

TEST(Shared, CopiesReadOnOtherThreadsWhileTheOwnerWrites) {
  // Readers hold copies and drop them at their own pace; the owner keeps
  // writing. Each reader must see the value as it was when handed over.
  Shared<std::vector<int>> value = make_shared_value<std::vector<int>>(1000, 0);
  std::vector<std::thread> readers;
  std::vector<long> sums(8, 0);
  for (int round = 0; round < 8; ++round) {
    readers.emplace_back([copy = value, &sum = sums[round]] {
      for (const int item : *copy) sum += item;
    });
    for (int& item : value.make_mut()) item += 1;
  }
  for (auto& reader : readers) reader.join();
  for (int round = 0; round < 8; ++round) EXPECT_EQ(sums[round], 1000L * round) << round;
  EXPECT_TRUE(value.is_unique());
  EXPECT_EQ(value->front(), 8);
}

}  // namespace
}  // namespace florn::base
