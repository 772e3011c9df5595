#pragma once
// Test access to the window's floating widgets' input: the window's size
// with a canvas whose points and window pixels coincide, and the routing.

#include <string>
#include <string_view>

#include "editor/editor_window.hpp"
#include "editor/testing/window_testing.hpp"

namespace florn::renderer::window {

struct WidgetTesting {
  // `size` pixels at scale 1, the canvas centred on half the size.
  static void set_size(EditorWindow& w, shell::PhysicalSize size) {
    size_window(w, size.width, size.height);
    const auto width = static_cast<float>(size.width);
    const auto height = static_cast<float>(size.height);
    w.context().view.camera = {{width / 2.0F, height / 2.0F}, {width, height}, 1.0F};
  }
  static void input(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
  // A left click at window point (`x`, `y`): the pointer moves there, the
  // button goes down and up.
  static void click(EditorWindow& w, float x, float y) {
    input(w, shell::events::CursorMoved{x, y});
    input(w, shell::events::MouseInput{true, shell::MouseButton::left});
    input(w, shell::events::MouseInput{false, shell::MouseButton::left});
  }
  // Each character of `text` pressed and released as a key of that text.
  static void type(EditorWindow& w, std::string_view text) {
    for (const char c : text) {
      const std::string letter(1, c);
      input(w, shell::events::KeyboardInput{letter, letter, true, false, 0});
      input(w, shell::events::KeyboardInput{letter, letter, false, false, 0});
    }
  }
};

}  // namespace florn::renderer::window
