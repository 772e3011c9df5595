#include "base/text/float_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace florn::base {

namespace {

// Reads std::to_chars' shortest scientific text ("-1.5e-05", "1e+16",
// "0e+00") into its parts.
ShortestDecimal parse_scientific(std::string_view text) {
  ShortestDecimal decimal;
  if (!text.empty() && text.front() == '-') {
    decimal.negative = true;
    text.remove_prefix(1);
  }
  const std::size_t e_at = text.find('e');
  for (const char c : text.substr(0, e_at)) {
    if (c != '.') decimal.digits.push_back(c);
  }
  std::string_view exponent = text.substr(e_at + 1);
  if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), decimal.exponent);
  return decimal;
}

template <typename F>
ShortestDecimal shortest_decimal(F value) {
  std::array<char, 64> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  if (error != std::errc{}) return ShortestDecimal{.negative = false, .digits = "0", .exponent = 0};
  return parse_scientific(std::string_view(buffer.data(), end));
}

// NaN and the infinities, or nothing for a finite value.
template <typename F>
std::optional<std::string> non_finite_text(F value) {
  if (std::isnan(value)) return std::string("NaN");
  if (std::isinf(value)) return std::string(value < 0 ? "-inf" : "inf");
  return std::nullopt;
}

template <typename F>
std::string display(F value) {
  if (auto text = non_finite_text(value)) return *std::move(text);
  return positional_text(shortest_decimal(value), WholeValue::Bare);
}

template <typename F>
std::string debug(F value) {
  if (auto text = non_finite_text(value)) return *std::move(text);
  const F magnitude = std::fabs(value);
  const bool tiny = magnitude != F(0) && magnitude < F(1e-4);
  if (tiny || magnitude >= F(1e16)) return exponent_text(shortest_decimal(value));
  return positional_text(shortest_decimal(value), WholeValue::PointZero);
}

}  // namespace

std::string display_f32(float value) { return display(value); }
std::string display_f64(double value) { return display(value); }
std::string debug_f32(float value) { return debug(value); }
std::string debug_f64(double value) { return debug(value); }

ShortestDecimal shortest_decimal_f32(float value) { return shortest_decimal(value); }
ShortestDecimal shortest_decimal_f64(double value) { return shortest_decimal(value); }

std::string positional_text(const ShortestDecimal& decimal, WholeValue whole) {
  const std::string& digits = decimal.digits;
  const int count = static_cast<int>(digits.size());
  const int exponent = decimal.exponent;
  std::string text;
  if (decimal.negative) text.push_back('-');
  if (exponent < 0) {
    text.append("0.");
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text.append(digits);
    return text;
  }
  if (exponent >= count - 1) {
    text.append(digits);
    text.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
    if (whole == WholeValue::PointZero) text.append(".0");
    return text;
  }
  const auto integer_digits = static_cast<std::size_t>(exponent + 1);
  text.append(digits, 0, integer_digits);
  text.push_back('.');
  text.append(digits, integer_digits);
  return text;
}

std::string exponent_text(const ShortestDecimal& decimal) {
  std::string text;
  if (decimal.negative) text.push_back('-');
  text.push_back(decimal.digits.empty() ? '0' : decimal.digits.front());
  if (decimal.digits.size() > 1) {
    text.push_back('.');
    text.append(decimal.digits, 1);
  }
  text.push_back('e');
  text.append(std::to_string(decimal.exponent));
  return text;
}

}  // namespace florn::base
