/*
 * Edits a text field by key and reads numbers typed into one. Caret and anchor are byte offsets
 * that stay on UTF-8 character starts, with the selection lying between them. `parse_percentage`
 * strips its text and leaves the number itself to `read_f32`.
 */
#include "renderer/canvas/widgets/input/text_field.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "base/text/unicode.hpp"

namespace florn::renderer::widgets::surface {

bool TextField::key(WidgetKey key, bool shift) {
  // Both offsets are pulled back into the text and onto a character start first, because the steps
  // below decode and erase from them.
  caret = base::floor_char_boundary(text, std::min(caret, text.size()));
  anchor = base::floor_char_boundary(text, std::min(anchor, text.size()));
  const std::size_t lo = std::min(caret, anchor);
  const std::size_t hi = std::max(caret, anchor);
  const auto next = [this](std::size_t at) {
    return at >= text.size() ? text.size() : at + base::decode_at(text, at).length;
  };
  const auto collapse_to = [this](std::size_t at) {
    caret = at;
    anchor = at;
  };
  switch (key) {
    case WidgetKey::Left:
      if (shift) {
        caret = base::previous_char_start(text, caret);
      } else if (lo != hi) {
        // Without shift an arrow only drops the selection: from 2 to 5, Left goes to 2 and Right
        // to 5.
        collapse_to(lo);
      } else {
        collapse_to(base::previous_char_start(text, caret));
      }
      return true;
    case WidgetKey::Right:
      if (shift) {
        caret = next(caret);
      } else if (lo != hi) {
        collapse_to(hi);
      } else {
        collapse_to(next(caret));
      }
      return true;
    case WidgetKey::Home:
      caret = 0;
      if (!shift) anchor = 0;
      return true;
    case WidgetKey::End:
      caret = text.size();
      if (!shift) anchor = text.size();
      return true;
    case WidgetKey::Backspace:
    case WidgetKey::Delete: {
      std::size_t from = lo;
      std::size_t to = hi;
      // With nothing selected, one whole character is taken. At either end of the text the range
      // is empty, yet the key still counts as handled.
      if (lo == hi) {
        if (key == WidgetKey::Backspace) {
          from = base::previous_char_start(text, caret);
        } else {
          to = next(caret);
        }
      }
      text.erase(from, to - from);
      collapse_to(from);
      return true;
    }
    case WidgetKey::SelectAll:
      anchor = 0;
      caret = text.size();
      return true;
    case WidgetKey::Tab:
    case WidgetKey::Escape:
      // False leaves these keys to the caller.
      return false;
  }
  std::unreachable();
}

}  // namespace florn::renderer::widgets::surface

namespace florn::renderer::widgets::input {

bool field_key(surface::Region& region, surface::WidgetKey key, bool shift) {
  auto* field = std::get_if<surface::TextField>(&region.kind);
  return field != nullptr && field->key(key, shift);
}

std::optional<float> read_f32(std::string_view text) {
  // `from_chars` takes a minus but no plus. The second check stops "+-5" from reading as −5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  const char* end = text.data() + text.size();
  float value = 0.0F;
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "1e39" becomes infinity and "1e-60" becomes 0, while "1e400" exceeds even a double and gives
  // nothing.
  if (error == std::errc::result_out_of_range && stop == end) {
    // Beyond the float range: read wide and round, giving ±0 or ±infinity.
    double wide = 0.0;
    if (std::from_chars(text.data(), end, wide).ec != std::errc{}) return std::nullopt;
    if (std::abs(wide) > static_cast<double>(std::numeric_limits<float>::max())) {
      return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(std::signbit(wide) ? -1 : 1));
    }
    return static_cast<float>(wide);
  }
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

std::optional<float> parse_percentage(std::string_view text) {
  std::string_view body = base::trim_white_space(text);
  while (!body.empty() && body.back() == '%') body.remove_suffix(1);
  // The second trim handles a space before the sign: "50 %" becomes "50" and gives 0.5.
  body = base::trim_white_space(body);
  const std::optional<float> read = read_f32(body);
  if (!read) return std::nullopt;
  const float value = *read;
  // `from_chars` also reads "nan", which would pass both range comparisons below.
  if (!std::isfinite(value) || !(std::abs(value) < 16777216.0F)) return std::nullopt;
  if (value < 0.0F || value > 100.0F) return std::nullopt;
  return value / 100.0F;
}

}  // namespace florn::renderer::widgets::input
