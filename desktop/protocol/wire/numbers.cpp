/*
 * Reads wire text as floats, integers and flags, and writes counts back; a reader takes the whole
 * text or refuses it. Float reading runs through parse_f32, which strips the sign, tries a quick
 * way for short decimals, then the special words, then checks the grammar before the library
 * reader runs. The finite, coordinate and unit readers call it and only narrow the range. The
 * integer readers share one unsigned template and add their own sign or canonical-form rules. No
 * state is kept between calls.
 */
#include "protocol/wire/numbers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace florn::protocol {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the decimal grammar's parts are: the whole text must be one number.
struct DecimalShape {
  // Stays false on the early returns, so a text that breaks off inside the grammar is refused.
  bool valid = false;
  bool has_point = false;
  std::string_view integer_digits;
  int exponent_sign = 0;  // 0 without exponent
};

// Expects the sign already removed. Digits may stand on either side of the point, so "1." and ".5"
// pass, while "." has no digit and returns invalid. The digits before the point and the exponent's
// sign are kept for parse_f32, which needs them when the value fits no type.
DecimalShape decimal_shape(std::string_view body) {
  DecimalShape shape;
  std::size_t i = 0;
  const std::size_t int_start = i;
  while (i < body.size() && is_digit(body[i])) ++i;
  shape.integer_digits = body.substr(int_start, i - int_start);
  std::size_t digits = i - int_start;
  if (i < body.size() && body[i] == '.') {
    shape.has_point = true;
    ++i;
    const std::size_t frac_start = i;
    while (i < body.size() && is_digit(body[i])) ++i;
    digits += i - frac_start;
  }
  if (digits == 0) return shape;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    shape.exponent_sign = 1;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
      if (body[i] == '-') shape.exponent_sign = -1;
      ++i;
    }
    const std::size_t exp_start = i;
    while (i < body.size() && is_digit(body[i])) ++i;
    // An exponent mark needs a digit after it: "1e" and "1e+" leave here still invalid.
    if (i == exp_start) return shape;
  }
  shape.valid = i == body.size();
  return shape;
}

// Digits with at most one point between them ("12.5", "0", "0.25"), seven
// digits at most: the digits as an integer and the power of ten are both
// exact in a float, so their one quotient rounds as reading the text does.
// Nothing for any other text, which takes the general reader.
std::optional<float> plain_decimal(std::string_view body) {
  constexpr std::array<float, 8> kPowers{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
  // Eight characters leave room for seven digits and a point. The bound also keeps the sum below
  // inside 32 bits, since it can reach 99999999 before the digits are counted.
  if (body.empty() || body.size() > 8 || !is_digit(body.front()) || !is_digit(body.back())) return std::nullopt;
  std::uint32_t digits = 0;
  std::size_t point = body.size();
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (is_digit(c)) {
      digits = digits * 10 + static_cast<std::uint32_t>(c - '0');
    } else if (c == '.' && point == body.size()) {
      point = i;
    } else {
      return std::nullopt;
    }
  }
  const std::size_t fraction_digits = point == body.size() ? 0 : body.size() - point - 1;
  if (body.size() - (point == body.size() ? 0 : 1) > 7) return std::nullopt;
  // "12.5" gives digits 125 and one fraction digit, so 125 / 10. Seven digits reach at most
  // 9999999, below 2^24, up to which a float holds every whole number exactly.
  return static_cast<float>(digits) / kPowers[fraction_digits];
}

template <typename T>
std::optional<T> parse_unsigned(std::string_view text) {
  // Only one "+" is dropped; the second one in "++1" fails the digit check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
  }
  T value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow of T arrives as an error code: "256" is all digits but refused for 8 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Only `text` is folded, so a capital letter in `lower` could never match. The sizes are compared
// first because one index walks both texts.
bool equals_folded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

void append_count(std::string& out, std::uint64_t value) {
  // digits10 is 19 here, and the largest value, 18446744073709551615, has 20 digits. to_chars
  // writes no terminator, so the text is appended by length.
  char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

std::optional<float> parse_f32(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  // from_chars accepts no leading "+", so the sign is taken off here and multiplied back in, which
  // also keeps the sign of "-0".
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const float sign = negative ? -1.0f : 1.0f;
  if (const auto plain = plain_decimal(body)) return sign * *plain;
  if (equals_folded(body, "inf") || equals_folded(body, "infinity")) {
    return sign * std::numeric_limits<float>::infinity();
  }
  if (equals_folded(body, "nan")) return std::numeric_limits<float>::quiet_NaN();
  const DecimalShape shape = decimal_shape(body);
  if (!shape.valid) return std::nullopt;

  float value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc() && end == body.data() + body.size()) return sign * value;
  if (ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of the float's range: decide between infinity and zero from the
  // value's magnitude in a wider type, else from the text's shape.
  double wide = 0;
  const auto [wend, wec] = std::from_chars(body.data(), body.data() + body.size(), wide);
  // "1e39" ends here: too large for a float, it fits a double and narrows to infinity.
  if (wec == std::errc() && wend == body.data() + body.size()) return sign * static_cast<float>(wide);
  // Beyond a double as well, the exponent's sign decides: "1e400" is huge, "1e-400" is zero.
  // Without an exponent, a nonzero digit before the point means huge.
  bool huge = shape.exponent_sign > 0;
  if (shape.exponent_sign == 0) {
    huge = shape.integer_digits.find_first_not_of('0') != std::string_view::npos;
  }
  return huge ? sign * std::numeric_limits<float>::infinity() : sign * 0.0f;
}

std::optional<float> parse_finite_f32(std::string_view text) {
  const auto value = parse_f32(text);
  // Text past the float's range, such as "1e39", was read as infinity and is refused here too.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<float> parse_coordinate(std::string_view text) {
  const auto value = parse_f32(text);
  // The limit is tested after rounding: "16777215.9" rounds to 16777216 and is refused.
  if (!value || !std::isfinite(*value) || std::fabs(*value) >= 16777216.0f) return std::nullopt;
  return value;
}

std::optional<float> parse_unit_interval(std::string_view text) {
  const auto value = parse_f32(text);
  // NaN compares false with both bounds, so isfinite is what keeps it out.
  if (!value || !std::isfinite(*value) || *value < 0.0f || *value > 1.0f) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_u64(std::string_view text) { return parse_unsigned<std::uint64_t>(text); }
std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_unsigned<std::uint32_t>(text); }
std::optional<std::uint16_t> parse_u16(std::string_view text) { return parse_unsigned<std::uint16_t>(text); }
std::optional<std::uint8_t> parse_u8(std::string_view text) { return parse_unsigned<std::uint8_t>(text); }

std::optional<std::int32_t> parse_i32(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = parse_unsigned<std::uint32_t>(text);
  // parse_unsigned takes a "+" of its own, so "-+5" gets this far and is refused here. The
  // magnitude is tested first because it rules out an empty text, on which front() is undefined.
  if (!magnitude || text.front() == '+') return std::nullopt;
  if (negative) {
    if (*magnitude > 2147483648U) return std::nullopt;
    // 2147483648 is one more than the largest positive 32-bit value, so it is negated in 64 bits
    // to reach the lowest one.
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(*magnitude));
  }
  if (*magnitude > 2147483647U) return std::nullopt;
  return static_cast<std::int32_t>(*magnitude);
}

std::optional<std::uint64_t> parse_canonical_u64(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  return parse_u64(text);
}

std::optional<bool> parse_flag(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

}  // namespace florn::protocol
