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

#include "editor/frames/shown_frame.hpp"
#include "editor/agent/agent_desk.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/events/band_road.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/input/context_menu.hpp"
#include "editor/panels/field_keys.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "editor/input/text_menu.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/onboarding/onboarding_keys.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/screen_upkeep.hpp"
#include "editor/welcome/welcome_flow.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::window {

void WidgetInput::set_clipboard(std::shared_ptr<const application::clipboard::Clipboard> clipboard) {
  clipboard_ = std::move(clipboard);
  parts_.bands.set_clipboard(clipboard_);
  // The prompt field takes the clipboard the next time it is reached.
  parts_.omnibar.drop_field();
}

bool WidgetInput::panel_context_menu() {
  const double scale = std::max(context_.view.scale, 0.1);
  const base::Vec2 p{static_cast<float>(window_.pointer.cursor.x / scale), static_cast<float>(window_.pointer.cursor.y / scale)};
  const bool screen_shown = parts_.agent.onboarding().band.has_value() || parts_.screens.welcome().has_value() ||
                            parts_.screens.settings().has_value();

  // A stacked row of the inspector (paints, effects, strokes) has its own
  // menu.
  if (!parts_.pickers.colour_picker() && !parts_.pickers.font_picker() && !screen_shown) {
    if (std::optional<ui::Intent> stack = parts_.bands.inspector_stack_context(p.x, p.y)) {
      std::vector<ui::Intent> intents;
      intents.push_back(std::move(*stack));
      parts_.band_desk.apply_intents(std::move(intents));
      return true;
    }
  }

  // The field under the press, and whether its text has a selection.
  TextFocus target = TextFocus::None;
  bool has_selection = false;
  if (parts_.pickers.colour_picker()) {
    const std::uint8_t answer = parts_.pickers.colour_picker_text_context(p.x, p.y);
    if (answer != 2) {
      target = TextFocus::ColourPicker;
      has_selection = answer == 1;
    }
  } else if (parts_.pickers.font_picker()) {
    const widgets::font::TextContext answer = parts_.pickers.font_picker_text_context(p);
    if (answer != widgets::font::TextContext::NotOverField) {
      target = TextFocus::FontFilter;
      has_selection = answer == widgets::font::TextContext::CanCopy;
    }
  } else if (parts_.agent.onboarding().band) {
    // Its masked key field: never anything to cut or copy.
    if (const std::optional<bool> key = parts_.agent.onboarding().band->text_context(p.x, p.y)) {
      target = TextFocus::Onboarding;
      has_selection = *key;
      parts_.agent.onboarding().band->dirty = true;
      parts_.onboarding.rebuild();
    }
  } else if (parts_.screens.welcome() && !parts_.screens.welcome_chooser() && !parts_.screens.settings()) {
    if (const std::optional<bool> name = parts_.screens.welcome_text_context(p.x, p.y)) {
      target = TextFocus::Welcome;
      has_selection = *name;
      parts_.screens.mark_welcome_dirty();
      parts_.screens.refresh_welcome();
    }
  } else if (!screen_shown) {
    if (const std::optional<bool> inspector = parts_.bands.inspector_text_context(p.x, p.y)) {
      target = TextFocus::Inspector;
      has_selection = *inspector;
    } else if (const std::optional<bool> left = parts_.bands.left_panel_text_context(p.x, p.y)) {
      target = TextFocus::LeftPanel;
      has_selection = *left;
    } else if (const std::optional<bool> reply = parts_.comments.comment_reply_text_context(p)) {
      target = TextFocus::AgentThread;
      has_selection = *reply;
    } else if (omnibar_field_hit()) {
      parts_.keys.focus_omnibar();
      const ui::TextSession& session = parts_.omnibar.field().session();
      target = TextFocus::Omnibar;
      has_selection = session.anchor() != session.caret();
    }
  }
  if (target == TextFocus::None) return false;

  parts_.context_menu.forget();
  // A screen keeps no window size of its own: it fills what is drawn.
  const base::Vec2 size =
      screen_shown ? parts_.frame.window_view().viewport
                   : base::Vec2{static_cast<float>(window_.size.width), static_cast<float>(window_.size.height)};
  const auto width = static_cast<float>(size.x / scale);
  const auto height = static_cast<float>(size.y / scale);
  // Over a screen the panels may never have been brought up: the menu's
  // band routes only once they are.
  if (screen_shown) parts_.band_desk.sync();
  parts_.bands.open_text_menu(text_menu_rows(has_selection), text_menu_rect(p, width, height));
  text_focus_ = target;
  context_.redraw.request_redraw();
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
  if ((text_focus_ == TextFocus::Welcome && !parts_.screens.welcome()) ||
      (text_focus_ == TextFocus::Onboarding && !parts_.agent.onboarding().band)) {
    parts_.bands.close_floating();
    text_focus_ = TextFocus::None;
    context_.redraw.request_redraw();
    return false;
  }
  const double scale = std::max(context_.view.scale, 0.1);
  std::optional<ui::PointerEvent> pointer;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    window_.pointer.cursor = {moved->x, moved->y};
    pointer = ui::PointerEvent::move(static_cast<float>(moved->x / scale), static_cast<float>(moved->y / scale));
  } else if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    if (button->button != shell::MouseButton::left) {
      if (!button->pressed) return false;
      parts_.bands.close_floating();
      text_focus_ = TextFocus::None;
      context_.redraw.request_redraw();
      return true;
    }
    const auto x = static_cast<float>(window_.pointer.cursor.x / scale);
    const auto y = static_cast<float>(window_.pointer.cursor.y / scale);
    const ui::Modifiers modifiers = ui_modifiers(window_.pointer.modifiers);
    pointer = button->pressed ? ui::PointerEvent::press(x, y, modifiers) : ui::PointerEvent::release(x, y, modifiers);
  } else {
    return false;
  }
  pointer->modifiers = ui_modifiers(window_.pointer.modifiers);
  Bands::Routed routed = parts_.bands.pointer(*pointer);
  if (!routed.intents.empty()) parts_.band_desk.apply_intents(std::move(routed.intents));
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
      parts_.pickers.colour_picker_edit_key(event);
      break;
    case TextFocus::Omnibar:
      parts_.omnibar.menu_key(event);
      break;
    case TextFocus::Inspector:
      // The field's own edit; what the inspector answers is not carried out.
      (void)parts_.bands.text_menu_key(BandSlot::Inspector, event);
      break;
    case TextFocus::LeftPanel:
      parts_.band_desk.apply_intents(parts_.bands.text_menu_key(BandSlot::LeftPanel, event));
      break;
    case TextFocus::Welcome:
      if (parts_.screens.welcome()) parts_.welcome.intents(parts_.screens.welcome_key(event));
      break;
    case TextFocus::Onboarding:
      if (parts_.agent.onboarding().band)
        parts_.onboarding.apply_intents(onboarding_key(*parts_.agent.onboarding().band, event, clipboard_.get()));
      break;
    case TextFocus::FontFilter:
      parts_.pickers.font_picker_edit_key(event);
      break;
    case TextFocus::AgentThread:
      parts_.comments.comment_reply_menu_key(event, clipboard_.get());
      break;
    case TextFocus::None:
      break;
  }
  parts_.band_desk.sync();
  parts_.upkeep.rebuild_overlay_bands();
  context_.redraw.request_redraw();
}

}  // namespace florn::renderer::window
