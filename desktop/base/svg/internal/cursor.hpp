#pragma once
// `Cursor`: the position inside one attribute text that every SVG syntax
// reader advances — white space, comma separators and SVG numbers.

#include <cstddef>
#include <string_view>

#include "base/error/error.hpp"
#include "base/svg/svg_syntax_error.hpp"

namespace florn::base::svg::internal {

struct Cursor {
  std::string_view text;
  std::size_t at = 0;

  [[nodiscard]] bool done() const { return at >= text.size(); }
  [[nodiscard]] char peek() const { return done() ? '\0' : text[at]; }
  [[nodiscard]] std::size_t position() const { return char_position(text, at); }

  void skip_spaces();
  // White space, then at most one comma and the white space after it.
  void skip_comma_spaces();
  // True when a number could start here (a sign, a digit or a point).
  [[nodiscard]] bool at_number_start() const;

  // One SVG number: sign, digits with an optional fraction, an optional
  // exponent. An "e" not followed by a digit (as in "1em") is left unread.
  [[nodiscard]] Result<double, SvgSyntaxError> number();
  // A number followed by optional comma-white-space.
  [[nodiscard]] Result<double, SvgSyntaxError> list_number();

  [[nodiscard]] SvgSyntaxError unexpected() const;
};

[[nodiscard]] inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
[[nodiscard]] inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace florn::base::svg::internal
