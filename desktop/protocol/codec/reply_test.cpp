#include "protocol/codec/reply.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

TEST(Reply, SimpleReplies) {
  EXPECT_EQ(Reply::decode("ok"), Reply{Reply::Ok{}});
  EXPECT_EQ(Reply::decode("ok\x1fx"), Reply{Reply::Ok{}});
  EXPECT_EQ(Reply::decode("no"), std::nullopt);
  EXPECT_EQ(Reply::decode("no\x1f"), Reply::refused(""));
  EXPECT_EQ(Reply::decode("no\x1f" "a\x1f" "b"), Reply::refused("a"));
  EXPECT_EQ(Reply::decode("nope"), std::nullopt);
  EXPECT_EQ(Reply::refused("request too large").encode(), "no\x1frequest too large");
  EXPECT_EQ(Reply{Reply::Ok{}}.encode(), "ok");
}

TEST(Reply, BatchedCountsItsRecords) {
  const std::string node = "0190a000-0000-7000-8000-000000000002";
  std::string full = "batched\x1f" "256";
  for (int i = 0; i < 256; ++i) full += "\x1e" + node;
  const auto decoded = Reply::decode(full);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->encode(), full);
  EXPECT_EQ(Reply::decode("batched\x1f" "0"), Reply{Reply::Batched{}});
  EXPECT_EQ(Reply::decode("batched\x1f+1\x1e" + node)->encode(), "batched\x1f" "1\x1e" + node);
  const std::string bad_texts[] = {"batched\x1f" "257" + full.substr(12), "batched\x1f",
                                  "batched\x1f" "2\x1e" + node, "batched\x1f" "1\x1e" + node + "\x1e" + node,
                                  "batched\x1f-1", "batchedx\x1f" "0"};
  for (const auto& bad : bad_texts) {
    SCOPED_TRACE(testing::PrintToString(bad.substr(0, 40)));
    EXPECT_EQ(Reply::decode(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace florn::protocol
