// Input of the full-window screens and of the editor's panels: pointer,
// wheel and key events of the native window turned into toolkit events for
// the chooser sheet over the welcome screen, the welcome band, the settings
// band or the editor's bands, and the intents they answer carried out.

#include <algorithm>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/input/screen_input.hpp"

#include "editor/panels/agent_shared_state.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/input/canvas_pointer.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/panels/field_keys.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/onboarding/onboarding_screen.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "editor/settings/settings_screen.hpp"
#include "editor/welcome/welcome_flow.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

bool ScreenInput::takes_text_input() const {
  if (parts_.agent.onboarding().band) return parts_.agent.onboarding().band->editing.has_value();
  if (parts_.screens.welcome_chooser() || host_.image_chooser_up()) return true;
  if (parts_.screens.welcome()) return parts_.screens.welcome()->band.editing;
  if (parts_.screens.settings()) return false;
  return host_.text_entry_open() || parts_.composer.omnibar_focus || parts_.bands.holds_keyboard() ||
         host_.comment_reply_focused();
}

bool ScreenInput::route_screen_input(const shell::WindowEvent& event) {
  if (!parts_.screens.up() && !parts_.agent.onboarding().band) {
    // The shared image panel takes the pointer and the keys while it is up.
    if (!host_.route_image_chooser_input(event, pointer_.pointer().cursor.x, pointer_.pointer().cursor.y)) return false;
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) pointer_.move_cursor({moved->x, moved->y});
    return true;
  }
  // A text menu over the screen's field takes the pointer and the keys; a
  // secondary press on the field opens one.
  const auto* button = std::get_if<shell::events::MouseInput>(&event);
  if (button != nullptr) host_.tooltip_button(button->pressed);
  if (host_.text_menu_pointer(event)) return true;
  if (button != nullptr && button->button == shell::MouseButton::right && button->pressed &&
      host_.panel_context_menu()) {
    return true;
  }
  if (host_.panel_text_focused() && parts_.bands.floating_open()) {
    if (const auto* input = std::get_if<shell::events::KeyboardInput>(&event)) {
      if (const std::optional<ui::KeyEvent> key = screen_key_event(*input)) (void)parts_.panel_controller.key(*key);
      return true;
    }
  }
  const float x = static_cast<float>(pointer_.pointer().cursor.x / context_.view.scale);
  const float y = static_cast<float>(pointer_.pointer().cursor.y / context_.view.scale);
  std::optional<ui::PointerEvent> pointer;
  std::optional<ui::KeyEvent> key;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    pointer_.move_cursor({moved->x, moved->y});
    pointer = ui::PointerEvent::move(static_cast<float>(moved->x / context_.view.scale),
                                     static_cast<float>(moved->y / context_.view.scale));
  } else if (button != nullptr) {
    if (button->button != shell::MouseButton::left) return true;
    pointer = button->pressed ? ui::PointerEvent::press(x, y) : ui::PointerEvent::release(x, y);
  } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    pointer = ui::PointerEvent::scroll(-lines->dy * 28.0F, x, y);
  } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    pointer = ui::PointerEvent::scroll(static_cast<float>(-pixels->dy / context_.view.scale), x, y);
  } else if (const auto* input = std::get_if<shell::events::KeyboardInput>(&event)) {
    key = screen_key_event(*input);
  } else if (const auto* commit = std::get_if<shell::events::ImeCommit>(&event)) {
    key = committed_text(*commit);
  } else if (const auto* scale = std::get_if<shell::events::ScaleFactorChanged>(&event)) {
    context_.view.scale = usable_scale_factor(scale->scale_factor);
  }
  if (!pointer && !key) return true;

  // A primary press on a screen's text field places its caret there, a
  // double press selecting the word; every primary press counts towards the
  // next double.
  const bool primary_press = pointer && pointer->kind == ui::PointerEvent::Kind::Press;
  bool double_press = false;
  if (primary_press) {
    double_press = host_.count_panel_press(
        pointer_.pointer().button_at,
        {static_cast<float>(pointer_.pointer().cursor.x), static_cast<float>(pointer_.pointer().cursor.y)});
  }
  const bool extend = (pointer_.pointer().modifiers & shell::Modifier::shift) != 0;

  // The onboarding screen covers every other screen while it is shown.
  if (parts_.agent.onboarding().band) {
    parts_.onboarding.apply_intents(pointer ? parts_.agent.onboarding_pointer(*pointer)
                                            : parts_.agent.onboarding_key(*key, host_.screen_clipboard()));
    if (primary_press && parts_.agent.onboarding().band) {
      layout::Shaper measure;
      if (parts_.agent.place_onboarding_text(x, y, extend, double_press, measure)) parts_.onboarding.rebuild();
    }
    return true;
  }
  const ScreenEvent screen_event = pointer ? ScreenEvent(*pointer) : ScreenEvent(*key);
  // A chooser over the welcome screen takes everything while it is up.
  if (parts_.screens.welcome_chooser()) {
    parts_.screens.chooser_input(screen_event);
    return true;
  }
  BandScreen& up = *parts_.screens.up();
  std::vector<ui::Intent> intents = up.input(screen_event);
  if (up.kind() == ScreenKind::Settings) {
    for (const ui::Intent& intent : intents) {
      if (intent.get_if<ui::Intent::CloseSettings>() != nullptr) {
        parts_.settings.close();
        break;
      }
      if (const auto* theme = intent.get_if<ui::Intent::SetTheme>()) parts_.settings.choose_theme(theme->theme);
    }
    if (parts_.screens.settings()) upkeep_.rebuild_overlay_bands();
    return true;
  }
  if (primary_press && intents.empty()) parts_.screens.place_welcome_text(x, y, extend, double_press);
  const ui::Welcome& band = parts_.screens.welcome()->band;
  if (pointer && pointer->kind == ui::PointerEvent::Kind::Move) host_.tooltip_pointer_moved();
  if (!intents.empty() || band.dirty || band.surface.dirty) {
    parts_.welcome.intents(std::move(intents));
  }
  return true;
}

bool ScreenInput::panels_take_input(const shell::WindowEvent& event) {
  const float x = static_cast<float>(pointer_.pointer().cursor.x / context_.view.scale);
  const float y = static_cast<float>(pointer_.pointer().cursor.y / context_.view.scale);
  const ui::Modifiers modifiers = ui_modifiers(pointer_.pointer().modifiers);
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    // The canvas still sees a move the panels did not take (its hover).
    pointer_.move_cursor({moved->x, moved->y});
    ui::PointerEvent move = ui::PointerEvent::move(static_cast<float>(moved->x / context_.view.scale),
                                                   static_cast<float>(moved->y / context_.view.scale));
    move.modifiers = modifiers;
    return parts_.panel_controller.pointer(move);
  }
  if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    if (button->button != shell::MouseButton::left) return parts_.bands.covers(x, y);
    ui::PointerEvent pointer =
        button->pressed ? ui::PointerEvent::press(x, y, modifiers) : ui::PointerEvent::release(x, y, modifiers);
    pointer.at = pointer_.pointer().button_at;
    return parts_.panel_controller.pointer(pointer);
  }
  if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    return parts_.bands.covers(x, y) && parts_.panel_controller.pointer(ui::PointerEvent::scroll(-lines->dy * 28.0F, x, y));
  }
  if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    return parts_.bands.covers(x, y) &&
           parts_.panel_controller.pointer(ui::PointerEvent::scroll(static_cast<float>(-pixels->dy / context_.view.scale), x, y));
  }
  if (const auto* input = std::get_if<shell::events::KeyboardInput>(&event)) {
    // The held modifiers follow every key, the ones a panel takes too, so
    // a Shift held for the next click counts whoever has the keyboard.
    pointer_.set_modifiers(input->modifiers);
    // Keys reach a panel only while it holds the keyboard (a text field, a
    // menu or a control Tab focused); the canvas keeps its shortcuts
    // otherwise. Tab always moves the panels' focus, unless the omnibar or
    // a text entry on the canvas has the keyboard.
    const bool tab = input->pressed && std::holds_alternative<shell::NamedKey>(input->key) &&
                     std::get<shell::NamedKey>(input->key) == shell::NamedKey::tab && !parts_.composer.omnibar_focus &&
                     !host_.text_entry_open() && !host_.command_panel_keyboard();
    if (!parts_.bands.holds_keyboard() && !tab) return false;
    // Saving works whoever holds the keyboard.
    if (input->pressed && !input->repeat && host_.save_shortcut_key(input->key, input->modifiers)) return true;
    const std::optional<ui::KeyEvent> key = screen_key_event(*input);
    return !key || parts_.panel_controller.key(*key);
  }
  if (const auto* commit = std::get_if<shell::events::ImeCommit>(&event)) {
    if (!parts_.bands.holds_keyboard()) return false;
    const std::optional<ui::KeyEvent> key = committed_text(*commit);
    return !key || parts_.panel_controller.key(*key);
  }
  if (std::holds_alternative<shell::events::Focused>(event) || std::holds_alternative<shell::events::CursorLeft>(event)) {
    (void)parts_.panel_controller.pointer(ui::PointerEvent::cancel());
  }
  return false;
}

}  // namespace florn::renderer::window
