// The window's side of the text fields' Cut, Copy and Paste menu: a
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

#include "editor/editor_window.hpp"
#include "editor/input/field_keys.hpp"
#include "editor/input/text_menu.hpp"
#include "editor/onboarding/onboarding_keys.hpp"

namespace florn::renderer::window {

void EditorWindow::set_clipboard(std::shared_ptr<const application::clipboard::Clipboard> clipboard) {
  clipboard_ = std::move(clipboard);
  bands_.set_clipboard(clipboard_);
  // The prompt field takes the clipboard the next time it is reached.
  omnibar_.drop_field();
}

bool EditorWindow::panel_context_menu() {
  const double scale = std::max(scale_factor_, 0.1);
  const base::Vec2 p{static_cast<float>(cursor_position_.x / scale), static_cast<float>(cursor_position_.y / scale)};
  const bool screen_shown =
      agent_desk_.onboarding().band.has_value() || screens_.welcome().has_value() || screens_.settings().has_value();

  // A stacked row of the inspector (paints, effects, strokes) has its own
  // menu.
  if (!pickers_.colour_picker() && !pickers_.font_picker() && !screen_shown) {
    if (std::optional<ui::Intent> stack = bands_.inspector_stack_context(p.x, p.y)) {
      std::vector<ui::Intent> intents;
      intents.push_back(std::move(*stack));
      apply_band_intents(std::move(intents));
      return true;
    }
  }

  // The field under the press, and whether its text has a selection.
  TextFocus target = TextFocus::None;
  bool has_selection = false;
  if (pickers_.colour_picker()) {
    const std::uint8_t answer = pickers_.colour_picker()->picker.text_context(p.x, p.y);
    if (answer != 2) {
      target = TextFocus::ColourPicker;
      has_selection = answer == 1;
    }
  } else if (pickers_.font_picker()) {
    const widgets::font::TextContext answer = pickers_.font_picker()->picker.text_context(p);
    if (answer != widgets::font::TextContext::NotOverField) {
      target = TextFocus::FontFilter;
      has_selection = answer == widgets::font::TextContext::CanCopy;
    }
  } else if (agent_desk_.onboarding().band) {
    // Its masked key field: never anything to cut or copy.
    if (const std::optional<bool> key = agent_desk_.onboarding().band->text_context(p.x, p.y)) {
      target = TextFocus::Onboarding;
      has_selection = *key;
      agent_desk_.onboarding().band->dirty = true;
      onboarding_.rebuild();
    }
  } else if (screens_.welcome() && !screens_.welcome_chooser() && !screens_.settings()) {
    if (const std::optional<bool> name = screens_.welcome()->band.text_context(p.x, p.y)) {
      target = TextFocus::Welcome;
      has_selection = *name;
      screens_.welcome()->band.dirty = true;
      screens_.refresh_welcome();
    }
  } else if (!screen_shown) {
    if (const std::optional<bool> inspector = bands_.inspector_text_context(p.x, p.y)) {
      target = TextFocus::Inspector;
      has_selection = *inspector;
    } else if (const std::optional<bool> left = bands_.left_panel_text_context(p.x, p.y)) {
      target = TextFocus::LeftPanel;
      has_selection = *left;
    } else if (const std::optional<bool> reply = comment_threads_.comment_reply_text_context(p)) {
      target = TextFocus::AgentThread;
      has_selection = *reply;
    } else if (omnibar_field_hit()) {
      focus_omnibar();
      const ui::TextSession& session = omnibar_.field().session();
      target = TextFocus::Omnibar;
      has_selection = session.anchor() != session.caret();
    }
  }
  if (target == TextFocus::None) return false;

  context_menu_.forget();
  // A screen keeps no window size of its own: it fills what is drawn.
  const base::Vec2 size = screen_shown ? canvas_frame_.window_view().viewport
                                       : base::Vec2{static_cast<float>(window_size_.width),
                                                    static_cast<float>(window_size_.height)};
  const auto width = static_cast<float>(size.x / scale);
  const auto height = static_cast<float>(size.y / scale);
  // Over a screen the panels may never have been brought up: the menu's
  // band routes only once they are.
  if (screen_shown) sync_bands();
  bands_.open_text_menu(text_menu_rows(has_selection), text_menu_rect(p, width, height));
  text_focus_ = target;
  request_redraw();
  return true;
}

bool EditorWindow::text_menu_pointer(const shell::WindowEvent& event) {
  if (text_focus_ == TextFocus::None) return false;
  // The menu closed some other way: its field keeps nothing of it.
  if (!bands_.floating_open()) {
    text_focus_ = TextFocus::None;
    return false;
  }
  // The screen it opened on has gone (a project opened): so does the menu.
  if ((text_focus_ == TextFocus::Welcome && !screens_.welcome()) ||
      (text_focus_ == TextFocus::Onboarding && !agent_desk_.onboarding().band)) {
    bands_.close_floating();
    text_focus_ = TextFocus::None;
    request_redraw();
    return false;
  }
  const double scale = std::max(scale_factor_, 0.1);
  std::optional<ui::PointerEvent> pointer;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    cursor_position_ = {moved->x, moved->y};
    pointer = ui::PointerEvent::move(static_cast<float>(moved->x / scale), static_cast<float>(moved->y / scale));
  } else if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    if (button->button != shell::MouseButton::left) {
      if (!button->pressed) return false;
      bands_.close_floating();
      text_focus_ = TextFocus::None;
      request_redraw();
      return true;
    }
    const auto x = static_cast<float>(cursor_position_.x / scale);
    const auto y = static_cast<float>(cursor_position_.y / scale);
    const ui::Modifiers modifiers = ui_modifiers(modifiers_);
    pointer = button->pressed ? ui::PointerEvent::press(x, y, modifiers) : ui::PointerEvent::release(x, y, modifiers);
  } else {
    return false;
  }
  pointer->modifiers = ui_modifiers(modifiers_);
  Bands::Routed routed = bands_.pointer(*pointer);
  if (!routed.intents.empty()) apply_band_intents(std::move(routed.intents));
  request_redraw();
  return true;
}

void EditorWindow::route_text_menu_key(const ui::Intent::MenuKey& key) {
  const TextFocus focus = std::exchange(text_focus_, TextFocus::None);
  ui::Modifiers command;
  command.command = true;
  const ui::KeyEvent event{key.key, key.text, command};
  switch (focus) {
    case TextFocus::ColourPicker:
      pickers_.colour_picker_edit_key(event);
      break;
    case TextFocus::Omnibar:
      omnibar_.menu_key(event);
      break;
    case TextFocus::Inspector:
      // The field's own edit; what the inspector answers is not carried out.
      (void)bands_.text_menu_key(BandSlot::Inspector, event);
      break;
    case TextFocus::LeftPanel:
      apply_band_intents(bands_.text_menu_key(BandSlot::LeftPanel, event));
      break;
    case TextFocus::Welcome:
      if (screens_.welcome()) welcome_.intents(screens_.welcome()->band.key(event));
      break;
    case TextFocus::Onboarding:
      if (agent_desk_.onboarding().band) onboarding_.apply_intents(onboarding_key(*agent_desk_.onboarding().band, event, clipboard_.get()));
      break;
    case TextFocus::FontFilter:
      pickers_.font_picker_edit_key(event);
      break;
    case TextFocus::AgentThread:
      comment_threads_.comment_reply_menu_key(event, clipboard_.get());
      break;
    case TextFocus::None:
      break;
  }
  sync_bands();
  rebuild_overlay_bands();
  request_redraw();
}

}  // namespace florn::renderer::window
