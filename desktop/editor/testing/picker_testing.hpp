#pragma once
// Test access to what an `EditorWindow`'s pickers meet in the window: the
// image panel, the window's size in pixels with its scale, the loop's proxy
// and the general input handler's canvas side.

#include <optional>

#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"

namespace florn::renderer::window {

struct PickerTesting {
  static const std::optional<platform::ChooserSheet>& chooser(EditorWindow& w) { return w.areas().image_imports.chooser(); }
  // The window `size` pixels at `scale`, the canvas centred on the origin.
  static void set_size(EditorWindow& w, shell::PhysicalSize size, double scale) {
    size_window(w, size.width, size.height, scale);
    w.context().view.camera = {{0.0F, 0.0F}, {static_cast<float>(size.width), static_cast<float>(size.height)}, 1.0F};
  }
  static void set_proxy(EditorWindow& w, EventProxy proxy) { w.set_event_proxy(std::move(proxy)); }
  static void input(EditorWindow& w, const shell::WindowEvent& event) { w.route_window_input(event); }
};

}  // namespace florn::renderer::window
