#include "protocol/wire/numbers.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

TEST(WireNumbers, FloatGrammar) {
  struct Case {
    std::string text;
    std::optional<float> value;
  } cases[] = {
      {"1.", 1.0f},   {".5", 0.5f},   {"+1", 1.0f},   {"1e3", 1000.0f}, {"-2.5E-1", -0.25f},
      {"", {}},       {".", {}},      {" 1", {}},     {"1,5", {}},      {"0x10", {}},
      {"1e", {}},     {"1e+", {}},    {"+", {}},      {"1 ", {}},       {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e400", -std::numeric_limits<float>::infinity()}, {"1e-400", 0.0f}, {"INF", std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_f32(c.text), c.value);
  }
  EXPECT_TRUE(std::isnan(parse_f32("NaN").value()));
  EXPECT_TRUE(std::signbit(parse_f32("-0").value()));
}

TEST(WireNumbers, CoordinateAndUnitChecks) {
  EXPECT_EQ(parse_coordinate("16777215"), 16777215.0f);
  EXPECT_EQ(parse_coordinate("16777216"), std::nullopt);
  EXPECT_EQ(parse_coordinate("-16777216"), std::nullopt);
  EXPECT_EQ(parse_coordinate("inf"), std::nullopt);
  EXPECT_EQ(parse_coordinate("nan"), std::nullopt);
  EXPECT_EQ(parse_unit_interval("1"), 1.0f);
  EXPECT_TRUE(parse_unit_interval("-0"));
  EXPECT_EQ(parse_unit_interval("1.0001"), std::nullopt);
}

TEST(WireNumbers, CountsAndFlags) {
  EXPECT_EQ(parse_u64("+7"), 7u);
  EXPECT_EQ(parse_u64("007"), 7u);
  EXPECT_EQ(parse_u64("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parse_u64("18446744073709551616"), std::nullopt);
  for (const char* bad : {"-1", "+", "", " 1", "1a", "++1"}) EXPECT_EQ(parse_u64(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_u16("65535"), 65535u);
  EXPECT_EQ(parse_u16("65536"), std::nullopt);
  EXPECT_EQ(parse_u8("256"), std::nullopt);
  EXPECT_EQ(parse_canonical_u64("0"), 0u);
  EXPECT_EQ(parse_canonical_u64("17"), 17u);
  for (const char* bad : {"+17", "017", ""}) EXPECT_EQ(parse_canonical_u64(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_flag("1"), true);
  EXPECT_EQ(parse_flag("0"), false);
  EXPECT_EQ(parse_flag("01"), std::nullopt);
}

}  // namespace
}  // namespace florn::protocol
