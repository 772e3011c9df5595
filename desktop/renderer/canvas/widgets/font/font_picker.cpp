/*
 * Runs a floating font picker: a filter field narrows the family names by substring, and a press
 * and release on a row answers a command that sets the text family. `open` adds the filter and
 * list regions that later lookups depend on. Key edits and pointer events call `refresh`, which
 * rebuilds `filtered_`, a list of indices into the shared catalogue. `overlay` only reads this
 * state, so names that load after opening appear once `refresh` has run again.
 */
#include "renderer/canvas/widgets/font/font_picker.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/unicode.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::widgets::font {

namespace font_picker_detail {

// Both rectangles are relative to the surface's origin, which is added when drawing and subtracted
// from pointer positions.
constexpr surface::Rect filter_rect{{16.0F, 16.0F}, {288.0F, 28.0F}};
constexpr surface::Rect list_rect{{16.0F, 52.0F}, {288.0F, list_height}};
constexpr float text_left = 20.0F;
constexpr float label_size = 12.0F;
constexpr float row_label_width = 280.0F;

// Zero when all rows fit, so a short list cannot scroll.
float largest_offset(std::size_t rows) {
  return std::max(static_cast<float>(rows) * row_height - list_height, 0.0F);
}

// Bytes of 0x80 and above fail whether `char` is signed or not: they are either negative or
// greater than 0x7E.
bool printable_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::array<float, 4> faded(std::array<float, 4> colour, float alpha) {
  colour[3] = alpha;
  return colour;
}

}  // namespace font_picker_detail

using namespace font_picker_detail;

FontPicker FontPicker::open(const surface::Rect& anchor, std::shared_ptr<const FontCatalogue> catalogue,
                            std::string current_family, base::Vec2 window,
                            std::shared_ptr<const application::clipboard::Clipboard> clipboard) {
  FontPicker picker(std::move(clipboard));
  const surface::Rect placed = surface::place_beside(surface::Anchor{anchor.origin, anchor.size.y},
                                                     {picker_width, picker_height}, surface::Rect{{}, window});
  picker.surface_.origin = placed.origin;
  picker.surface_.size = placed.size;
  picker.surface_.regions.push_back(surface::Region{surface::Plain{}, filter_role, filter_rect});
  picker.surface_.regions.push_back(surface::Region{surface::ScrollArea{}, list_role, list_rect});
  picker.surface_.focused = filter_role;
  picker.current_family_ = std::move(current_family);
  picker.catalogue_ = std::move(catalogue);
  // Comes after the catalogue is set, so a list that is already loaded shows at once.
  picker.refresh();
  return picker;
}

// ---------------------------------------------------------------- queries

const surface::ScrollArea& FontPicker::list() const {
  // The lookup is used unchecked: the list region must be present and be a `ScrollArea`, as `open`
  // creates it.
  return std::get<surface::ScrollArea>(surface_.find(list_role)->kind);
}

surface::ScrollArea& FontPicker::list_area() { return std::get<surface::ScrollArea>(surface_.find(list_role)->kind); }

std::size_t FontPicker::first_shown() const {
  const std::size_t caret = filter_.caret();
  // Scrolls the field just far enough to keep the caret in its last column: a caret at
  // `filter_shown` starts the text at character 1, and any smaller caret starts it at 0.
  return caret > filter_shown - 1 ? caret - (filter_shown - 1) : 0;
}

// ------------------------------------------------------------------ input

void FontPicker::refresh() {
  std::string lower = base::to_lower(filter_.text());
  const std::vector<std::string>* names = catalogue_ == nullptr ? nullptr : catalogue_->lower_names();
  // Leaves `refreshed_` false while loading, so the first call after the names arrive builds the
  // list even if the filter is unchanged.
  if (names == nullptr) return;
  if (refreshed_ && lower == last_filter_) return;
  refreshed_ = true;
  filtered_.clear();
  for (std::size_t i = 0; i < names->size(); ++i) {
    // An empty filter is found in every name and so lists them all. The index found in the
    // lower-cased list is equally valid in `names()`.
    if ((*names)[i].find(lower) != std::string::npos) filtered_.push_back(i);
  }
  last_filter_ = std::move(lower);
  // Returns to the top with a new limit, since the old offset could lie beyond the end of a
  // shorter result.
  list_area() = surface::ScrollArea{{0.0F, 0.0F}, {0.0F, largest_offset(filtered_.size())}};
}

void FontPicker::key(surface::WidgetKey key, bool shift) {
  using ui::KeyEvent;
  using ui::KeyName;
  const ui::Modifiers plain{.shift = shift};
  const ui::Modifiers whole{.shift = shift, .command = true};
  switch (key) {
    case surface::WidgetKey::Tab:
      return edit_key(KeyEvent::named(KeyName::Tab, plain));
    case surface::WidgetKey::Escape:
      return edit_key(KeyEvent::named(KeyName::Escape, plain));
    case surface::WidgetKey::Left:
      return edit_key(KeyEvent::named(KeyName::ArrowLeft, plain));
    case surface::WidgetKey::Right:
      return edit_key(KeyEvent::named(KeyName::ArrowRight, plain));
    // Home and End become Left and Right with the command modifier; shift is passed on unchanged.
    case surface::WidgetKey::Home:
      return edit_key(KeyEvent::named(KeyName::ArrowLeft, whole));
    case surface::WidgetKey::End:
      return edit_key(KeyEvent::named(KeyName::ArrowRight, whole));
    case surface::WidgetKey::Backspace:
      return edit_key(KeyEvent::named(KeyName::Backspace, plain));
    case surface::WidgetKey::Delete:
      return edit_key(KeyEvent::named(KeyName::Delete, plain));
    case surface::WidgetKey::SelectAll:
      return edit_key(KeyEvent::named(KeyName::SelectAll, plain));
  }
  std::unreachable();
}

void FontPicker::edit_key(const ui::KeyEvent& command) {
  // Tab and Escape are handled before the focus check, so they also work when the filter is not
  // focused.
  if (command.key == ui::KeyName::Tab) {
    static_cast<void>(surface_.key(surface::WidgetKey::Tab, command.modifiers.shift));
    return;
  }
  if (command.key == ui::KeyName::Escape) {
    surface_.close();
    return;
  }
  if (surface_.focused != filter_role) return;
  // With command or control held, a typed key is a shortcut and not text, so it skips the
  // printable check.
  const bool shortcut = command.modifiers.command || command.modifiers.control;
  if (command.key == ui::KeyName::Typed && !shortcut && !printable_ascii(command.text)) return;
  // A shortcut can bring in text that was not checked above. If the result is not ASCII, the whole
  // editing state goes back, caret and selection included. Drawing and caret placement count one
  // column per byte, which holds only for ASCII.
  const input::BandTextEditing before = filter_;
  static_cast<void>(filter_.apply(command));
  if (!ascii(filter_.text())) filter_ = before;
  refresh();
}

std::vector<protocol::Command> FontPicker::pointer(surface::PointerPhase phase, base::Vec2 point) {
  // Runs ahead of the early returns, so even a plain move picks up names that have just loaded.
  refresh();
  // Non-finite positions must stop here, as converting them to an index below would be undefined.
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || surface_.closed) return {};
  if (phase == surface::PointerPhase::Press && !surface_.rect().contains(point)) {
    surface_.close();
    return {};
  }
  const std::optional<std::string_view> hit = surface_.hit(point);
  surface_.hovered = hit;
  switch (phase) {
    case surface::PointerPhase::Move:
      return {};
    case surface::PointerPhase::Press: {
      surface_.pressed = hit;
      surface_.focused = hit;
      if (hit != filter_role) return {};
      // Rounds to the nearest gap between characters: 2.6 advances from the text's left edge gives
      // column 3. Points left of the text give 0, and the cap of 1.0e9 keeps the conversion in
      // range. `first_shown` is read before the caret moves, so it matches the text the user
      // pressed on.
      const float column = std::max(std::round((point.x - surface_.origin.x - text_left) / filter_advance), 0.0F);
      const auto at = static_cast<std::size_t>(std::min(column, 1.0e9F)) + first_shown();
      filter_.place_caret(at, false, false);
      return {};
    }
    case surface::PointerPhase::Release: {
      const std::optional<std::string_view> pressed = std::exchange(surface_.pressed, std::nullopt);
      // Press and release need only share the list, not the row: the row under the release is the
      // one picked.
      if (pressed != list_role || hit != list_role || catalogue_ == nullptr || !catalogue_->loaded()) return {};
      const float offset = list().offset.y;
      // With an offset of 2.5 rows, a point one row below the list's top gives floor(1 + 2.5) =
      // row 3, whose top is half a row down.
      const float row = std::floor((point.y - surface_.origin.y - list_rect.origin.y + offset) / row_height);
      const float top = row * row_height - offset;
      // Ignores rows cut off at either edge, the same ones `overlay` leaves undrawn.
      if (top < 0.0F || top + row_height > list_height) return {};
      if (!(row < static_cast<float>(filtered_.size()))) return {};
      // The reference points into the catalogue, which never changes once filled, so it stays
      // valid after the surface closes.
      const std::string& family = (*catalogue_->names())[filtered_[static_cast<std::size_t>(row)]];
      surface_.close();
      protocol::Command pick{protocol::Command::SetProperty{protocol::Property{protocol::Property::TextFamily{family}}}};
      return {std::move(pick)};
    }
  }
  std::unreachable();
}

TextContext FontPicker::text_context(base::Vec2 point) {
  if (surface_.closed || surface_.hit(point) != filter_role) return TextContext::NotOverField;
  // Takes the focus so that edit commands sent to `edit_key` afterwards reach the filter.
  surface_.focused = filter_role;
  return filter_.can_copy() ? TextContext::CanCopy : TextContext::NothingToCopy;
}

// ---------------------------------------------------------------- drawing

selection::Overlay FontPicker::overlay(const canvas_chrome::ChromePalette& palette) const {
  if (surface_.closed) return {};
  selection::Overlay out = surface_.overlay(palette);
  const base::Vec2 o = surface_.origin;
  out.quads.push_back(surface::fill_quad(surface::Rect{o + filter_rect.origin, filter_rect.size}, palette[5]));

  const std::string& text = filter_.text();
  const std::size_t s = std::min(first_shown(), text.size());
  const std::size_t e = std::min(text.size(), s + filter_shown);
  if (text.empty()) {
    out.texts.push_back(
        selection::overlay_text("Filter fonts", "JetBrains Mono", o + base::Vec2{text_left, 22.0F}, label_size, palette[6]));
  } else {
    out.texts.push_back(selection::overlay_text(text.substr(s, e - s), "JetBrains Mono",
                                                o + base::Vec2{text_left, 22.0F}, label_size, palette[2]));
  }
  if (surface_.focused == filter_role) {
    const auto [lo, hi] = filter_.selection();
    // The selection is clipped to the visible characters: 2 to 10 with `s` at 4 is drawn from
    // column 0. One wholly out of view becomes empty and draws nothing.
    const std::size_t start = std::clamp(lo, s, e);
    const std::size_t end = std::clamp(hi, s, e);
    if (end > start) {
      const float x = text_left + static_cast<float>(start - s) * filter_advance;
      out.quads.push_back(surface::fill_quad(
          surface::Rect{o + base::Vec2{x, 20.0F}, {static_cast<float>(end - start) * filter_advance, 20.0F}},
          faded(palette[2], 0.2F)));
    }
    // `s` is never greater than the caret, so this unsigned subtraction cannot wrap.
    const float caret_x = text_left + static_cast<float>(filter_.caret() - s) * filter_advance;
    out.quads.push_back(surface::fill_quad(surface::Rect{o + base::Vec2{caret_x, 20.0F}, {1.0F, 20.0F}}, palette[2]));
  }

  if (filtered_.empty()) {
    // Before the first successful `refresh` an empty list means the names are not in yet; after
    // it, that nothing matches.
    out.texts.push_back(selection::overlay_text(refreshed_ ? "No fonts" : "Loading fonts", "Inter",
                                                o + base::Vec2{text_left, 58.0F}, label_size, palette[6]));
  }
  const std::vector<std::string>* names = catalogue_ == nullptr ? nullptr : catalogue_->names();
  if (names == nullptr) return out;
  const float offset = list().offset.y;
  // Only whole rows are drawn. If the list were ten rows high with an offset of 2.5 rows, `first`
  // would be 3 and `past` floor(12.5) = 12, giving rows 3 to 11.
  const float first = std::ceil(offset / row_height);
  const float past = std::floor((list_height + offset) / row_height);
  for (float i = std::max(first, 0.0F); i < past && i < static_cast<float>(filtered_.size()); i += 1.0F) {
    const std::string& family = (*names)[filtered_[static_cast<std::size_t>(i)]];
    const float y = list_rect.origin.y + i * row_height - offset;
    // Matches exactly, case included, unlike the filter.
    if (family == current_family_) {
      out.quads.push_back(surface::fill_quad(surface::Rect{o + base::Vec2{16.0F, y}, {288.0F, row_height}}, palette[5]));
    }
    scene_draw::TextDraw label =
        selection::overlay_text(family, "Inter", o + base::Vec2{text_left, y + 6.0F}, label_size, palette[2]);
    // The label's layout is replaced, not edited: the request is copied, limited to one line of
    // 280 points with an ellipsis, and stored as a new shared constant.
    text::ShapeRequest request = *label.layout;
    request.max_width = row_label_width;
    request.max_lines = 1;
    request.truncate = text::TextTruncate::Ellipsis;
    label.layout = std::make_shared<const text::ShapeRequest>(std::move(request));
    out.texts.push_back(std::move(label));
  }
  return out;
}

}  // namespace florn::renderer::widgets::font
