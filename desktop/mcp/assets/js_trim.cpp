/*
 * Walks UTF-8 text one decoded character at a time, either to cut white space from both ends or to
 * count UTF-16 units. Positions are byte offsets, so each step follows the character's encoded
 * length.
 */
#include "mcp/assets/js_trim.hpp"

#include "base/text/unicode.hpp"

namespace florn::mcp::assets {

namespace {

bool is_trimmed_space(char32_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  switch (c) {
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string_view js_trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const base::DecodedChar c = base::decode_at(text, begin);
    if (!is_trimmed_space(c.value)) break;
    begin += c.length;
  }
  std::size_t end = text.size();
  // For U+3000, space, "a", space (6 bytes), begin stops at 4 and end moves from 6 to 5, leaving
  // "a". All-blank text has begin at the end already, so this loop does not run.
  while (end > begin) {
    const std::size_t start = base::previous_char_start(text, end);
    if (!is_trimmed_space(base::decode_at(text, start).value)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedChar c = base::decode_at(text, at);
    // "a" followed by U+1F600 is 5 bytes but 1 + 2 = 3 units.
    units += c.value > 0xFFFF ? 2 : 1;
    at += c.length;
  }
  return units;
}

}  // namespace florn::mcp::assets
