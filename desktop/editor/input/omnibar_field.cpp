/*
 * Works out where the prompt field and its text lie for a given window, which byte of the text a
 * press falls on, and whether a press is the second of a double. A press's x less the geometry's
 * `text_left` is the offset that `omnibar_caret_index` compares with measured prefixes. Only
 * `PressRepeat` keeps state from one call to the next.
 */
#include "editor/input/omnibar_field.hpp"

#include <algorithm>

#include "base/text/unicode.hpp"
#include "editor/input/selection_entry.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kOmnibarSmallestScale = 1.1920929e-7F;
constexpr float kFieldInspectorPoints = 280.0F;

}  // namespace

std::optional<OmnibarFieldGeometry> omnibar_field_geometry(float width, float height, float scale, float left_panel,
                                                           float label_width) {
  const float s = scale;
  // Written as a negated comparison so that a NaN scale is refused too.
  if (!(s > kOmnibarSmallestScale)) return std::nullopt;
  const float right = width - kFieldInspectorPoints * s;
  const float avail = right - left_panel;
  if (avail < 484.0F * s) return std::nullopt;
  OmnibarFieldGeometry field;
  field.width = 560.0F * s;
  field.x = left_panel + (avail - field.width) / 2.0F;
  field.inset = 72.0F * s;
  // Centred, the field would reach into the 136 points kept free at the left. At scale 1 with a
  // 1280 pixel window and a 280 pixel panel, x would be 360, under 416; the room is 568, so the
  // field keeps its 560 and moves to 420.
  if (field.x < left_panel + 136.0F * s) {
    const float room = right - 16.0F * s - (left_panel + 136.0F * s);
    if (room >= 452.0F * s) {
      field.width = std::min(560.0F * s, room);
      field.x = left_panel + 136.0F * s + (room - field.width) / 2.0F;
    } else {
      // Too narrow to sit beside the reserved strip, so the field is centred again and raised to
      // an inset of 126. The 484 minimum above is this 452 plus 32 of margin.
      field.width = std::min(560.0F * s, std::max(452.0F * s, avail - 32.0F * s));
      field.x = left_panel + (avail - field.width) / 2.0F;
      field.inset = 126.0F * s;
    }
  }
  field.top = height - field.inset;
  field.text_left = field.x + 44.0F * s;
  field.text_width = std::max(0.0F, field.width - 64.0F * s - (30.0F * s + label_width) - 44.0F * s - 12.0F * s);
  return field;
}

std::size_t omnibar_caret_index(std::string_view text, float offset,
                                const std::function<float(std::string_view)>& measure) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Advances at least one byte, so a decoded length of zero cannot stall the loop.
    const std::size_t next = std::min(text.size(), at + std::max<std::size_t>(base::decode_at(text, at).length, 1));
    const float before = measure(text.substr(0, at));
    const float through = measure(text.substr(0, next));
    if ((before + through) / 2.0F > offset) return at;
    at = next;
  }
  return text.size();
}

bool PressRepeat::press(std::chrono::steady_clock::time_point now, base::Vec2 position) {
  if (within_double_click_at(now, at_, position_, position)) {
    at_.reset();
    return true;
  }
  at_ = now;
  position_ = position;
  return false;
}

}  // namespace florn::renderer::window
