/*
 * Checks the exact bytes that tool answers send: the JSON layout, the refusal path, float
 * shortening and answers held as text. The shortening has two implementations, a pass over a value
 * tree and a direct append to a string, and one test compares them over edge values and random
 * floats. Expected texts are spelled out in full, so a change in the writer's format shows up here
 * too.
 */
#include "mcp/lib/tool_result.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "mcp/readback/shorten_floats.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

// Looks at the first content block only, which for a plain `tool_result` is the whole answer.
std::string text_of(const json::Value& result) {
  return std::string(result.find("content")->as_array().at(0).find("text")->as_string());
}

TEST(ToolResult, WritesSuccessAsIndentedJsonWithShortFloats) {
  // The members are given with revision first and expected with name first: the written order does
  // not follow the order of insertion.
  const auto result = tool_result(json::Value::object(
      {{"revision", json::Value::unsigned_integer(3)}, {"name", json::Value::string("Card")}}));
  EXPECT_EQ(text_of(result), "{\n  \"name\": \"Card\",\n  \"revision\": 3\n}");
  EXPECT_EQ(*result.find("isError"), json::Value::boolean(false));
  // Written as a whole, the answer is a JSON string inside JSON, so its quotes and line breaks
  // appear escaped.
  EXPECT_EQ(json::to_text(result),
            R"({"content":[{"text":"{\n  \"name\": \"Card\",\n  \"revision\": 3\n}","type":"text"}],"isError":false})");

  EXPECT_EQ(text_of(tool_result(json::Value::object({}))), "{}");
  EXPECT_EQ(text_of(tool_result(json::Value::array({json::Value::from_f32(0.1f), json::Value::string("é")}))),
            "[\n  0.1,\n  \"é\"\n]");
}

TEST(ToolResult, PassesRefusalsThroughUnchanged) {
  for (const std::string& text : {std::string(), std::string("line one\nline two")}) {
    const auto result = tool_result(std::unexpected(text));
    EXPECT_EQ(text_of(result), text);
    EXPECT_EQ(*result.find("isError"), json::Value::boolean(true));
  }
}

TEST(ShortenFloats, RewritesEveryDoubleToItsF32Decimal) {
  struct Case {
    double in;
    std::string out;
  };
  // 16777217 is 2^24 + 1, which f32 cannot hold, so it comes out as 16777216. Whole numbers lose
  // their fraction, as 100.0 gives 100, but -0.0 keeps it so that its sign survives.
  const Case cases[] = {
      {static_cast<double>(0.1f), "0.1"},
      {100.0, "100"},
      {16777217.0, "16777216"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {static_cast<double>(1e-7f), "1e-7"},
      {-3.0, "-3"},
      {3e10, "30000000000"},
      {-1e20, "-1e20"},  // whole, but no 64-bit integer holds it
      {static_cast<double>(-1e-30f), "-1e-30"},
      {1e300, "1e300"},  // beyond f32: kept as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    auto value = json::Value::array({json::Value::object({{"x", json::Value::floating(c.in)}})});
    readback::shorten_floats(value);
    EXPECT_EQ(json::to_text(*value.as_array()[0].find("x")), c.out);
  }
  // Integers must not pass through a float: the largest 64-bit value would lose digits.
  auto integers = json::Value::array({json::Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max()),
                                      json::Value::integer(-4), json::Value::string("0.1")});
  const auto before = integers;
  readback::shorten_floats(integers);
  EXPECT_EQ(integers, before);
}

// Text writers shorten each number as the pass over a value followed by the
// writer does: every f32 alike, and doubles beyond the f32 range.
TEST(ShortenFloats, AppendsTheTextTheValuePassWrites) {
  constexpr double kHuge = std::numeric_limits<double>::max();
  std::vector<double> values = {0.0, -0.0, 0.1, 1e-5, 9.99999e-6, 0.00001F, 1e-5F, 9.999999e15F, 1e16F,
                                9.3e18F, -9.3e18F, 1e19F, 0x1p63F, -0x1p63F, 0x1p64F, -0x1p64F, 3.4e38F,
                                16777217.0, 1e39, -1e39, 1e300, 1e-50, -1e-50, kHuge,
                                std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                                -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
  // A fixed seed gives the same inputs on each run, so a mismatch can be reproduced.
  std::mt19937 random(65);
  for (int i = 0; i < 200000; ++i) {
    // Random bits rather than random values spread the floats over all exponents, subnormals
    // included; NaN and infinities are dropped.
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f)) values.push_back(f);
  }
  int mismatches = 0;
  for (const double value : values) {
    std::string direct;
    readback::append_shortened(direct, value);
    json::Value tree = json::Value::floating(value);
    readback::shorten_floats(tree);
    const std::string written = json::to_text(tree);
    // A match moves on without counting. The first five mismatches are reported in full, later
    // ones only counted for the check below.
    if (direct == written || ++mismatches > 5) continue;
    ADD_FAILURE() << "for " << json::float_text(value) << ": " << direct << " instead of " << written;
  }
  EXPECT_EQ(mismatches, 0);
  std::string not_finite;
  readback::append_shortened(not_finite, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(not_finite, "null");
}

TEST(ToolAnswer, KeepsAWrittenTextAndReadsItBackOnlyWhenAsked) {
  const std::string text = "{\n  \"a\": 0.1,\n  \"b\": [\n    1\n  ]\n}";
  EXPECT_EQ(text_of(tool_result(ToolAnswer::written(text))), text);

  ToolAnswer answer = ToolAnswer::written(text);
  ASSERT_NE(answer.find("a"), nullptr);
  EXPECT_EQ(answer.find("a")->as_double(), 0.1);
  // This edit comes after `find` has parsed the text, so the text expected below must be written
  // anew from the tree, with "c" in it.
  answer.value().set("c", json::Value::boolean(true));
  EXPECT_EQ(std::move(answer).text(), "{\n  \"a\": 0.1,\n  \"b\": [\n    1\n  ],\n  \"c\": true\n}");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
