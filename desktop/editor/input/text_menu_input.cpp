// The widgets' side of the text fields' Cut, Copy and Paste menu: a
// secondary press finds the field under the pointer (the colour picker's
// while it is open, the font picker's filter while that is, the onboarding
// screen's key field or the welcome screen's project name while one shows,
// else the inspector's, the left panel's, the open comment's reply field or
// the omnibar's), opens the menu there as a floating band and remembers the
// field; while it is open the pointer goes to the menu; a chosen row's key
// reaches that field as pressed with the command key, whose own shortcut
// handling cuts, copies or pastes through the clipboard.

#include <algorithm>
#include <utility>
#include <variant>

#include "editor/events/panel_requests.hpp"
#include "editor/input/canvas_pointer.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/input/prompt_strip.hpp"
#include "editor/input/text_menu.hpp"
#include "editor/input/text_menu_fields.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/field_keys.hpp"

namespace florn::renderer::window {

void WidgetInput::set_clipboard(std::shared_ptr<const application::clipboard::Clipboard> clipboard) {
  clipboard_ = std::move(clipboard);
  parts_.bands.set_clipboard(clipboard_);
  // The prompt field takes the clipboard the next time it is reached.
  parts_.prompt.drop_field();
}

bool WidgetInput::panel_context_menu() {
  const double scale = std::max(context_.view.scale, 0.1);
  const CursorPosition& cursor = pointer_state().cursor;
  const base::Vec2 p{static_cast<float>(cursor.x / scale), static_cast<float>(cursor.y / scale)};
  const bool screen_shown = parts_.fields.screen_shown();
  const bool colour_picker = parts_.fields.field_shown(TextFocus::ColourPicker);
  const bool font_picker = parts_.fields.field_shown(TextFocus::FontFilter);

  // A stacked row of the inspector (paints, effects, strokes) has its own
  // menu.
  if (!colour_picker && !font_picker && !screen_shown) {
    if (std::optional<ui::Intent> stack = parts_.bands.inspector_stack_context(p.x, p.y)) {
      std::vector<ui::Intent> intents;
      intents.push_back(std::move(*stack));
      parts_.panel_controller.apply_intents(std::move(intents));
      return true;
    }
  }

  // The field under the press, and whether its text has a selection.
  TextFocus target = TextFocus::None;
  bool has_selection = false;
  const auto under = [&](TextFocus field, const std::optional<bool>& context) {
    if (!context) return false;
    target = field;
    has_selection = *context;
    return true;
  };
  if (colour_picker) {
    (void)under(TextFocus::ColourPicker, parts_.fields.text_context(TextFocus::ColourPicker, p));
  } else if (font_picker) {
    (void)under(TextFocus::FontFilter, parts_.fields.text_context(TextFocus::FontFilter, p));
  } else if (parts_.fields.field_shown(TextFocus::Onboarding)) {
    // Its masked key field: never anything to cut or copy.
    (void)under(TextFocus::Onboarding, parts_.fields.text_context(TextFocus::Onboarding, p));
  } else if (parts_.fields.field_shown(TextFocus::Welcome)) {
    // Its project name, while neither the chooser nor the settings cover it.
    (void)under(TextFocus::Welcome, parts_.fields.text_context(TextFocus::Welcome, p));
  } else if (!screen_shown) {
    const bool field = under(TextFocus::Inspector, parts_.bands.inspector_text_context(p.x, p.y)) ||
                       under(TextFocus::LeftPanel, parts_.bands.left_panel_text_context(p.x, p.y)) ||
                       under(TextFocus::AgentThread, parts_.fields.text_context(TextFocus::AgentThread, p));
    if (!field && omnibar_field_hit()) {
      parts_.keys.focus_omnibar();
      target = TextFocus::Omnibar;
      has_selection = parts_.prompt.field_has_selection();
    }
  }
  if (target == TextFocus::None) return false;

  parts_.context_menu.forget();
  // A screen keeps no window size of its own: it fills what is drawn.
  const base::Vec2 size =
      screen_shown ? parts_.fields.drawn_viewport()
                   : base::Vec2{static_cast<float>(window_.size.width), static_cast<float>(window_.size.height)};
  const auto width = static_cast<float>(size.x / scale);
  const auto height = static_cast<float>(size.y / scale);
  // Over a screen the panels may never have been brought up: the menu's
  // band routes only once they are.
  if (screen_shown) parts_.panel_controller.sync();
  parts_.bands.open_text_menu(text_menu_rows(has_selection), text_menu_rect(p, width, height));
  text_focus_ = target;
  return true;
}

bool WidgetInput::text_menu_pointer(const shell::WindowEvent& event) {
  if (text_focus_ == TextFocus::None) return false;
  // The menu closed some other way: its field keeps nothing of it.
  if (!parts_.bands.floating_open()) {
    text_focus_ = TextFocus::None;
    return false;
  }
  // The screen it opened on has gone (a project opened): so does the menu.
  if ((text_focus_ == TextFocus::Welcome || text_focus_ == TextFocus::Onboarding) &&
      !parts_.fields.field_shown(text_focus_)) {
    parts_.bands.close_floating();
    text_focus_ = TextFocus::None;
    return false;
  }
  const double scale = std::max(context_.view.scale, 0.1);
  std::optional<ui::PointerEvent> pointer;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    window_.pointer.move_cursor({moved->x, moved->y});
    pointer = ui::PointerEvent::move(static_cast<float>(moved->x / scale), static_cast<float>(moved->y / scale));
  } else if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    if (button->button != shell::MouseButton::left) {
      if (!button->pressed) return false;
      parts_.bands.close_floating();
      text_focus_ = TextFocus::None;
      return true;
    }
    const auto x = static_cast<float>(pointer_state().cursor.x / scale);
    const auto y = static_cast<float>(pointer_state().cursor.y / scale);
    const ui::Modifiers modifiers = ui_modifiers(pointer_state().modifiers);
    pointer = button->pressed ? ui::PointerEvent::press(x, y, modifiers) : ui::PointerEvent::release(x, y, modifiers);
  } else {
    return false;
  }
  pointer->modifiers = ui_modifiers(pointer_state().modifiers);
  Bands::Routed routed = parts_.bands.pointer(*pointer);
  if (!routed.intents.empty()) parts_.panel_controller.apply_intents(std::move(routed.intents));
  context_.redraw.request_redraw();
  return true;
}

void WidgetInput::route_text_menu_key(const ui::Intent::MenuKey& key) {
  const TextFocus focus = std::exchange(text_focus_, TextFocus::None);
  ui::Modifiers command;
  command.command = true;
  const ui::KeyEvent event{key.key, key.text, command};
  switch (focus) {
    case TextFocus::ColourPicker:
    case TextFocus::Welcome:
    case TextFocus::Onboarding:
    case TextFocus::FontFilter:
    case TextFocus::AgentThread:
      parts_.fields.menu_key(focus, event, clipboard_.get());
      break;
    case TextFocus::Omnibar:
      parts_.prompt.menu_key(event);
      break;
    case TextFocus::Inspector:
      // The field's own edit; what the inspector answers is not carried out.
      (void)parts_.bands.text_menu_key(BandSlot::Inspector, event);
      break;
    case TextFocus::LeftPanel:
      parts_.panel_controller.apply_intents(parts_.bands.text_menu_key(BandSlot::LeftPanel, event));
      break;
    case TextFocus::None:
      break;
  }
  parts_.panel_controller.sync();
  parts_.fields.rebuild_screens();
}

}  // namespace florn::renderer::window
