#include "mcp/lib/tool_result.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "mcp/readback/shorten_floats.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

std::string text_of(const json::Value& result) {
  return result.find("content")->as_array().at(0).find("text")->as_string();
}

TEST(ToolResult, WritesSuccessAsIndentedJsonWithShortFloats) {
  const auto result = tool_result(json::Value::object(
      {{"revision", json::Value::unsigned_integer(3)}, {"name", json::Value::string("Card")}}));
  EXPECT_EQ(text_of(result), "{\n  \"name\": \"Card\",\n  \"revision\": 3\n}");
  EXPECT_EQ(*result.find("isError"), json::Value::boolean(false));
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
  auto integers = json::Value::array({json::Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max()),
                                      json::Value::integer(-4), json::Value::string("0.1")});
  const auto before = integers;
  readback::shorten_floats(integers);
  EXPECT_EQ(integers, before);
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
