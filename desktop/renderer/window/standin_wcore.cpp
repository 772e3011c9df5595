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

// ------------------------------------------------------------------ exports

void EditorWindow::finish_export(ExportOutcome) {}
void EditorWindow::poll_export_worker() {}
void EditorWindow::restore_capture_surface() {}

// ------------------------------------------------------------ worker bodies


}  // namespace florn::renderer::window
