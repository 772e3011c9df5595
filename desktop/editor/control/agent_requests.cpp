// The window's clock: its monotonic time, pinned in tests.

#include <chrono>

#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"

namespace florn::renderer::window {

Instant EditorWindow::window_now() const { return pinned_now_.value_or(std::chrono::steady_clock::now()); }

}  // namespace florn::renderer::window
