#include "application/exports/internal/path_checks.hpp"

namespace florn::application::exports::internal {

bool holds_control_character(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080 to U+009F are two bytes in UTF-8: C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < path.size()) {
      const auto next = static_cast<unsigned char>(path[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

bool holds_non_portable_character(std::string_view text) {
  return text.find_first_of("<>:\"|?*") != std::string_view::npos;
}

}  // namespace florn::application::exports::internal
