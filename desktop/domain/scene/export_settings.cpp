/*
 * Decides whether a node's list of export settings can be accepted, by testing the list length
 * first and then each scale and suffix. Suffixes are judged by decoded character, not by byte.
 */
#include "domain/scene/export_settings.hpp"

#include <algorithm>
#include <cmath>

#include "domain/scene/internal/scalar_text.hpp"

namespace florn::domain::exports {

namespace {

bool character_is_portable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  constexpr std::u32string_view reserved = U"<>\"*/:?\\|";
  return reserved.find(c) == std::u32string_view::npos;
}

bool scale_ok(float scale) { return std::isfinite(scale) && scale > 0.0F && scale <= max_scale; }

}  // namespace

bool exports_are_valid(std::span<const ExportSetting> settings) {
  if (settings.size() > max_settings) return false;
  return std::ranges::all_of(settings, [](const ExportSetting& setting) {
    return scale_ok(setting.scale) && suffix_is_portable(setting.suffix);
  });
}

bool suffix_is_portable(std::string_view suffix) {
  std::size_t count = 0;
  char32_t last = 0;
  const bool characters_ok = internal::for_each_scalar(suffix, [&](char32_t c) {
    ++count;
    last = c;
    return count <= max_suffix_chars && character_is_portable(c);
  });
  // `last` keeps its starting 0 for an empty suffix, so neither end test hits and "" passes; "a."
  // ends with a full stop and fails.
  return characters_ok && last != U'.' && last != U' ';
}

}  // namespace florn::domain::exports
