/*
 * Stateless helpers that scale pointer positions, screen typed text and parse thread ids.
 */
#include "editor/panels/input_rules.hpp"

#include <algorithm>
#include <charconv>

#include "base/text/unicode.hpp"

namespace florn::renderer::window {

ui::PointerEvent pointer_in_band(const ui::PointerEvent& event, const ui::Rect& on_screen, float layout_width,
                              float layout_height) {
  if (event.kind == ui::PointerEvent::Kind::Cancel) return event;
  const float width = on_screen.width > 1.0F ? on_screen.width : 1.0F;
  const float height = on_screen.height > 1.0F ? on_screen.height : 1.0F;
  ui::PointerEvent local = event;
  // A point 10 right of the corner of a 140 wide rectangle, with a 280 wide layout, becomes 10 * 2
  // = 20.
  local.x = (event.x - on_screen.x) * (layout_width / width);
  local.y = (event.y - on_screen.y) * (layout_height / height);
  return local;
}

bool typed_text_insertable(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedChar c = base::decode_at(text, at);
    // Checked on decoded characters: É is C3 89 in UTF-8, and a check of single bytes would refuse
    // it because of 89.
    if (c.value <= 0x1F || (c.value >= 0x7F && c.value <= 0x9F)) return false;
    at += c.length;
  }
  return true;
}

std::uint64_t native_thread_number(std::string_view id) {
  constexpr std::string_view kPrefix = "native-";
  if (!id.starts_with(kPrefix)) return 0;
  std::string_view rest = id.substr(kPrefix.size());
  if (rest.starts_with('+')) rest.remove_prefix(1);
  // Needed because from_chars stops at the first non-digit and would read "1a" as 1.
  if (rest.empty() || !std::ranges::all_of(rest, [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  // Catches numbers above 64 bits, which from_chars reports as out of range.
  if (error != std::errc() || end != rest.data() + rest.size()) return 0;
  return number;
}

}  // namespace florn::renderer::window
