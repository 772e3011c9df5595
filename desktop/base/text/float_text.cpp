/*
 * Turns floats and doubles into text in two stages: finding the shortest decimal digits, then
 * laying them out. `shortest_decimal` yields sign, digits and exponent, by integer arithmetic
 * where `exact_decimal` accepts the value and by fmt's search otherwise. `write_positional` and
 * `write_exponent` lay the result out in a raw buffer, and the append functions wrap them for
 * strings. NaN and the infinities have to be handled before the search, as the display and debug
 * forms do, because a `ShortestDecimal` cannot express them. `rounded_f32` formats finite values
 * separately, with std::to_chars at a fixed number of places.
 */
#include "base/text/float_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/text/format.hpp"

namespace florn::base {

namespace {

// Whole values and eighths, the commonest numbers in documents, are
// written from their integer: quicker than the general search, with the same
// digits. Writes `decimal`'s digits and exponent; false for any other value.
template <typename F>
bool exact_decimal(F value, ShortestDecimal& decimal) {
  constexpr int kDigits = std::numeric_limits<F>::digits;
  const F magnitude = std::fabs(value);
  // The negated test also turns away NaN, for which `<` is false, and the infinities. Below 2^24
  // for a float or 2^53 for a double, neighbouring values are at most 1 apart, so a whole value's
  // digits cannot be shortened beyond its trailing zeros.
  if (!(magnitude < std::ldexp(F(1), kDigits))) return false;
  std::uint64_t units = 0;
  int fraction_digits = 0;
  if (magnitude == std::trunc(magnitude)) {
    units = static_cast<std::uint64_t>(magnitude);
  } else {
    const F eighths = magnitude * F(8);
    // Below 2^15 for a float, neighbours are at most 2^-9 apart, while cutting a decimal from an
    // eighth such as 0.125 moves it by at least 0.005. The exact decimals are therefore also the
    // shortest. For a double the bound is 2^44, which keeps the thousandths within 17 digits.
    if (magnitude >= std::ldexp(F(1), kDigits - 9) || eighths != std::trunc(eighths)) return false;
    // One eighth is 125 thousandths. 2.5 is 20 eighths, so 2500 units: the digits become "25" and
    // the exponent 4 - 1 - 3 = 0.
    units = static_cast<std::uint64_t>(eighths) * 125;
    fraction_digits = 3;
  }
  // Zero must leave here: the loop that drops trailing zeros relies on meeting a nonzero digit.
  if (units == 0) {
    decimal.digit_chars[0] = '0';
    decimal.digit_count = 1;
    return true;
  }
  std::array<char, 20> buffer;
  const char* const end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), units).ptr;
  const auto length = static_cast<int>(end - buffer.data());
  int count = length;
  while (buffer[static_cast<std::size_t>(count - 1)] == '0') --count;
  std::copy(buffer.data(), buffer.data() + count, decimal.digit_chars.data());
  decimal.digit_count = static_cast<std::uint8_t>(count);
  decimal.exponent = length - 1 - fraction_digits;
  return true;
}

// The decimal digits of `value` (at most seventeen) at `out`; returns the
// end. The last eight are found beside the others, not after them: the two
// chains of divisions overlap.
char* write_digits(char* out, std::uint64_t value) {
  // Two characters for each number from 0 to 99, leading zero included: 7 is stored as "07" at
  // offsets 14 and 15.
  static constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
      pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
      pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  if (value < 100000000) return std::to_chars(out, out + 8, static_cast<std::uint32_t>(value)).ptr;
  const auto low = static_cast<std::uint32_t>(value % 100000000);
  // At most seventeen digits less the low eight leaves nine, which is the room given here.
  out = std::to_chars(out, out + 9, static_cast<std::uint32_t>(value / 100000000)).ptr;
  const std::uint32_t upper = low / 10000;
  const std::uint32_t lower = low % 10000;
  // Fixed pairs keep the zeros inside the number: 300000007 gives "3", then "00", "00", "00",
  // "07".
  for (const std::uint32_t pair : {upper / 100, upper % 100, lower / 100, lower % 100}) {
    std::memcpy(out, kPairs.data() + 2 * pair, 2);
    out += 2;
  }
  return out;
}

template <typename F>
ShortestDecimal shortest_decimal(F value) {
  ShortestDecimal decimal;
  // The sign bit is read rather than compared with zero, so that -0 keeps its sign; the digit
  // searches then work on the magnitude.
  decimal.negative = std::signbit(value);
  if (exact_decimal(value, decimal)) return decimal;
  if (!std::isfinite(value)) {
    decimal.digit_chars[0] = '0';
    decimal.digit_count = 1;
    return decimal;
  }
  // fmt's shared library exports its shortest round-trip digit search
  // (Dragonbox): the same digits std::to_chars gives, in half its time, and
  // as a number rather than a text to take apart again. Zero is exact, so
  // the significand is never 0 here.
  const auto found = fmt::detail::dragonbox::to_decimal(std::fabs(value));
  auto significand = found.significand;
  int exponent = found.exponent;
  // `digits` promises no trailing zeros, and the layouts compare the digit count with the
  // exponent. Each zero dropped raises the exponent by one, so the value stays the same.
  while (significand % 10 == 0) {
    significand /= 10;
    ++exponent;
  }
  const auto count = static_cast<int>(write_digits(decimal.digit_chars.data(), significand) - decimal.digit_chars.data());
  decimal.digit_count = static_cast<std::uint8_t>(count);
  // The search gives the power of ten of the last digit, while `exponent` is that of the first.
  // For 1.5e-5 it finds 15 and -6, and -6 + 2 - 1 = -5.
  decimal.exponent = exponent + count - 1;
  return decimal;
}

// NaN and the infinities, or nothing for a finite value.
template <typename F>
std::optional<std::string> non_finite_text(F value) {
  if (std::isnan(value)) return std::string("NaN");
  if (std::isinf(value)) return std::string(value < 0 ? "-inf" : "inf");
  return std::nullopt;
}

template <typename F>
void append_display(std::string& out, F value) {
  // NaN is tested first and written without a sign, whatever its sign bit.
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value < 0 ? "-inf" : "inf");
  } else {
    append_positional(out, shortest_decimal(value), WholeValue::Bare);
  }
}

template <typename F>
std::string display(F value) {
  std::string text;
  append_display(text, value);
  return text;
}

template <typename F>
std::string debug(F value) {
  if (auto text = non_finite_text(value)) return *std::move(text);
  const F magnitude = std::fabs(value);
  // Zero is below the bound too, but it has to read "0.0", not "0e0".
  const bool tiny = magnitude != F(0) && magnitude < F(1e-4);
  if (tiny || magnitude >= F(1e16)) return exponent_text(shortest_decimal(value));
  return positional_text(shortest_decimal(value), WholeValue::PointZero);
}

}  // namespace

std::string display_f32(float value) { return display(value); }
void append_display_f32(std::string& out, float value) { append_display(out, value); }
std::array<std::string, 4> float4_texts(float a, float b, float c, float d) {
  return {display(a), display(b), display(c), display(d)};
}
std::string rounded_f32(float value, int decimals) {
  if (!std::isfinite(value)) return display(value);
  // A float's magnitude is below 2^128 (39 digits before the point).
  std::array<char, 64> buffer{};
  // The limit of nine places bounds the text at 50 characters: a sign, 39 digits, the point and
  // nine decimals.
  const int places = std::clamp(decimals, 0, 9);
  // Widening a float to double is exact, so the rounding sees the stored value and not its
  // shortest digits.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(value),
                                          std::chars_format::fixed, places);
  if (error != std::errc{}) return display(value);
  std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  // Zeros are dropped only after a point; otherwise "100" written with no places would shrink to
  // "1".
  if (text.find('.') != std::string_view::npos) {
    while (text.ends_with('0')) text.remove_suffix(1);
    if (text.ends_with('.')) text.remove_suffix(1);
  }
  // Small negatives round to zero with a sign: -0.004 gives "-0.00", which is trimmed to "-0".
  if (text == "-0") return "0";
  return std::string(text);
}
std::string display_f64(double value) { return display(value); }
std::string debug_f32(float value) { return debug(value); }
std::string debug_f64(double value) { return debug(value); }

ShortestDecimal shortest_decimal_f32(float value) { return shortest_decimal(value); }
ShortestDecimal shortest_decimal_f64(double value) { return shortest_decimal(value); }

// The writers do not check the end of the buffer, so this bound has to cover either layout. It
// grows with the exponent: the largest double, at 308, gets 341 bytes.
std::size_t decimal_text_room(const ShortestDecimal& decimal) {
  // Sign, "0." or ".0", the digits and the zeros the exponent puts beside
  // them; the exponent form is never longer.
  return 4 + ShortestDecimal::kMaxDigits + static_cast<std::size_t>(std::abs(decimal.exponent)) + 12;
}

char* write_positional(char* out, const ShortestDecimal& decimal, WholeValue whole) {
  const std::string_view digits = decimal.digits();
  const int count = static_cast<int>(digits.size());
  const int exponent = decimal.exponent;
  auto put = [&](std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  if (decimal.negative) *out++ = '-';
  if (exponent < 0) {
    put("0.");
    // {"15", -5} needs four zeros after "0." to give 0.000015.
    const auto zeros = static_cast<std::size_t>(-exponent - 1);
    std::memset(out, '0', zeros);
    out += zeros;
    put(digits);
    return out;
  }
  // The point falls after the last digit or further right, so the number is whole. {"1", 2} gets 2
  // - (1 - 1) = 2 zeros.
  if (exponent >= count - 1) {
    put(digits);
    const auto zeros = static_cast<std::size_t>(exponent - (count - 1));
    std::memset(out, '0', zeros);
    out += zeros;
    if (whole == WholeValue::PointZero) put(".0");
    return out;
  }
  // Here the point falls between digits: {"123456", 2} splits after three and gives 123.456.
  const auto integer_digits = static_cast<std::size_t>(exponent + 1);
  put(digits.substr(0, integer_digits));
  *out++ = '.';
  put(digits.substr(integer_digits));
  return out;
}

char* write_exponent(char* out, const ShortestDecimal& decimal) {
  const std::string_view digits = decimal.digits();
  if (decimal.negative) *out++ = '-';
  *out++ = digits.empty() ? '0' : digits.front();
  if (digits.size() > 1) {
    *out++ = '.';
    std::memcpy(out, digits.data() + 1, digits.size() - 1);
    out += digits.size() - 1;
  }
  *out++ = 'e';
  // Twelve characters hold any 32-bit exponent, whose longest form is eleven. std::to_chars writes
  // neither "+" nor leading zeros.
  return std::to_chars(out, out + 12, decimal.exponent).ptr;
}

void append_positional(std::string& out, const ShortestDecimal& decimal, WholeValue whole) {
  const std::size_t size = out.size();
  // Growing may move the string, so writing starts from the pointer handed in, past the `size`
  // characters it already holds. The returned length cuts off the unused room.
  out.resize_and_overwrite(size + decimal_text_room(decimal), [&](char* text, std::size_t) {
    return static_cast<std::size_t>(write_positional(text + size, decimal, whole) - text);
  });
}

void append_exponent(std::string& out, const ShortestDecimal& decimal) {
  const std::size_t size = out.size();
  out.resize_and_overwrite(size + decimal_text_room(decimal), [&](char* text, std::size_t) {
    return static_cast<std::size_t>(write_exponent(text + size, decimal) - text);
  });
}

std::string positional_text(const ShortestDecimal& decimal, WholeValue whole) {
  std::string text;
  append_positional(text, decimal, whole);
  return text;
}

std::string exponent_text(const ShortestDecimal& decimal) {
  std::string text;
  append_exponent(text, decimal);
  return text;
}

}  // namespace florn::base
