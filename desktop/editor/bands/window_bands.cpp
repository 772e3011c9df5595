// The font warm-up the window's loop starts for the panels' text.

#include <memory>

#include "editor/editor_window.hpp"
#include "editor/workers/font_threads.hpp"

namespace florn::renderer::window {

void EditorWindow::start_font_warm_up(std::shared_ptr<shell::Window> /*window*/) {
  // The native window's own redraw request is main-thread only; the font
  // thread asks through the loop instead.
  start_font_warmup(proxy_ ? redraw_through(*proxy_) : FontRedraw{});
}

}  // namespace florn::renderer::window
