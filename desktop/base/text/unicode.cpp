/*
 * Answers character property questions through ICU and steps through UTF-8 text by byte offset.
 * Forward steps rest on `decode_at`, which reports a length of at least one for any offset inside
 * the text, so loops that add it always advance. Backward steps find a candidate start and confirm
 * it with the same decoder. Case mapping goes through ICU's UTF-16 string and back.
 */
#include "base/text/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace florn::base {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0; }

bool is_alphanumeric(char32_t c) {
  const auto value = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(value, UCHAR_ALPHABETIC) != 0) return true;
  // Digits and other numbers are mostly not alphabetic, so the three number categories are tested
  // separately; U+0663, an Arabic digit, passes here.
  const auto type = static_cast<UCharCategory>(u_charType(value));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string to_lower(std::string_view text) {
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  wide.toLower(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

bool is_upper_case(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) != 0; }

std::string to_upper(std::string_view text) {
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  wide.toUpper(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

// The result is a view into the caller's storage and lives no longer than it. For a text of white
// space only, the first loop runs to the end, the second does not start, and the result is empty.
std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const DecodedChar c = decode_at(text, start);
    if (!is_white_space(c.value)) break;
    start += c.length;
  }
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t before = previous_char_start(text, end);
    if (!is_white_space(decode_at(text, before).value)) break;
    end = before;
  }
  return text.substr(start, end - start);
}

DecodedChar decode_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {0, 0};
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xF0U && lead < 0xF5U) {
    length = 4;
    value = lead & 0x07U;
  } else if (lead >= 0xE0U) {
    length = 3;
    value = lead & 0x0FU;
  } else if (lead >= 0xC2U) {
    length = 2;
    value = lead & 0x1FU;
  } else if (lead >= 0x80U) {
    return {0xFFFD, 1};
  }
  // F5 to FF miss the four-byte test and land in the three-byte branch above, so they have to be
  // turned away here.
  if (lead >= 0xF5U) return {0xFFFD, 1};
  if (at + length > text.size()) return {0xFFFD, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) return {0xFFFD, 1};
    value = (value << 6U) | (byte & 0x3FU);
  }
  return {value, length};
}

std::size_t previous_char_start(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  if (at > text.size()) at = text.size();
  // Looks back over at most four bytes, the longest UTF-8 sequence. The candidate counts only if
  // its decoded length ends exactly at `at`; otherwise the last byte stands as a character of its
  // own.
  std::size_t start = at - 1;
  while (start > 0 && at - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  if (decode_at(text, start).length == at - start) return start;
  return at - 1;
}

std::size_t floor_char_boundary(std::string_view text, std::size_t at) {
  // Returning early for offsets at or past the end also keeps `text[at]` below within bounds.
  if (at >= text.size()) return text.size();
  while (at > 0 && is_continuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += decode_at(text, at).length) ++count;
  return count;
}

}  // namespace florn::base
