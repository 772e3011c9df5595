/*
 * Looks up two table digits for each byte, the high nibble before the low, so 0x2F appends "2" and
 * then "f".
 */
#include "base/text/hex.hpp"

namespace florn::base {

std::string lower_hex(std::span<const std::byte> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::byte b : bytes) {
    const auto value = static_cast<unsigned>(b);
    text += kDigits[value >> 4];
    text += kDigits[value & 15];
  }
  return text;
}

}  // namespace florn::base
