#include "base/text/utf8.hpp"

#include "base/json/internal/utf8.hpp"

namespace florn::base {

// The JSON reader's own check, so a text this accepts is one the reader of a
// saved file accepts too.
bool is_valid_utf8(std::string_view text) { return json::internal::is_valid_utf8(text); }

bool holds_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace florn::base
