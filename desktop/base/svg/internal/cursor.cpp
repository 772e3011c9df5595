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
  const std::size_t start = at;
  std::size_t i = at;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // from_chars reads the rest with SVG's grammar once a digit or a point
  // starts it (never "inf", "nan" or a second sign); an exponent is taken
  // only when digits follow its "e", so "1em" stops before the unit.
  if (i >= text.size() || !(is_digit(text[i]) || text[i] == '.')) {
    return std::unexpected(SvgSyntaxError::InvalidNumber{char_position(text, start)});
  }
  double value = 0.0;
  const char* first = text.data() + i;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec == std::errc::invalid_argument) {
    return std::unexpected(SvgSyntaxError::InvalidNumber{char_position(text, start)});
  }
  if (ec == std::errc::result_out_of_range) {
    // Too large to hold: infinity, which the callers' limits refuse; too
    // small: zero.
    const std::string_view written(first, static_cast<std::size_t>(end - first));
    const std::size_t exponent = written.find_first_of("eE");
    value = exponent != std::string_view::npos && written[exponent + 1] == '-' ? 0.0 : HUGE_VAL;
  }
  at = static_cast<std::size_t>(end - text.data());
  return negative ? -value : value;
}

Result<double, SvgSyntaxError> Cursor::list_number() {
  FLORN_TRY(const double value, number());
  skip_comma_spaces();
  return value;
}

}  // namespace florn::base::svg::internal
