/*
 * Decodes one UTF-8 sequence at a time, and counts scalars by repeating that over the text. A
 * malformed sequence uses up just its first byte, so the walk always advances and the next byte is
 * judged afresh.
 */
#include "domain/scene/internal/scalar_text.hpp"

#include <cstdint>

namespace florn::domain::internal {

namespace {

constexpr char32_t replacement = U'\uFFFD';

bool continuation(std::uint8_t byte) { return (byte & 0xC0U) == 0x80U; }

}  // namespace

// Needs `at` below the text's size, since the lead byte is read unchecked.
DecodedScalar decode_scalar(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80U) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    value = lead & 0x1FU;
    smallest = 0x80;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    value = lead & 0x0FU;
    smallest = 0x800;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    value = lead & 0x07U;
    smallest = 0x10000;
  } else {
    return {replacement, 1};
  }
  if (text.size() - at < length) return {replacement, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(byte(at + i))) return {replacement, 1};
    value = (value << 6U) | (byte(at + i) & 0x3FU);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // An overlong form fails the minimum for its length: C0 AF decodes to 0x2F, below the 0x80 that
  // two bytes must reach.
  if (value < smallest || value > 0x10FFFF || surrogate) return {replacement, 1};
  return {value, length};
}

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for_each_scalar(text, [&](char32_t) {
    ++count;
    return true;
  });
  return count;
}

}  // namespace florn::domain::internal
