// Window input routing: every input event of the editor window takes one
// road, full-window screens first, then the colour picker, the panels and
// the canvas (pointer, buttons, wheel, keys, focus, resizes and scale).

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kTopBandPoints = 48.0F;
constexpr float kTopBandLeftPoints = 88.0F;

}  // namespace

void EditorWindow::route_window_input(const shell::WindowEvent& event) {
  if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    button_at_ = button->at.value_or(window_now());
  }
  // A full-window screen shows the plain arrow; the canvas its handles'.
  if (screen_input_.route_screen_input(event)) {
    pointer_cursor_.set(kCursorDefault);
  } else {
    route_canvas_event(event);
    pointer_cursor_.update();
  }
  // After routing: the input method composes only while a field has the
  // keyboard (typed keys carry their text regardless).
  if (native_window_) native_window_->set_ime_allowed(screen_input_.takes_text_input());
}

void EditorWindow::route_canvas_event(const shell::WindowEvent& event) {
  const std::uint64_t now_ms = panel_clock_ms();
  const auto* button = std::get_if<shell::events::MouseInput>(&event);
  if (button != nullptr) {
    tooltips_.button(button->pressed);
  } else if (std::holds_alternative<shell::events::KeyboardInput>(event) ||
             std::holds_alternative<shell::events::MouseWheelLines>(event) ||
             std::holds_alternative<shell::events::MouseWheelPixels>(event) ||
             std::holds_alternative<shell::events::CursorLeft>(event) ||
             std::holds_alternative<shell::events::CloseRequested>(event)) {
    tooltips_.clear(now_ms);
  }

  // An open text menu takes the pointer over everything, the colour picker
  // it may have opened on included.
  if (widgets_.text_menu_pointer(event)) return;
  // A secondary press offers the menu of the panel row or text field under
  // it first; an open menu takes the press itself.
  if (button != nullptr && button->button == shell::MouseButton::right && button->pressed && !context_menu_.session() &&
      !bands_.floating_open() && !canvas_busy() && !screens_.playback().running && widgets_.panel_context_menu()) {
    return;
  }

  // An open colour picker takes every pointer event, and the keys it wants.
  if (pickers_.colour_picker()) {
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
      cursor_position_ = {moved->x, moved->y};
      if (pickers_.colour_picker_pointer(0)) return;
    } else if (button != nullptr && button->button == shell::MouseButton::left) {
      if (pickers_.colour_picker_pointer(button->pressed ? 1 : 2)) return;
    } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
      modifiers_ = key->modifiers;
      // A text menu open over one of its fields takes the keys instead.
      const bool menu_keys = widgets_.text_focus() != TextFocus::None && bands_.floating_open();
      if (!menu_keys && pickers_.colour_picker_key(*key)) return;
    }
  }

  // So does an open font picker, its list the wheel too.
  if (pickers_.font_picker()) {
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
      cursor_position_ = {moved->x, moved->y};
      if (pickers_.font_picker_pointer(0)) return;
    } else if (button != nullptr && button->button == shell::MouseButton::left) {
      if (pickers_.font_picker_pointer(button->pressed ? 1 : 2)) return;
    } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
      modifiers_ = key->modifiers;
      const bool menu_keys = widgets_.text_focus() != TextFocus::None && bands_.floating_open();
      if (!menu_keys && pickers_.font_picker_key(*key)) return;
    } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
      if (pickers_.font_picker_scroll(lines->dx * -24.0F, lines->dy * -24.0F)) return;
    } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
      if (pickers_.font_picker_scroll(static_cast<float>(-pixels->dx), static_cast<float>(-pixels->dy))) return;
    }
  }

  // The context menu and the omnibar field take their presses first.
  if (widgets_.route_widget_input(event)) return;

  // The comments panel, the open comment's popover and the pins take their
  // presses and scrolls before the panels beneath them.
  if (!canvas_busy() && comment_threads_.comment_pointer_event(event, pointer_pixel())) return;

  // The panels first, while the canvas has nothing in flight.
  if (!canvas_busy() && screen_input_.panels_take_input(event)) {
    if (std::holds_alternative<shell::events::CursorMoved>(event)) {
      tooltips_.update(now_ms, true);
      // Over a panel nothing on the canvas is hovered.
      if (hover_) {
        hover_.reset();
        request_redraw();
      }
    }
    return;
  }

  const auto scale = static_cast<float>(std::max(scale_factor_, 0.1));
  // The playing prototype takes the pointer; the canvas gets none of it.
  if (screens_.playback().running && route_to_playback(event)) return;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    cursor_position_ = {moved->x, moved->y};
    pointer_moved();
    tooltips_.update(now_ms, true);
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
    tools_.pointer().modifiers = modifiers_;
    if (tools_.transform().active() && tools_.primary_held()) tools_.transform().move(pointer_event(window_now()));
    if (alt_changed || tools_.transform().active()) request_redraw();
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
          primary_press(pixel, scale);
        } else {
          tools_.primary_held() = false;
          if (tools_.pan().end_space()) break;
          canvas_release();
        }
        break;
      case shell::MouseButton::middle:
        if (button->pressed) {
          (void)tools_.pan().begin_middle(pixel);
        } else {
          tools_.pan().end_middle();
        }
        break;
      case shell::MouseButton::right:
        if (button->pressed) secondary_click();
        break;
      default:
        break;
    }
    tooltips_.update(now_ms, true);
  } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
    modifiers_ = key->modifiers;
    protocol::Reply reply = commands_.handle_key(*key);
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
      spdlog::debug("keyboard shortcut refused reason={}", refused->message);
    }
    control_.answer_key(std::move(reply));
  } else if (std::holds_alternative<shell::events::ImePreedit>(event) ||
             std::holds_alternative<shell::events::ImeCommit>(event)) {
    (void)text_entry_.composition(event);
  }
}

void EditorWindow::primary_press(base::Vec2 pixel, float scale) {
  tools_.primary_held() = true;
  if (space_held_ && tools_.pan().begin_space(pixel)) return;
  // The top band right of the window's own controls moves the window.
  if (pixel.y / scale <= kTopBandPoints && pixel.x / scale >= kTopBandLeftPoints) {
    tools_.primary_held() = false;
    std::expected<void, platform::Error> dragged = std::unexpected(platform::Error::Kind::NotInWindow);
    if (native_window_) dragged = platform::begin_window_drag(*native_window_);
    if (!dragged) spdlog::debug("window drag unavailable error={}", dragged.error().message());
    window_drags_ += 1;
    return;
  }
  if (commands_.panel_keyboard()) commands_.restore_keyboard_focus();
  const canvas_chrome::ChromeLayout chrome{camera_.viewport.x, camera_.viewport.y, scale, 0.0F, 0.0F};
  if (canvas_chrome::covers(pixel, chrome) || bands_.covers(pixel.x / scale, pixel.y / scale)) return;
  if (agent_desk_.composer().omnibar_focus) {
    agent_desk_.composer().omnibar_focus = false;
    caret_blink_epoch_.reset();
  }
  canvas_press();
}

bool EditorWindow::route_to_playback(const shell::WindowEvent& event) {
  // A focus loss ends the prototype's press, and goes on to the canvas.
  const auto pointer = [&] {
    return base::Vec2{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  };
  if (std::holds_alternative<shell::events::Focused>(event)) {
    player_.window_event(event, pointer());
    return false;
  }
  if (std::holds_alternative<shell::events::CursorMoved>(event) ||
      std::holds_alternative<shell::events::MouseInput>(event) ||
      std::holds_alternative<shell::events::MouseWheelLines>(event) ||
      std::holds_alternative<shell::events::MouseWheelPixels>(event) ||
      std::holds_alternative<shell::events::CursorLeft>(event)) {
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) cursor_position_ = {moved->x, moved->y};
    player_.window_event(event, pointer());
    request_redraw();
    return true;
  }
  return false;
}

}  // namespace florn::renderer::window
