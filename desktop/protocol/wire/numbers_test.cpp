/*
 * Pins down the accepted and refused texts of the number readers, mostly at the edges of each
 * range. The float grammar is checked from a table, and the quick way for short decimals is
 * compared bit for bit with std::from_chars over a sweep of generated texts. The remaining tests
 * cover the narrower float readers, the integer widths and the flags.
 */
#include "protocol/wire/numbers.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace FLORN_UNIT {

TEST(WireNumbers, FloatGrammar) {
  struct Case {
    std::string text;
    // Empty means that the text must be refused.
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
  // NaN equals nothing, itself included, and -0 equals 0, so neither can be checked by the table's
  // comparison.
  EXPECT_TRUE(std::isnan(parse_f32("NaN").value()));
  EXPECT_TRUE(std::signbit(parse_f32("-0").value()));
}

// Short plain decimals take a way of their own; every one reads as the
// general reader reads it, bit for bit, signs and leading zeros included.
TEST(WireNumbers, ShortDecimalsReadAsTheGeneralReader) {
  // A failed ASSERT leaves only this lambda, so the sweep goes on with the next text.
  const auto check = [](const std::string& text) {
    float expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto value = parse_f32(text);
    ASSERT_TRUE(value) << text;
    // Bits are compared because == would let a wrong sign on zero pass.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*value), std::bit_cast<std::uint32_t>(expected)) << text;
    const auto negative = parse_f32("-" + text);
    ASSERT_TRUE(negative) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*negative), std::bit_cast<std::uint32_t>(-expected)) << text;
  };
  // Each value up to 20000, then steps of 7919. Staying below 10000000 keeps the text within seven
  // digits, which the padding below relies on.
  for (std::uint32_t digits = 0; digits < 10000000; digits += (digits < 20000 ? 1 : 7919)) {
    const std::string whole = std::to_string(digits);
    check(whole);
    // 125 becomes "0000125", then "0.000125" through "000012.5": seven digits and a point, the
    // longest text the quick way takes.
    const std::string padded = std::string(7 - whole.size(), '0') + whole;
    for (std::size_t point = 1; point < padded.size(); ++point) {
      check(padded.substr(0, point) + "." + padded.substr(point));
      // Without padding, 125 gives "1.25" and "12.5"; from the third point on there is nothing to
      // split and the whole number is checked again.
      check(whole.size() > point ? whole.substr(0, point) + "." + whole.substr(point) : whole);
    }
  }
  // These all have more than seven digits, so they must fall through to the general reader.
  for (const char* text : {"16777215", "16777217", "0.00000001", "12345678.5", "1.000000001", "00000000.5"}) {
    check(text);
  }
}

TEST(WireNumbers, CoordinateAndUnitChecks) {
  EXPECT_EQ(parse_coordinate("16777215"), 16777215.0f);
  EXPECT_EQ(parse_coordinate("16777216"), std::nullopt);
  EXPECT_EQ(parse_coordinate("-16777216"), std::nullopt);
  EXPECT_EQ(parse_coordinate("inf"), std::nullopt);
  EXPECT_EQ(parse_coordinate("nan"), std::nullopt);
  EXPECT_EQ(parse_unit_interval("1"), 1.0f);
  // Tests only that a value came back, not what it is.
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
  // A refusal would fail here, since an empty optional is not equal to false.
  EXPECT_EQ(parse_flag("0"), false);
  EXPECT_EQ(parse_flag("01"), std::nullopt);
}

}  // namespace
}  // namespace florn::protocol
