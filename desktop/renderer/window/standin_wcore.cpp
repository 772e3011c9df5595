// Stand-ins for members and worker bodies that other areas of the window
// define. Each does the least the loop needs; delete this file once those
// areas are merged.

#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/variant/overloaded.hpp"
#include "renderer/gpu/gpu.hpp"
#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {

// ------------------------------------------------------------------ present

void EditorWindow::open_present(shell::ActiveEventLoop&) {}
void EditorWindow::close_present() { present_open_ = false; }
shell::Window* EditorWindow::present_native_window() const { return nullptr; }

// ------------------------------------------------------------ worker bodies


}  // namespace florn::renderer::window
