// The canvas road of the window's input, after the full-window screens: the
// text menu, the colour and font pickers, the widgets, the comments, the
// panels, playback, then the canvas (pointer, buttons, wheel, keys, focus,
// resizes and scale).

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/input/canvas_commands.hpp"
#include "editor/input/canvas_input.hpp"
#include "editor/input/canvas_overlays.hpp"
#include "editor/input/canvas_panels.hpp"
#include "editor/input/playing_prototype.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kTopBandPoints = 48.0F;
constexpr float kTopBandLeftPoints = 88.0F;

}  // namespace

void CanvasInput::route_canvas_event(const shell::WindowEvent& event) {
  const std::uint64_t now_ms = panel_clock_ms_at(context_.clock.now());
  const auto* button = std::get_if<shell::events::MouseInput>(&event);
  if (button != nullptr) {
    parts_.panels.tooltip_button(button->pressed);
  } else if (std::holds_alternative<shell::events::KeyboardInput>(event) ||
             std::holds_alternative<shell::events::MouseWheelLines>(event) ||
             std::holds_alternative<shell::events::MouseWheelPixels>(event) ||
             std::holds_alternative<shell::events::CursorLeft>(event) ||
             std::holds_alternative<shell::events::CloseRequested>(event)) {
    parts_.panels.clear_tooltip(now_ms);
  }

  // An open text menu takes the pointer over everything, the colour picker
  // it may have opened on included.
  if (parts_.overlays.text_menu_pointer(event)) return;
  // A secondary press offers the menu of the panel row or text field under
  // it first; an open menu takes the press itself.
  if (button != nullptr && button->button == shell::MouseButton::right && button->pressed &&
      !parts_.overlays.context_menu_open() && !parts_.overlays.floating_open() && !canvas_busy() &&
      !parts_.prototype.playing() && parts_.overlays.panel_context_menu()) {
    return;
  }

  // A wheel ends any canvas text entry before the colour picker or the
  // context menu takes it, as it does before the canvas moves.
  const bool wheel = std::holds_alternative<shell::events::MouseWheelLines>(event) ||
                     std::holds_alternative<shell::events::MouseWheelPixels>(event);
  if (wheel && (parts_.overlays.colour_picker_open() || parts_.overlays.context_menu_open())) {
    parts_.commands.end_text_entry();
  }

  // An open colour picker takes every pointer event, and the keys it wants.
  if (parts_.overlays.colour_picker_open()) {
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
      pointer_.cursor = {moved->x, moved->y};
      if (parts_.overlays.colour_picker_pointer(0)) {
        // Its style swatches, eyedropper and close button name themselves.
        parts_.panels.tooltip_follows_pointer(now_ms);
        return;
      }
    } else if (button != nullptr && button->button == shell::MouseButton::left) {
      if (parts_.overlays.colour_picker_pointer(button->pressed ? 1 : 2)) return;
    } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
      pointer_.modifiers = key->modifiers;
      // A text menu open over one of its fields takes the keys instead.
      const bool menu_keys = parts_.overlays.text_menu_keys();
      if (!menu_keys && parts_.overlays.colour_picker_key(*key)) return;
    } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
      // The wheel is the picker's wherever the pointer is: outside its
      // scroll areas it moves nothing, the canvas beneath included.
      (void)parts_.overlays.colour_picker_scroll(lines->dx * -24.0F, lines->dy * -24.0F);
      return;
    } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
      (void)parts_.overlays.colour_picker_scroll(static_cast<float>(-pixels->dx), static_cast<float>(-pixels->dy));
      return;
    }
  }

  // So does an open font picker, its list the wheel too.
  if (parts_.overlays.font_picker_open()) {
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
      pointer_.cursor = {moved->x, moved->y};
      if (parts_.overlays.font_picker_pointer(0)) return;
    } else if (button != nullptr && button->button == shell::MouseButton::left) {
      if (parts_.overlays.font_picker_pointer(button->pressed ? 1 : 2)) return;
    } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
      pointer_.modifiers = key->modifiers;
      const bool menu_keys = parts_.overlays.text_menu_keys();
      if (!menu_keys && parts_.overlays.font_picker_key(*key)) return;
    } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
      if (parts_.overlays.font_picker_scroll(lines->dx * -24.0F, lines->dy * -24.0F)) return;
    } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
      if (parts_.overlays.font_picker_scroll(static_cast<float>(-pixels->dx), static_cast<float>(-pixels->dy))) return;
    }
  }

  // An open context menu takes the wheel wherever the pointer is: its list
  // scrolls under the pointer (40 points a line, pixels in points), and
  // neither the canvas nor a panel beneath moves.
  if (parts_.overlays.context_menu_open()) {
    const auto scale = static_cast<float>(std::max(context_.view.scale, 0.1));
    std::optional<float> dy;
    if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
      dy = lines->dy * -40.0F;
    } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
      dy = static_cast<float>(-pixels->dy) / scale;
    }
    if (dy) {
      const float x = static_cast<float>(pointer_.cursor.x) / scale;
      const float y = static_cast<float>(pointer_.cursor.y) / scale;
      if (parts_.overlays.scroll_context_menu(*dy, x, y)) redraw();
      return;
    }
  }

  // The context menu and the omnibar field take their presses first.
  if (parts_.panels.route_widget_input(event)) return;

  // The comments panel, the open comment's popover and the pins take their
  // presses and scrolls before the panels beneath them.
  if (!canvas_busy() && parts_.panels.comment_pointer_event(event, pointer_pixel())) return;

  // The panels first, while the canvas has nothing in flight.
  if (!canvas_busy() && parts_.panels.panels_take_input(event)) {
    if (std::holds_alternative<shell::events::CursorMoved>(event)) {
      parts_.panels.tooltip_follows_pointer(now_ms);
      // Over a panel nothing on the canvas is hovered.
      if (hover_) {
        hover_.reset();
        redraw();
      }
    }
    return;
  }

  const auto scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  // The playing prototype takes the pointer; the canvas gets none of it.
  if (parts_.prototype.playing() && route_to_playback(event)) return;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    pointer_.cursor = {moved->x, moved->y};
    pointer_moved(pointer_event(host_.window_now()));
    parts_.panels.tooltip_follows_pointer(now_ms);
  } else if (std::holds_alternative<shell::events::CursorLeft>(event)) {
    if (hover_ && !canvas_busy()) {
      hover_.reset();
      redraw();
    }
  } else if (const auto* resized = std::get_if<shell::events::Resized>(&event)) {
    host_.window_resized(resized->size.width, resized->size.height);
  } else if (const auto* changed = std::get_if<shell::events::ModifiersChanged>(&event)) {
    const bool alt_changed = ((pointer_.modifiers ^ changed->modifiers) & shell::Modifier::alt) != 0;
    pointer_.modifiers = changed->modifiers;
    parts_.tools.note_modifiers(pointer_.modifiers);
    if (parts_.tools.transform().active() && parts_.tools.primary_held()) {
      parts_.tools.follow_transform(pointer_event(host_.window_now()));
    }
    if (alt_changed || parts_.tools.transform().active()) redraw();
  } else if (const auto* focused = std::get_if<shell::events::Focused>(&event)) {
    if (!focused->gained) settle_canvas_input();
  } else if (std::holds_alternative<shell::events::CloseRequested>(event)) {
    settle_canvas_input();
  } else if (const auto* scaled = std::get_if<shell::events::ScaleFactorChanged>(&event)) {
    if (std::isfinite(scaled->scale_factor) && scaled->scale_factor > 0) context_.view.scale = scaled->scale_factor;
    redraw();
  } else if (const auto* lines = std::get_if<shell::events::MouseWheelLines>(&event)) {
    scroll_canvas(base::Vec2{lines->dx, lines->dy}, std::nullopt);
  } else if (const auto* pixels = std::get_if<shell::events::MouseWheelPixels>(&event)) {
    scroll_canvas(std::nullopt, base::Vec2{static_cast<float>(pixels->dx), static_cast<float>(pixels->dy)});
  } else if (button != nullptr) {
    const base::Vec2 pixel{static_cast<float>(pointer_.cursor.x), static_cast<float>(pointer_.cursor.y)};
    switch (button->button) {
      case shell::MouseButton::left:
        if (button->pressed) {
          primary_press(pixel, scale);
        } else {
          parts_.tools.set_primary_held(false);
          if (parts_.tools.end_space_pan()) break;
          canvas_release(pointer_event(host_.window_now()));
        }
        break;
      case shell::MouseButton::middle:
        if (button->pressed) {
          (void)parts_.tools.begin_middle_pan(pixel);
        } else {
          parts_.tools.end_middle_pan();
        }
        break;
      case shell::MouseButton::right:
        if (button->pressed) secondary_click();
        break;
      default:
        break;
    }
    parts_.panels.tooltip_follows_pointer(now_ms);
  } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
    pointer_.modifiers = key->modifiers;
    protocol::Reply reply = parts_.commands.handle_key(*key);
    if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value)) {
      spdlog::debug("keyboard shortcut refused reason={}", refused->message);
    }
    parts_.commands.answer_key(std::move(reply));
  } else if (std::holds_alternative<shell::events::ImePreedit>(event) ||
             std::holds_alternative<shell::events::ImeCommit>(event)) {
    (void)parts_.commands.compose_text(event);
  }
}

void CanvasInput::primary_press(base::Vec2 pixel, float scale) {
  parts_.tools.set_primary_held(true);
  if (pointer_.space_held && parts_.tools.begin_space_pan(pixel)) return;
  // The top band right of the window's own controls moves the window.
  if (pixel.y / scale <= kTopBandPoints && pixel.x / scale >= kTopBandLeftPoints) {
    parts_.tools.set_primary_held(false);
    const std::expected<void, platform::Error> dragged = host_.begin_window_drag();
    if (!dragged) spdlog::debug("window drag unavailable error={}", dragged.error().message());
    window_drags_ += 1;
    return;
  }
  if (parts_.commands.panel_keyboard()) parts_.commands.restore_keyboard_focus();
  // The canvas controls where they are drawn, beside the panels.
  const canvas_chrome::ChromeLayout chrome = parts_.panels.canvas_controls_layout();
  const canvas_chrome::ChromeHit control = canvas_chrome::hit(pixel, chrome);
  if (control == canvas_chrome::ChromeHit::ZoomIn || control == canvas_chrome::ChromeHit::ZoomOut) {
    parts_.commands.zoom_about_centre(control == canvas_chrome::ChromeHit::ZoomIn ? 1.25F : 0.8F);
    return;
  }
  if (control == canvas_chrome::ChromeHit::Assist) {
    // The strip's thread button opens the thread panel, or closes it.
    const bool open = parts_.commands.thread_open();
    parts_.commands.execute_command(protocol::Command{protocol::Command::ThreadPanel{!open}});
    return;
  }
  if (canvas_chrome::covers(pixel, chrome) || parts_.panels.panels_cover(pixel.x / scale, pixel.y / scale)) return;
  parts_.commands.leave_omnibar();
  canvas_press(pointer_event(pointer_.button_at));
}

bool CanvasInput::route_to_playback(const shell::WindowEvent& event) {
  // A focus loss ends the prototype's press, and goes on to the canvas.
  const auto pointer = [&] {
    return base::Vec2{static_cast<float>(pointer_.cursor.x), static_cast<float>(pointer_.cursor.y)};
  };
  if (std::holds_alternative<shell::events::Focused>(event)) {
    parts_.prototype.playback_event(event, pointer());
    return false;
  }
  if (std::holds_alternative<shell::events::CursorMoved>(event) ||
      std::holds_alternative<shell::events::MouseInput>(event) ||
      std::holds_alternative<shell::events::MouseWheelLines>(event) ||
      std::holds_alternative<shell::events::MouseWheelPixels>(event) ||
      std::holds_alternative<shell::events::CursorLeft>(event)) {
    if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) pointer_.cursor = {moved->x, moved->y};
    parts_.prototype.playback_event(event, pointer());
    redraw();
    return true;
  }
  return false;
}

}  // namespace florn::renderer::window
