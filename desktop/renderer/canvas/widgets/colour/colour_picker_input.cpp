// The colour picker's pointer, widget keys and text edits.

#include <algorithm>
#include <cmath>

#include "base/math/float_ops.hpp"
#include "protocol/lookups/editor_lookups.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"

namespace florn::renderer::widgets::colour {

namespace colour_picker_input_detail {

// Turns pointer phases, wheel steps and key codes into changes of the picker's state, and returns
// the protocol commands that follow from them. A press goes first to an open drop-down, then
// commits the text of a field being left, then moves focus, and then acts on the region hit. The
// same event next runs through drag_gesture, so a press on a bar both begins the gesture and sets
// the colour. While gesture_ is set, moves change the paint, and a release commits it.
bool is_field(std::string_view r) {
  return r == role::hex || r == role::stop || r == role::opacity || r == role::geometry;
}

// (p − start) ÷ extent, 0 when not above 0 (NaN included), at most 1.
float unit_along(float p, float start, float extent) {
  // A zero extent does not trap: 0 ÷ 0 is NaN and ends at 0, while a positive distance over 0 is
  // infinite and ends at 1.
  const float u = (p - start) / extent;
  if (!(u > 0.0F)) return 0.0F;
  return std::min(u, 1.0F);
}

}  // namespace colour_picker_input_detail

using colour_picker_input_detail::is_field;

bool ColourPicker::scroll(float x, float y, float dx, float dy) {
  if (surface_.hit({x, y}) != role::styles) return false;
  if (!surface_.scroll({x, y}, dx, dy)) return false;
  // The swatches have moved under a still pointer, so the hovered one is looked up again without
  // waiting for a move.
  hovered_style_ = swatch_at(x - surface_.origin.x, y - surface_.origin.y);
  return true;
}

Commands ColourPicker::pointer(std::uint8_t phase, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y) || surface_.closed) return {};
  const bool press = phase == 1;
  const float rel_x = x - surface_.origin.x;
  const float rel_y = y - surface_.origin.y;

  // An open drop-down takes the press first.
  if (press && open_menu_) {
    // Copied out before the reset, which ends the optional's value. The menu closes on a press
    // anywhere; one outside its rectangle falls through and is handled as an ordinary press.
    const std::string_view menu = *open_menu_;
    open_menu_.reset();
    const RegionRect m = menu_rect(menu);
    if (m.contains(rel_x, rel_y)) {
      // Rows are 28 high below 4 points of padding, 84 for the three. A press 37 below the menu's
      // top gives r = 33 and 33 ÷ 28 = 1.18, so row 1. A press in the padding closes the menu and
      // chooses nothing.
      const float r = rel_y - m.y - 4.0F;
      if (!(r >= 0.0F && r < 84.0F)) return {};
      const auto item = std::min(static_cast<std::size_t>(std::floor(r / 28.0F)), std::size_t{2});
      if (menu == role::format) {
        format_ = static_cast<ColourFormat>(item);
        return {};
      }
      // In row order, which must match kFitRows in the overlay.
      static constexpr std::array<domain::ImageFit, 3> fits{domain::ImageFit::Fill, domain::ImageFit::Fit,
                                                            domain::ImageFit::Stretch};
      return set_fit(fits[item]);
    }
  }

  const bool on_panel = surface_.rect().contains({x, y});
  const std::optional<std::string_view> hit = on_panel ? surface_.hit({x, y}) : std::nullopt;
  Commands out;
  if (press) {
    const bool scrub = hit == role::opacity;
    // The opacity at the press is kept because a scrub is worked out from it and the total travel,
    // not step by step.
    drag_ = Drag{scrub ? 1U : 0U, x, y, opacity()};
    // Must run while surface_.focused still names the edited field. Its commands thereby come
    // ahead of those of the press.
    if (text_field_focused() && surface_.focused != hit) out = commit_hex();
  }

  // Saved before focus is overwritten: pointer_press needs it to tell a second press in a field,
  // which places the caret, from a first one, which begins editing.
  const std::optional<std::string_view> old_focus = surface_.focused;
  surface_.hovered = hit;
  if (press) {
    surface_.pressed = hit;
    surface_.focused = hit;
  } else if (phase == 2) {
    surface_.pressed.reset();
  }

  if (press && !on_panel) {
    Commands closing = close(false);
    out.insert(out.end(), closing.begin(), closing.end());
    return out;
  }
  if (press && hit) pointer_press(*hit, old_focus, x, y, out);

  hovered_style_.reset();
  if (hit == role::styles) hovered_style_ = swatch_at(rel_x, rel_y);

  drag_gesture(phase, x, y, out);
  return out;
}

void ColourPicker::pointer_press(std::string_view hit, std::optional<std::string_view> old_focus, float x, float y,
                                 Commands& out) {
  const float rel_x = x - surface_.origin.x;
  const float rel_y = y - surface_.origin.y;
  if (is_field(hit)) {
    if (old_focus == hit) {
      const RegionRect field = region_rect(hit);
      const std::size_t chars = text_.session().text().size();
      const float origin = text_origin(hit, chars);
      // Characters are 7.2 wide. A press 15.4 points past the text's origin gives 2.14 and rounds
      // to caret 2; a press left of the text is held at 0.
      const float offset = std::max(round_half_away((rel_x - field.x - origin) / 7.2F), 0.0F);
      text_.session().place(base::saturating_cast<std::size_t>(offset), false, false);
      return;
    }
    begin_field(hit);
    return;
  }
  if (hit == role::format || hit == role::fit) {
    open_menu_ = hit;
    return;
  }
  if (hit == role::kind) {
    // Segments are 71.5 wide from x 18: at x 164, 146 ÷ 71.5 = 2.04 picks kind 2. The cap at 3
    // covers the control's right edge, where the quotient reaches 4.
    const float segment = std::floor(std::max(rel_x - 18.0F, 0.0F) / 71.5F);
    const auto index = std::min(base::saturating_cast<std::uint32_t>(segment), 3U);
    Commands converted = convert(static_cast<PickerKind>(index));
    out.insert(out.end(), converted.begin(), converted.end());
    return;
  }
  if (hit == role::close) {
    Commands closing = close(false);
    out.insert(out.end(), closing.begin(), closing.end());
    return;
  }
  if (hit == role::pipette) {
    pipette_requested_ = true;
    return;
  }
  if (hit == role::choose_image) {
    choose_image_requested_ = true;
    return;
  }
  if (hit == role::gradient || hit == role::stop_handle) {
    // Handles are tried before the bar, so a press on one selects it and adds no stop.
    if (const std::optional<std::size_t> found = stop_at(rel_x, rel_y)) {
      const domain::GradientStop& stop = std::get<domain::Paint::Gradient>(paint_.kind).gradient.stops[*found];
      selected_stop_ = *found;
      take_colour(stop.color);
      // The stop keeps where it was grabbed: only the pointer's motion from
      // the press moves it, so a click selects it without moving it.
      drag_.start_value = stop.position;
      gesture_ = role::stop_handle;
      out.push_back({protocol::Command::BeginGesture{}});
      return;
    }
    auto* gradient = std::get_if<domain::Paint::Gradient>(&paint_.kind);
    // From y 116 down lies the lower part of the handles' row, where a press that misses the
    // handles adds nothing.
    if (!gradient || gradient->gradient.stops.size() >= domain::Gradient::max_stops || !(rel_y < 116.0F)) return;
    std::vector<domain::GradientStop>& stops = gradient->gradient.stops;
    const float t = std::clamp((rel_x - 16.0F) / 288.0F, 0.0F, 1.0F);
    // Sampled before the insertion, so the new stop takes the colour the gradient already has at
    // t.
    const domain::Rgba c = stop_sample(stops, t);
    // The first stop beyond t keeps the list ascending, and a new stop goes after others at the
    // same position. With stops at 0 and 1, x 116 gives t = 0.347 and index 1. The index is taken
    // before the insert, which invalidates the iterator.
    const auto at = std::ranges::find_if(stops, [&](const domain::GradientStop& s) { return s.position > t; });
    selected_stop_ = static_cast<std::size_t>(at - stops.begin());
    stops.insert(at, domain::GradientStop{c, t});
    take_colour(c);
    out.push_back(paint_command());
    return;
  }
  if (hit == role::saturation_value || hit == role::hue || hit == role::alpha) {
    // No colour is set here: pointer calls drag_gesture next with the same point, and that writes
    // it.
    gesture_ = hit;
    out.push_back({protocol::Command::BeginGesture{}});
    return;
  }
  if (hit == role::styles) {
    const std::optional<std::size_t> swatch = swatch_at(rel_x, rel_y);
    if (!swatch) return;
    const StyleChoice& style = styles_[*swatch];
    apply_colour(style.colour);
    // Bound after the colour is applied, so nothing apply_colour does can undo the binding. The
    // command carries the style's id, not its colour.
    bound_style_ = style.id;
    out.push_back({protocol::Command::SetProperty{protocol::Property{protocol::Property::PaintStyle{slot_, style.id}}}});
  }
}

std::optional<std::size_t> ColourPicker::stop_at(float rel_x, float rel_y) const {
  const auto* gradient = std::get_if<domain::Paint::Gradient>(&paint_.kind);
  if (gradient == nullptr) return std::nullopt;
  return protocol::gradient_stop_at(gradient->gradient.stops, base::Vec2{rel_x, rel_y});
}

void ColourPicker::drag_gesture(std::uint8_t phase, float x, float y, Commands& out) {
  // Below 3 points of sideways travel the press remains a plain focus for typing. The move that
  // crosses the limit is applied at once, by its whole travel from the press.
  if (phase == 0 && !gesture_ && drag_.kind == 1 && std::fabs(x - drag_.start_x) >= 3.0F) {
    gesture_ = role::opacity;
    out.push_back({protocol::Command::BeginGesture{}});
  }
  // The release's own position is not applied; the paint of the last move stands.
  if (phase == 2) {
    if (gesture_) {
      gesture_.reset();
      out.push_back({protocol::Command::CommitGesture{}});
    }
    drag_.kind = 0;
    return;
  }
  if (!gesture_) return;
  const std::string_view g = *gesture_;
  if (g == role::opacity) {
    if (drag_.kind != 1) return;
    // 100 points span the full range: from 0.25, a travel of 50 gives 0.75. The field's text is
    // then restarted to show it.
    set_opacity(std::clamp(drag_.start_value + (x - drag_.start_x) / 100.0F, 0.0F, 1.0F));
    text_.session().begin(field_text(role::opacity));
    out.push_back(paint_command());
    return;
  }
  if (g == role::stop_handle) {
    if (phase == 1) return;
    // 288 is the bar's width, so 72 points to the left take a stop from 1 to 0.75.
    move_stop(std::clamp(drag_.start_value + (x - drag_.start_x) / 288.0F, 0.0F, 1.0F));
    out.push_back(paint_command());
    return;
  }
  const RegionRect region = region_rect(g);
  const float u = colour_picker_input_detail::unit_along(x - surface_.origin.x, region.x, region.width);
  const float w = colour_picker_input_detail::unit_along(y - surface_.origin.y, region.y, region.height);
  if (g == role::hue) {
    hue_ = u * 360.0F;
    mix_colour();
  } else if (g == role::alpha) {
    alpha_ = u;
    colour_.alpha = u;
  } else {
    saturation_ = u;
    // Value falls downwards: 183 points into the 184-point field leave 1 ÷ 184.
    value_ = 1.0F - w;
    mix_colour();
  }
  write_colour();
  // A colour set by hand no longer stands for the style, so the binding is dropped.
  bound_style_.reset();
  out.push_back(paint_command());
}

Commands ColourPicker::key(std::uint8_t code, bool shift) {
  if (surface_.closed) return {};
  ui::Modifiers modifiers;
  modifiers.shift = shift;
  switch (code) {
    case 0: {
      // The edit is committed before Tab moves the focus; the session is then reloaded with the
      // text of the field arrived at.
      Commands out = commit_hex();
      (void)surface_.key(surface::WidgetKey::Tab, shift);
      if (text_field_focused()) text_.session().begin(field_text(*surface_.focused));
      return out;
    }
    case 1: return close(true);
    case 2: return edit_key(ui::KeyEvent::named(ui::KeyName::ArrowLeft, modifiers));
    case 3: return edit_key(ui::KeyEvent::named(ui::KeyName::ArrowRight, modifiers));
    case 6: return edit_key(ui::KeyEvent::named(ui::KeyName::Backspace));
    case 7: return edit_key(ui::KeyEvent::named(ui::KeyName::Delete));
    case 8: return edit_key(ui::KeyEvent::named(ui::KeyName::SelectAll));
    default: return {};
  }
}

Commands ColourPicker::edit_key(const ui::KeyEvent& edit) {
  if (surface_.closed) return {};
  // Escape is taken one layer at a time: an open menu first, and the picker on the next.
  if (edit.key == ui::KeyName::Escape) {
    if (open_menu_) {
      open_menu_.reset();
      return {};
    }
    return close(true);
  }
  // A focused field takes Backspace and Delete as text edits, so a gradient stop is removed only
  // when no field has focus.
  if (text_field_focused()) {
    if (edit.key == ui::KeyName::Enter) return commit_hex();
    (void)text_.apply(edit);
    return {};
  }
  if (edit.key == ui::KeyName::Backspace || edit.key == ui::KeyName::Delete) return remove_stop();
  return {};
}

}  // namespace florn::renderer::widgets::colour
