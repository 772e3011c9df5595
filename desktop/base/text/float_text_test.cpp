/*
 * Checks the number texts from several sides: tables of expected strings, reading the text back,
 * and comparison with std::to_chars. The tables pin the layouts and their bounds, while the sweeps
 * step through bit patterns to cover the whole range of both widths. `decimal_parts` and
 * `to_chars_parts` bring the two digit searches to one notation so that they compare as strings.
 * The last tests take the digits apart and build another writer's policy on them.
 */
#include "base/text/float_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace florn::base {
namespace FLORN_UNIT {

constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One value with both of its expected texts, so each row shows where the two forms part.
struct F32Case {
  float value;
  const char* display;
  const char* debug;
};

TEST(FloatText, F32DisplayAndDebugForms) {
  // 123456789 is not a float; the nearest is 123456792, and the shortest digits that read back to
  // it are 12345679, hence "123456790". The neighbour just below 1e16 shows that the exponent form
  // begins exactly at the bound.
  const F32Case cases[] = {
      {16.0f, "16", "16.0"},
      {0.0f, "0", "0.0"},
      {-0.0f, "-0", "-0.0"},
      {1.5f, "1.5", "1.5"},
      {-2.25f, "-2.25", "-2.25"},
      {0.1f, "0.1", "0.1"},
      {0.3f, "0.3", "0.3"},
      {100.0f, "100", "100.0"},
      {123456789.0f, "123456790", "123456790.0"},
      {16777216.0f, "16777216", "16777216.0"},
      {1e30f, "1000000000000000000000000000000", "1e30"},
      {1e16f, "10000000000000000", "1e16"},
      {1e15f, "1000000000000000", "1000000000000000.0"},
      {std::nextafter(1e16f, 0.0f), "9999999000000000", "9999999000000000.0"},
      {1e-4f, "0.0001", "0.0001"},
      {9.9e-5f, "0.000099", "9.9e-5"},
      {1.5e-5f, "0.000015", "1.5e-5"},
      {1e-7f, "0.0000001", "1e-7"},
      {-1e-7f, "-0.0000001", "-1e-7"},
      {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000", "3.4028235e38"},
      {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001", "1e-45"},
      {kNanF, "NaN", "NaN"},
      {-kNanF, "NaN", "NaN"},
      {kInfF, "inf", "inf"},
      {-kInfF, "-inf", "-inf"},
  };
  for (const F32Case& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(display_f32(c.value), c.display);
    EXPECT_EQ(debug_f32(c.value), c.debug);
  }
}

struct F64Case {
  double value;
  std::string display;
  std::string debug;
};

TEST(FloatText, RoundedFormShowsAtMostTwoDecimals) {
  struct Case {
    float value;
    const char* text;
  };
  // The stored value decides the rounding, not the literal, so rows that look like ties go the way
  // of the nearest float. The largest float prints its full integer value here, where the display
  // form fills up with zeros after the shortest digits.
  const std::vector<Case> cases = {
      {-376.92758F, "-376.93"},
      {341.39603F, "341.4"},
      {1.3333334F, "1.33"},
      {15.114837F, "15.11"},
      {99.30556F, "99.31"},
      {12.5F, "12.5"},
      {100.0F, "100"},
      {0.1F, "0.1"},
      {0.0F, "0"},
      {-0.0F, "0"},
      {1e-7F, "0"},
      {-1e-7F, "0"},
      {-0.004F, "0"},
      {-0.005F, "0"},  // held as -0.0049999999
      {-0.006F, "-0.01"},
      {0.995F, "1"},  // held as 0.99500000477
      {2.675F, "2.67"},  // held as 2.6749999
      {16777215.0F, "16777215"},
      {-16777216.0F, "-16777216"},
      {3.4028235e38F, "340282346638528859811704183484516925440"},
      {kNanF, "NaN"},
      {kInfF, "inf"},
      {-kInfF, "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(rounded_f32(c.value), c.text) << c.value;
  // 2.5 and 3.5 are held exactly, so they are true ties and go to the even neighbour. 0.12345F is
  // held slightly above the tie and rounds up.
  EXPECT_EQ(rounded_f32(2.5F, 0), "2");
  EXPECT_EQ(rounded_f32(3.5F, 0), "4");
  EXPECT_EQ(rounded_f32(0.12345F, 4), "0.1235");
}

TEST(FloatText, F64DisplayAndDebugForms) {
  // The widened floats show that the bounds are compared as doubles. 1e-4f becomes 0.0000999...,
  // just under the double 1e-4, and takes the exponent form, though as a float it is equal to the
  // bound and stays positional.
  const F64Case cases[] = {
      {16.0, "16", "16.0"},
      {-0.0, "-0", "-0.0"},
      {0.1, "0.1", "0.1"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {static_cast<double>(0.1f), "0.10000000149011612", "0.10000000149011612"},
      {1e21, "1000000000000000000000", "1e21"},
      {1e16, "10000000000000000", "1e16"},
      {static_cast<double>(1e16f), "10000000272564224", "1.0000000272564224e16"},
      {1e15, "1000000000000000", "1000000000000000.0"},
      {1e-4, "0.0001", "0.0001"},
      {1e-5, "0.00001", "1e-5"},
      {static_cast<double>(1e-4f), "0.00009999999747378752", "9.999999747378752e-5"},
      {-1234.5678, "-1234.5678", "-1234.5678"},
      {std::numeric_limits<double>::max(), "17976931348623157" + std::string(292, '0'),
       "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "5", "5e-324"},
      {kNan, "NaN", "NaN"},
      {kInf, "inf", "inf"},
      {-kInf, "-inf", "-inf"},
  };
  for (const F64Case& c : cases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(display_f64(c.value), c.display);
    EXPECT_EQ(debug_f64(c.value), c.debug);
  }
}

// std::from_chars accepts both positional and exponent text by default. On a failed parse `value`
// stays 0, which cannot equal the nonzero values the callers test.
template <typename F>
F read_back(const std::string& text) {
  F value{};
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Both forms of values spread over the whole f32 range read back exactly.
TEST(FloatText, F32FormsReadBackExactly) {
  // Patterns from 1 up to, but not including, that of infinity are the positive finite floats,
  // subnormals first. The step of 102947 visits about 20,800 of them, and the sign is flipped
  // separately.
  for (std::uint64_t bits = 1; bits < 0x7f800000u; bits += 7919 * 13) {
    for (const float value : {std::bit_cast<float>(static_cast<std::uint32_t>(bits)),
                              -std::bit_cast<float>(static_cast<std::uint32_t>(bits))}) {
      const std::string display = display_f32(value);
      const std::string debug = debug_f32(value);
      ASSERT_EQ(read_back<float>(display), value) << display;
      ASSERT_EQ(read_back<float>(debug), value) << debug;
      // The display form never uses an exponent, not even for the smallest subnormals.
      ASSERT_EQ(display.find('e'), std::string::npos) << display;
    }
  }
}

TEST(FloatText, F64FormsReadBackExactly) {
  // The same sweep for doubles stops before the pattern of infinity and visits about 74,000
  // values.
  for (std::uint64_t bits = 1; bits < 0x7ff0000000000000u; bits += 0x0000713a5b1c3d5fu) {
    const double value = std::bit_cast<double>(bits);
    const std::string display = display_f64(value);
    const std::string debug = debug_f64(value);
    ASSERT_EQ(read_back<double>(display), value) << display;
    ASSERT_EQ(read_back<double>(debug), value) << debug;
  }
}

// The digits std::to_chars finds for `value`, laid out as ShortestDecimal
// holds them.
template <typename F>
std::string to_chars_parts(F value) {
  // Scientific format without a precision gives the shortest digits that read back, with a signed
  // exponent of at least two digits. `decimal_parts` has to match that spelling exactly.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return std::string(buffer, written.ptr);
}

// Spells the parts as std::to_chars does in scientific format: {"15", -5} becomes "1.5e-05" and
// {"1", 2} becomes "1e+02". It reads the first digit unconditionally, so the decimal must hold at
// least one.
std::string decimal_parts(const ShortestDecimal& decimal) {
  std::string text = decimal.negative ? "-" : "";
  const std::string_view digits = decimal.digits();
  text += digits.front();
  if (digits.size() > 1) {
    text += '.';
    text.append(digits.substr(1));
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", decimal.exponent < 0 ? '-' : '+', std::abs(decimal.exponent));
  return text + exponent;
}

// The general search gives std::to_chars' digits over the whole range of
// both widths: a stride over the bit patterns (subnormals included), and the
// powers of two, whose interval below is half the one above, with their
// neighbours.
TEST(FloatText, ShortestDigitsAreThoseOfToChars) {
  for (std::uint64_t bits = 1; bits < 0x7ff0000000000000u; bits += 0x00003a5b1c3d5f71u) {
    const double value = std::bit_cast<double>(bits);
    ASSERT_EQ(decimal_parts(shortest_decimal_f64(value)), to_chars_parts(value)) << bits;
  }
  // The float step is small enough to visit about 560,000 patterns; the message prints the
  // pattern, so a failing value can be rebuilt.
  for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 0x00000ee7u) {
    const float value = std::bit_cast<float>(bits);
    ASSERT_EQ(decimal_parts(shortest_decimal_f32(value)), to_chars_parts(value)) << bits;
  }
  // 2^-1074 is the smallest subnormal double and 2^1023 the largest power of two a double holds.
  for (int power = -1074; power <= 1023; ++power) {
    const double two = std::ldexp(1.0, power);
    // `2 * two` only gives the direction of the step, so it does no harm that it overflows to
    // infinity at the largest power.
    for (const double value : {two, std::nextafter(two, 0.0), std::nextafter(two, 2 * two), -two}) {
      // Stepping down from the smallest subnormal reaches zero, which is left out here.
      if (value == 0.0 || !std::isfinite(value)) continue;
      ASSERT_EQ(decimal_parts(shortest_decimal_f64(value)), to_chars_parts(value)) << value;
    }
  }
  // The same range for floats, from the smallest subnormal, 2^-149, to 2^127.
  for (int power = -149; power <= 127; ++power) {
    const float two = std::ldexp(1.0f, power);
    for (const float value : {two, std::nextafter(two, 0.0f), std::nextafter(two, 2 * two), -two}) {
      if (value == 0.0f || !std::isfinite(value)) continue;
      ASSERT_EQ(decimal_parts(shortest_decimal_f32(value)), to_chars_parts(value)) << value;
    }
  }
  // The strides need not land on the last finite value, so it is checked by itself.
  const double largest = std::numeric_limits<double>::max();
  ASSERT_EQ(decimal_parts(shortest_decimal_f64(largest)), to_chars_parts(largest));
  const float largest_f32 = std::numeric_limits<float>::max();
  ASSERT_EQ(decimal_parts(shortest_decimal_f32(largest_f32)), to_chars_parts(largest_f32));
}

// Whole values and eighths are written from their integer; the digits are
// those of the general search, up to and across the bounds of that way.
TEST(FloatText, WholeValuesAndEighthsKeepTheShortestDigits) {
  std::vector<float> narrow;
  // Whole floats below 2^24 are written from their integer. The first 70000 are all checked, then
  // one in 997.
  for (std::uint32_t i = 0; i < (1u << 24); i += (i < 70000 ? 1 : 997)) narrow.push_back(static_cast<float>(i));
  // 2^18 eighths are 32768, the bound below which a float's eighths are written from their
  // integer.
  for (std::uint32_t i = 0; i < (1u << 18); i += (i < 20000 ? 1 : 31)) narrow.push_back(static_cast<float>(i) / 8.0f);
  // 32768 and 16777216 are the two bounds themselves, and each edge comes with the float on either
  // side of it. 2097152.5 is a multiple of an eighth but beyond the first bound, so it goes to the
  // general search.
  for (const float edge : {32768.0f, 16777216.0f, 2097152.5f, 1048576.5f, 1e7f, 9999999.0f, 1.2e6f}) {
    narrow.insert(narrow.end(), {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 1e30f)});
  }
  for (const float value : narrow) {
    // The negated zero is included, so the sign of -0 is compared too.
    for (const float signed_value : {value, -value}) {
      ASSERT_EQ(decimal_parts(shortest_decimal_f32(signed_value)), to_chars_parts(signed_value))
          << signed_value;
    }
  }
  // For doubles the bounds are 2^53 for whole values and 2^44 for eighths. 17592186044415.875 lies
  // just below the second and fills all seventeen digits; 17592186044416.125 lies just above it
  // and takes the general search.
  for (const double value : {0.0, 1.0, 120.0, 4503599627370495.0, 9007199254740991.0, 9007199254740992.0,
                             9007199254740993.0, 17592186044415.875, 17592186044416.125, 0.375, 1e15, 123456789012.5}) {
    for (const double signed_value : {value, -value}) {
      ASSERT_EQ(decimal_parts(shortest_decimal_f64(signed_value)), to_chars_parts(signed_value))
          << signed_value;
    }
  }
}

TEST(FloatText, AppendedDisplayFormExtendsTheText) {
  // The text starts out non-empty, so overwriting what was already there would show. NaN and the
  // infinity are appended without a digit search.
  std::string out = "x,";
  append_display_f32(out, 12.5f);
  out += ',';
  append_display_f32(out, -0.0f);
  out += ',';
  append_display_f32(out, kNanF);
  out += ',';
  append_display_f32(out, -kInfF);
  out += ',';
  append_display_f32(out, 0.1f);
  EXPECT_EQ(out, "x,12.5,-0,NaN,-inf,0.1");
}

TEST(FloatText, Float4TextsAreFourDisplayForms) {
  const std::array<std::string, 4> expected{"1", "0.5", "-2", "0.0000001"};
  // 1e-7f stays positional, as these are display forms.
  EXPECT_EQ(float4_texts(1.0f, 0.5f, -2.0f, 1e-7f), expected);
  const std::array<std::string, 4> special{"NaN", "inf", "-inf", "-0"};
  EXPECT_EQ(float4_texts(kNanF, kInfF, -kInfF, -0.0f), special);
}

struct DecimalCase {
  double value;
  bool negative;
  const char* digits;
  int exponent;
};

TEST(FloatText, ShortestDecimalParts) {
  // 100 keeps one digit, since its zeros live in the exponent, and -0 differs from 0 only in the
  // sign. The widened 0.1f needs seventeen digits, the most the array holds.
  const DecimalCase cases[] = {
      {1.5e-5, false, "15", -5},     {100.0, false, "1", 2},
      {-123.456, true, "123456", 2}, {0.0, false, "0", 0},
      {-0.0, true, "0", 0},          {static_cast<double>(0.1f), false, "10000000149011612", -1},
  };
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(c.digits);
    const ShortestDecimal decimal = shortest_decimal_f64(c.value);
    EXPECT_EQ(decimal.negative, c.negative);
    EXPECT_EQ(decimal.digits(), c.digits);
    EXPECT_EQ(decimal.exponent, c.exponent);
  }
  // At its own width the same 0.1f needs a single digit, because only other floats have to be told
  // apart from it.
  const ShortestDecimal narrow = shortest_decimal_f32(0.1f);
  EXPECT_EQ(narrow.digits(), "1");
  EXPECT_EQ(narrow.exponent, -1);
}

// A writer's own policy on the shared core: f32 widened to f64, whole values
// keep ".0", exponent form from 1e16 up or below the fifth decimal place.
std::string json_style(float value) {
  // Widening first means the digits must identify the double, so 0.1f is written with all
  // seventeen. `value` must be finite.
  const ShortestDecimal decimal = shortest_decimal_f64(static_cast<double>(value));
  // The choice rests on the exponent of the digits, not on comparing values. 1e-4f widens to
  // 9.99...e-5, whose exponent -5 stays positional, while 1e-5f widens to 9.99...e-6 and takes the
  // exponent form.
  if (decimal.exponent >= 16 || decimal.exponent < -5) return exponent_text(decimal);
  return positional_text(decimal, WholeValue::PointZero);
}

TEST(FloatText, LayoutsServeAnOtherPolicy) {
  // 1e-4f and 1e-5f stand on either side of the lower limit, and 1e16f is exactly at the upper
  // one.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.10000000149011612"},
      {1.0f, "1.0"},
      {100.0f, "100.0"},
      {-0.0f, "-0.0"},
      {1e16f, "1.0000000272564224e16"},
      {1e-6f, "9.999999974752427e-7"},
      {1e-4f, "0.00009999999747378752"},
      {1e-5f, "9.999999747378752e-6"},
      {-2.5f, "-2.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_style(c.value), c.text);
  }
}

}  // namespace
}  // namespace florn::base
