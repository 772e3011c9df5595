#pragma once
// Test access to the window's floating widgets' input: the window's size
// with a canvas whose points and window pixels coincide, and the routing.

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
};

}  // namespace florn::renderer::window
