#include "base/svg/internal/cursor.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace florn::base::svg::internal {

void Cursor::skip_spaces() {
  while (!done() && is_space(text[at])) ++at;
}

void Cursor::skip_comma_spaces() {
  skip_spaces();
  if (peek() == ',') {
    ++at;
    skip_spaces();
  }
}

bool Cursor::at_number_start() const {
  const char c = peek();
  return is_digit(c) || c == '-' || c == '+' || c == '.';
}

SvgSyntaxError Cursor::unexpected() const {
  if (done()) return SvgSyntaxError::UnexpectedEnd{};
  return SvgSyntaxError::UnexpectedData{position()};
}

Result<double, SvgSyntaxError> Cursor::number() {
  skip_spaces();
  if (done()) return std::unexpected(SvgSyntaxError::UnexpectedEnd{});
  const std::size_t error_at = at;
  std::size_t i = at;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissa_start = i;
  bool digits = false;
  while (i < text.size() && is_digit(text[i])) {
    ++i;
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return std::unexpected(SvgSyntaxError::InvalidNumber{char_position(text, error_at)});
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  // from_chars reads the digits without their sign; "+" and "-" are
  // applied here.
  double value = 0.0;
  const char* first = text.data() + mantissa_start;
  const char* last = text.data() + i;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // Too large to hold: infinity, which the callers' limits refuse; too
    // small: zero.
    const std::string_view written(first, static_cast<std::size_t>(last - first));
    const std::size_t exponent = written.find_first_of("eE");
    value = exponent != std::string_view::npos && written[exponent + 1] == '-' ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc() || end != last) {
    return std::unexpected(SvgSyntaxError::InvalidNumber{char_position(text, error_at)});
  }
  at = i;
  return negative ? -value : value;
}

Result<double, SvgSyntaxError> Cursor::list_number() {
  FLORN_TRY(const double value, number());
  skip_comma_spaces();
  return value;
}

}  // namespace florn::base::svg::internal
