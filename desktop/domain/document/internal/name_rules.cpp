/*
 * Classifies text by testing its Unicode scalars one by one, with both text checks built on the
 * same walk over the UTF-8 bytes.
 */
#include "domain/document/internal/name_rules.hpp"

#include "domain/scene/internal/scalar_text.hpp"

namespace florn::domain::internal {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_blank(std::string_view text) {
  return for_each_scalar(text, [](char32_t c) { return is_white_space(c); });
}

bool has_control_character(std::string_view text) {
  // The walk reports whether every scalar passed, so the test is for harmless characters and the
  // result is negated.
  return !for_each_scalar(text,
                          [](char32_t c) { return !(c <= 0x1F || (c >= 0x7F && c <= 0x9F)); });
}

}  // namespace florn::domain::internal
