// Input of the full-window screens and of the editor's panels: pointer,
// wheel and key events of the native window turned into toolkit events for
// the chooser sheet over the welcome screen, the welcome band, the settings
// band or the editor's bands, and the intents they answer carried out.

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "editor/input/field_keys.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/onboarding/onboarding_keys.hpp"
#include "platform/chooser/chooser_sheet.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

bool EditorWindow::takes_text_input() const {
  if (agent_desk_.onboarding().band) return agent_desk_.onboarding().band->editing.has_value();
  if (screens_.welcome_chooser() || image_imports_.chooser()) return true;
  if (screens_.welcome()) return screens_.welcome()->band.editing;
  if (screens_.settings()) return false;
  return text_entry_.open() || agent_desk_.composer().omnibar_focus || bands_.holds_keyboard() ||
         (comment_threads_.replies().focused && comment_threads_.replies().target.has_value());
}

bool EditorWindow::route_screen_input(const shell::WindowEvent& event) {
  if (!screens_.up() && !agent_desk_.onboarding().band) {
    // The shared image panel takes the pointer and the keys while it is up.
    if (!image_imports_.route_chooser_input(event, cursor_position_.x, cursor_position_.y)) return false;
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) cursor_position_ = {moved->x, moved->y};
    return true;
  }
  // A text menu over the screen's field takes the pointer and the keys; a
  // secondary press on the field opens one.
  const auto* button = std::get_if<shell::events::MouseInput>(&event);
  if (button != nullptr) tooltips_.button(button->pressed);
  if (widgets_.text_menu_pointer(event)) return true;
  if (button != nullptr && button->button == shell::MouseButton::right && button->pressed &&
      widgets_.panel_context_menu()) {
    return true;
  }
  if (widgets_.text_focus() != TextFocus::None && bands_.floating_open()) {
    if (const auto* input = std::get_if<shell::events::KeyboardInput>(&event)) {
      if (const std::optional<ui::KeyEvent> key = screen_key_event(*input)) (void)band_desk_.key(*key);
      request_redraw();
      return true;
    }
  }
  const float x = static_cast<float>(cursor_position_.x / scale_factor_);
  const float y = static_cast<float>(cursor_position_.y / scale_factor_);
  std::optional<ui::PointerEvent> pointer;
  std::optional<ui::KeyEvent> key;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    cursor_position_ = {moved->x, moved->y};
    pointer = ui::PointerEvent::move(static_cast<float>(moved->x / scale_factor_),
                                     static_cast<float>(moved->y / scale_factor_));
  } else if (button != nullptr) {
    if (button->button != shell::MouseButton::left) return true;
    pointer = button->pressed ? ui::PointerEvent::press(x, y) : ui::PointerEvent::release(x, y);
  } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    pointer = ui::PointerEvent::scroll(-lines->dy * 28.0F, x, y);
  } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    pointer = ui::PointerEvent::scroll(static_cast<float>(-pixels->dy / scale_factor_), x, y);
  } else if (const auto* input = std::get_if<shell::events::KeyboardInput>(&event)) {
    key = screen_key_event(*input);
  } else if (const auto* commit = std::get_if<shell::events::ImeCommit>(&event)) {
    key = committed_text(*commit);
  } else if (const auto* scale = std::get_if<shell::events::ScaleFactorChanged>(&event)) {
    scale_factor_ = usable_scale_factor(scale->scale_factor);
  }
  if (!pointer && !key) return true;

  // A primary press on a screen's text field places its caret there, a
  // double press selecting the word; every primary press counts towards the
  // next double.
  const bool primary_press = pointer && pointer->kind == ui::PointerEvent::Kind::Press;
  bool double_press = false;
  if (primary_press) {
    double_press = widgets_.panel_press().press(
        button_at_, {static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)});
  }
  const bool extend = (modifiers_ & shell::Modifier::shift) != 0;

  // The onboarding screen covers every other screen while it is shown.
  if (agent_desk_.onboarding().band) {
    onboarding_.apply_intents(pointer
                                  ? agent_desk_.onboarding().band->pointer(*pointer)
                                  : onboarding_key(*agent_desk_.onboarding().band, *key, widgets_.clipboard().get()));
    if (primary_press && agent_desk_.onboarding().band) {
      layout::Shaper measure;
      if (onboarding_place_text(*agent_desk_.onboarding().band, x, y, extend, double_press, measure)) onboarding_.rebuild();
    }
    request_redraw();
    return true;
  }
  const ScreenEvent screen_event = pointer ? ScreenEvent(*pointer) : ScreenEvent(*key);
  // A chooser over the welcome screen takes everything while it is up.
  if (screens_.welcome_chooser()) {
    screens_.chooser_input(screen_event);
    request_redraw();
    return true;
  }
  Screen& up = *screens_.up();
  std::vector<ui::Intent> intents = up.input(screen_event);
  if (up.kind() == ScreenKind::Settings) {
    for (const ui::Intent& intent : intents) {
      if (intent.get_if<ui::Intent::CloseSettings>() != nullptr) {
        settings_.close();
        break;
      }
      if (const auto* theme = intent.get_if<ui::Intent::SetTheme>()) settings_.choose_theme(theme->theme);
    }
    if (screens_.settings()) rebuild_overlay_bands();
    request_redraw();
    return true;
  }
  ui::Welcome& band = screens_.welcome()->band;
  if (primary_press && intents.empty()) {
    layout::Shaper measure;
    (void)band.place_text(x, y, extend, double_press, measure);
  }
  if (pointer && pointer->kind == ui::PointerEvent::Kind::Move) tooltips_.update(panel_clock_ms(), true);
  if (!intents.empty() || band.dirty || band.surface.dirty) {
    welcome_.intents(std::move(intents));
  }
  request_redraw();
  return true;
}

bool EditorWindow::panels_take_input(const shell::WindowEvent& event) {
  const float x = static_cast<float>(cursor_position_.x / scale_factor_);
  const float y = static_cast<float>(cursor_position_.y / scale_factor_);
  const ui::Modifiers modifiers = ui_modifiers(modifiers_);
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    // The canvas still sees a move the panels did not take (its hover).
    cursor_position_ = {moved->x, moved->y};
    ui::PointerEvent move = ui::PointerEvent::move(static_cast<float>(moved->x / scale_factor_),
                                                   static_cast<float>(moved->y / scale_factor_));
    move.modifiers = modifiers;
    return band_desk_.pointer(move);
  }
  if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    if (button->button != shell::MouseButton::left) return bands_.covers(x, y);
    ui::PointerEvent pointer =
        button->pressed ? ui::PointerEvent::press(x, y, modifiers) : ui::PointerEvent::release(x, y, modifiers);
    pointer.at = button_at_;
    return band_desk_.pointer(pointer);
  }
  if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    return bands_.covers(x, y) && band_desk_.pointer(ui::PointerEvent::scroll(-lines->dy * 28.0F, x, y));
  }
  if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    return bands_.covers(x, y) &&
           band_desk_.pointer(ui::PointerEvent::scroll(static_cast<float>(-pixels->dy / scale_factor_), x, y));
  }
  if (const auto* input = std::get_if<shell::events::KeyboardInput>(&event)) {
    // The held modifiers follow every key, the ones a panel takes too, so
    // a Shift held for the next click counts whoever has the keyboard.
    modifiers_ = input->modifiers;
    // Keys reach a panel only while it holds the keyboard (a text field, a
    // menu or a control Tab focused); the canvas keeps its shortcuts
    // otherwise. Tab always moves the panels' focus, unless the omnibar or
    // a text entry on the canvas has the keyboard.
    const bool tab = input->pressed && std::holds_alternative<shell::NamedKey>(input->key) &&
                     std::get<shell::NamedKey>(input->key) == shell::NamedKey::tab && !agent_desk_.composer().omnibar_focus &&
                     !text_entry_.open() && !commands_.panel_keyboard();
    if (!bands_.holds_keyboard() && !tab) return false;
    // Saving works whoever holds the keyboard.
    if (input->pressed && !input->repeat && persistence_.save_shortcut_key(input->key, input->modifiers)) return true;
    const std::optional<ui::KeyEvent> key = screen_key_event(*input);
    return !key || band_desk_.key(*key);
  }
  if (const auto* commit = std::get_if<shell::events::ImeCommit>(&event)) {
    if (!bands_.holds_keyboard()) return false;
    const std::optional<ui::KeyEvent> key = committed_text(*commit);
    return !key || band_desk_.key(*key);
  }
  if (std::holds_alternative<shell::events::Focused>(event) || std::holds_alternative<shell::events::CursorLeft>(event)) {
    (void)band_desk_.pointer(ui::PointerEvent::cancel());
  }
  return false;
}

}  // namespace florn::renderer::window
