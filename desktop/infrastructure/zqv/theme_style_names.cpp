/*
 * Advances the caller's cursor through the sorted table and hands back the first name that passes
 * a per-character test, so repeated calls yield the qualifying names in order.
 */
#include "infrastructure/zqv/theme_style_names.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace florn::infrastructure::zqv {
namespace {

bool theme_style_name_qualifies(const std::string& name) {
  constexpr std::size_t kMaxCharacters = 256;
  std::size_t characters = 0;
  bool visible = false;
  const auto* text = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  for (std::int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(text, at, length, c);
    if (++characters > kMaxCharacters) return false;
    // U8_NEXT gives a negative c for ill-formed UTF-8, which counts as a visible character here.
    if (c < 0 || !u_isUWhiteSpace(c)) visible = true;
  }
  return visible;
}

}  // namespace

std::optional<std::string> next_theme_style_name(ColourStyleCursor& cursor) {
  while (cursor.remaining > 0 && cursor.next != cursor.end) {
    const std::string& name = cursor.next->first;
    ++cursor.next;
    // Moved on before the test, so a refused name is not met again.
    --cursor.remaining;
    if (theme_style_name_qualifies(name)) return name;
  }
  cursor.remaining = 0;
  return std::nullopt;
}

}  // namespace florn::infrastructure::zqv
