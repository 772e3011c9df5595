/*
 * Turns each kind of syntax error into its message text and converts byte offsets into the
 * character positions those messages show.
 */
#include "base/svg/svg_syntax_error.hpp"

#include "base/text/format.hpp"

namespace florn::base::svg {

std::string SvgSyntaxErrorCases::UnexpectedEnd::message() const { return "unexpected end of data"; }

std::string SvgSyntaxErrorCases::UnexpectedData::message() const {
  return fmt::format("unexpected data at position {}", position);
}

std::string SvgSyntaxErrorCases::InvalidNumber::message() const {
  return fmt::format("invalid number at position {}", position);
}

std::string SvgSyntaxErrorCases::InvalidValue::message() const {
  return fmt::format("invalid {} at position {}", what, position);
}

// For "é5" and offset 2 the lead byte counts and its continuation byte does not, giving 2. An
// offset past the end gives the position just after the last character.
std::size_t char_position(std::string_view text, std::size_t offset) {
  std::size_t position = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) ++position;
  }
  // Continuation bytes of the character at `offset` itself never count.
  return position;
}

}  // namespace florn::base::svg
