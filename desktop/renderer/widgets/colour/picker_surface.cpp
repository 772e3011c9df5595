/*
 * Answers questions about a picker's items (hit, role, scroll, focus), draws its backing panel and
 * feeds keys to its text field. Items are kept in a list whose order matters: focus moves along
 * it, and hit testing runs from its end. Focus is stored as a role, not an index, so it is looked
 * up afresh at each step.
 */
#include "renderer/widgets/colour/picker_surface.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "renderer/scene_draw/draw_list.hpp"

namespace florn::renderer::widgets::colour {

namespace picker_surface_detail {

scene_draw::QuadDraw filled(float x, float y, float w, float h, const std::array<float, 4>& colour) {
  scene_draw::QuadDraw quad;
  quad.axes = {1.0F, 0.0F, 0.0F, 1.0F};
  quad.place = {x, y, w, h};
  quad.color = colour;
  return quad;
}

}  // namespace picker_surface_detail

float PickerSurface::scroll_offset() const {
  const auto scroll = std::ranges::find_if(items, &PickerItem::scroll);
  return scroll == items.end() ? 0.0F : scroll->offset.y;
}

bool PickerSurface::contains(float x, float y) const {
  return RegionRect{origin.x, origin.y, size.x, size.y}.contains(x, y);
}

const PickerItem* PickerSurface::find(std::string_view role) const {
  const auto found = std::ranges::find(items, role, &PickerItem::role);
  return found == items.end() ? nullptr : &*found;
}

// Searches backwards, so where rectangles overlap the later item wins.
std::optional<std::string_view> PickerSurface::role_at(float rel_x, float rel_y) const {
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (item->rect.contains(rel_x, rel_y)) return item->role;
  }
  return std::nullopt;
}

// Wraps at both ends. With three items, shift from index 0 gives (0 + 3 - 1) % 3 = 2; adding
// `count` first keeps the unsigned value from going below zero. With no focus, or a role no longer
// listed, it starts at the first item, or the last with shift.
void PickerSurface::cycle_focus(bool shift) {
  if (items.empty()) {
    focused.reset();
    return;
  }
  const std::size_t count = items.size();
  std::optional<std::size_t> at;
  if (focused) {
    const auto found = std::ranges::find(items, *focused, &PickerItem::role);
    if (found != items.end()) at = static_cast<std::size_t>(found - items.begin());
  }
  std::size_t next = 0;
  if (!at) {
    next = shift ? count - 1 : 0;
  } else {
    next = shift ? (*at + count - 1) % count : (*at + 1) % count;
  }
  focused = items[next].role;
}

selection::Overlay PickerSurface::overlay(const canvas_chrome::ChromePalette& palette) const {
  selection::Overlay out;
  // The negated comparisons also turn away NaN sizes.
  if (closed || !(size.x > 0.0F) || !(size.y > 0.0F)) return out;
  out.quads.push_back(picker_surface_detail::filled(origin.x, origin.y, size.x, size.y, palette[1]));
  // The second quad covers all but a one-unit edge of the first. Below two units the inset is half
  // the size: width 1 gives 0.5 and an inner width of 0.
  const float ix = std::min(size.x, 2.0F) * 0.5F;
  const float iy = std::min(size.y, 2.0F) * 0.5F;
  out.quads.push_back(picker_surface_detail::filled(origin.x + ix, origin.y + iy, std::max(size.x - 2.0F * ix, 0.0F),
                                                    std::max(size.y - 2.0F * iy, 0.0F), palette[0]));
  return out;
}

void PickerText::apply(const ui::KeyEvent& key) {
  (void)session_.apply(key);
  // Taken after the key is applied, since the key may have raised it, and before the clipboard
  // check, so it is taken even when there is no clipboard.
  const ui::ClipboardRequest request = session_.take_clipboard();
  if (!clipboard_) return;
  switch (request.kind) {
    case ui::ClipboardRequest::Kind::None: return;
    case ui::ClipboardRequest::Kind::Copy: (void)clipboard_->write_text(request.text); return;
    case ui::ClipboardRequest::Kind::Paste: {
      const std::optional<std::string> text = clipboard_->read_text();
      if (!text) return;
      // Keeps only the first line: "ab\ncd" pastes "ab". Without a line break the search gives
      // `npos` and the whole text is used; text starting with a break inserts nothing.
      const std::string_view line = std::string_view(*text).substr(0, text->find_first_of("\r\n"));
      if (!line.empty()) (void)session_.insert(line, false);
      return;
    }
  }
  std::unreachable();
}

}  // namespace florn::renderer::widgets::colour
