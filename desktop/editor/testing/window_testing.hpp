#pragma once
// Test setup of an `EditorWindow` without a native window: its size and
// scale as a resize gives them.

#include <cstdint>

#include "editor/editor_areas.hpp"
#include "editor/testing/session_testing.hpp"

namespace florn::renderer::window {

// The window's size in physical pixels at `scale`, as a resize gives it.
inline void size_window(EditorWindow& w, std::uint32_t width, std::uint32_t height, double scale = 1.0) {
  w.put_window_size(shell::PhysicalSize{width, height});
  w.context().view.scale = scale;
  w.context().view.camera.viewport = {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace florn::renderer::window
