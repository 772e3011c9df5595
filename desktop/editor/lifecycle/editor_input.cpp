// The editor window's general input handler once no full-window screen
// takes it: the panels first, then the canvas (pointer, buttons, wheel,
// keys, focus), resizes and scale changes, tooltips and the Save shortcut;
// and the start of the welcome worker. The canvas side is canvas_input.cpp.

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "editor/editor_window.hpp"
#include "editor/workers/welcome_worker.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"

namespace florn::renderer::window {

void EditorWindow::start_welcome_worker() {
  if (!welcome_access_ || !proxy_) return;
  WelcomeAccessSlot slot = std::move(*welcome_access_);
  welcome_access_.reset();
  spawn_welcome_worker(std::move(slot.jobs), *proxy_,
                       WelcomePorts{std::move(slot.access), recovery_store_, document_store_});
}

void EditorWindow::handle_window_input(shell::ActiveEventLoop& /*loop*/, const shell::WindowEvent& event) {
  if (!route_screen_input(event)) route_canvas_input(event);
  // After routing: the input method composes only while a field has the
  // keyboard (typed keys carry their text regardless).
  if (native_window_) native_window_->set_ime_allowed(takes_text_input());
}

void EditorWindow::route_canvas_input(const shell::WindowEvent& event) {
  const std::uint64_t now_ms = panel_clock_ms();
  const auto* button = std::get_if<shell::events::MouseInput>(&event);
  if (button != nullptr) {
    tooltip_.button_held = button->pressed;
  } else if (std::holds_alternative<shell::events::KeyboardInput>(event) ||
             std::holds_alternative<shell::events::MouseWheelLines>(event) ||
             std::holds_alternative<shell::events::MouseWheelPixels>(event) ||
             std::holds_alternative<shell::events::CursorLeft>(event) ||
             std::holds_alternative<shell::events::CloseRequested>(event)) {
    clear_tooltip(now_ms);
  }

  // An open colour picker takes every pointer event, and the keys it wants.
  if (colour_picker_) {
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
      cursor_position_ = {moved->x, moved->y};
      if (colour_picker_pointer(0)) return;
    } else if (button != nullptr && button->button == shell::MouseButton::left) {
      if (colour_picker_pointer(button->pressed ? 1 : 2)) return;
    } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
      modifiers_ = key->modifiers;
      if (colour_picker_key(*key)) return;
    }
  }

  // The panels first, while the canvas has nothing in flight.
  if (!canvas_busy() && panels_take_input(event)) {
    if (std::holds_alternative<shell::events::CursorMoved>(event)) update_tooltip(now_ms, true);
    return;
  }

  const auto scale = static_cast<float>(std::max(scale_factor_, 0.1));
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    cursor_position_ = {moved->x, moved->y};
    pointer_moved();
    update_tooltip(now_ms, true);
  } else if (std::holds_alternative<shell::events::CursorLeft>(event)) {
    if (hover_ && !canvas_busy()) {
      hover_.reset();
      request_redraw();
    }
  } else if (const auto* resized = std::get_if<shell::events::Resized>(&event)) {
    window_resized(resized->size.width, resized->size.height);
  } else if (const auto* changed = std::get_if<shell::events::ModifiersChanged>(&event)) {
    const bool alt_changed = ((modifiers_ ^ changed->modifiers) & shell::Modifier::alt) != 0;
    modifiers_ = changed->modifiers;
    option_held_ = (modifiers_ & shell::Modifier::alt) != 0;
    if (move_drag_ && primary_held_) update_move_drag();
    if (alt_changed || move_drag_) request_redraw();
  } else if (const auto* focused = std::get_if<shell::events::Focused>(&event)) {
    if (!focused->gained) settle_canvas_input();
  } else if (std::holds_alternative<shell::events::CloseRequested>(event)) {
    settle_canvas_input();
  } else if (const auto* scaled = std::get_if<shell::events::ScaleFactorChanged>(&event)) {
    if (std::isfinite(scaled->scale_factor) && scaled->scale_factor > 0) scale_factor_ = scaled->scale_factor;
    request_redraw();
  } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    scroll_canvas(base::Vec2{lines->dx, lines->dy}, std::nullopt);
  } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    scroll_canvas(std::nullopt, base::Vec2{static_cast<float>(pixels->dx), static_cast<float>(pixels->dy)});
  } else if (button != nullptr) {
    const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
    switch (button->button) {
      case shell::MouseButton::left:
        if (button->pressed) {
          primary_held_ = true;
          const canvas_chrome::ChromeLayout chrome{camera_.viewport.x, camera_.viewport.y, scale, 0.0F, 0.0F};
          if (!canvas_chrome::covers(pixel, chrome) && !panels_cover(pixel.x / scale, pixel.y / scale)) {
            canvas_press();
          }
        } else {
          primary_held_ = false;
          canvas_release();
        }
        break;
      case shell::MouseButton::middle:
        if (button->pressed && !pan_from_) {
          middle_pan_ = true;
          pan_from_ = pixel;
        } else if (!button->pressed && middle_pan_) {
          middle_pan_ = false;
          pan_from_.reset();
        }
        break;
      case shell::MouseButton::right:
        if (button->pressed) secondary_click();
        break;
      default:
        break;
    }
    update_tooltip(now_ms, true);
  } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
    modifiers_ = key->modifiers;
    if (key->pressed && !key->repeat && save_shortcut_key(key->key, key->modifiers)) return;
    handle_canvas_key(*key);
  }
}

}  // namespace florn::renderer::window
