// The editor window's own input once no full-window screen takes it: the
// pointer position and tooltips, resizes, and the Save shortcut; and the
// start of the welcome worker.

#include <utility>
#include <variant>

#include "renderer/window/editor_window.hpp"
#include "renderer/window/welcome_worker.hpp"

namespace florn::renderer::window {

void EditorWindow::start_welcome_worker() {
  if (!welcome_access_ || !proxy_) return;
  WelcomeAccessSlot slot = std::move(*welcome_access_);
  welcome_access_.reset();
  spawn_welcome_worker(std::move(slot.jobs), *proxy_,
                       WelcomePorts{std::move(slot.access), recovery_store_, document_store_});
}

void EditorWindow::handle_window_input(shell::ActiveEventLoop& /*loop*/, const shell::WindowEvent& event) {
  if (route_screen_input(event)) return;
  if (const auto* moved = std::get_if<shell::events::CursorMoved>(&event)) {
    cursor_position_ = {moved->x, moved->y};
    update_tooltip(panel_clock_ms(), true);
  } else if (const auto* resized = std::get_if<shell::events::Resized>(&event)) {
    window_resized(resized->size.width, resized->size.height);
  } else if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    tooltip_.button_held = button->pressed;
    update_tooltip(panel_clock_ms(), true);
  } else if (const auto* key = std::get_if<shell::events::KeyboardInput>(&event)) {
    if (key->pressed && !key->repeat && save_shortcut_key(key->key, key->modifiers)) request_redraw();
  }
}

}  // namespace florn::renderer::window
