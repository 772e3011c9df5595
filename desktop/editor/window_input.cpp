// The editor window's input hook: every input event takes one road, the
// full-window screens first, then the canvas road (input/canvas_input.hpp).

#include <utility>
#include <variant>

#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"

namespace florn::renderer::window {

void EditorWindow::route_window_input(const shell::WindowEvent& event) {
  if (const auto* button = std::get_if<shell::events::MouseInput>(&event)) {
    areas_->canvas_input.note_button_at(button->at.value_or(window_now()));
  }
  // A full-window screen shows the plain arrow; the canvas its handles'.
  if (areas_->screen_input.route_screen_input(event)) {
    areas_->pointer_cursor.set(kCursorDefault);
  } else {
    areas_->canvas_input.route_canvas_event(event);
    areas_->pointer_cursor.update();
  }
  // After routing: the input method composes only while a field has the
  // keyboard (typed keys carry their text regardless).
  if (native_window_) native_window_->set_ime_allowed(areas_->screen_input.takes_text_input());
}

}  // namespace florn::renderer::window
