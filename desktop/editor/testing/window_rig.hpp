#pragma once
// A whole editor window over one document, without a native window, for
// the benchmarks that measure the window itself: its canvas frame,
// its `RequestDispatcher`, its panels' upkeep, its captures. The window is built in
// window_rig.cpp, compiled once; this header names the window's parts only,
// so a benchmark includes the headers of the parts it calls and not the
// window's.

#include <cstdint>
#include <memory>

#include "domain/document/document.hpp"
#include "editor/events/user_event.hpp"
#include "shell/shell.hpp"

namespace florn::application::exports {
class PngExportStore;
}
namespace florn::renderer {
class Gpu;
}
namespace florn::renderer::camera {
struct Camera2d;
}

namespace florn::renderer::window {

class PanelController;
class Bands;
class CanvasFrame;
class CanvasTools;
class RequestDispatcher;
class DocumentChanges;
class EditorWindow;
class ImageStore;
class Screens;
class SelectionOperations;
class BackgroundWork;
struct EditorContext;

class WindowRig {
 public:
  // The window's state for `document` (`EditorWindow::create`).
  explicit WindowRig(domain::Document document);
  ~WindowRig();
  WindowRig(WindowRig&&) noexcept;
  WindowRig& operator=(WindowRig&&) noexcept;

  // ------------------------------------------------------- the window's own
  [[nodiscard]] const EditorContext& context() const;
  [[nodiscard]] const Bands& bands() const;
  // One posted event, as the loop hands it.
  [[nodiscard]] bool handle_user_event(UserEvent event);
  // An input event of the window, routed as the native window's.
  void route_window_input(const shell::WindowEvent& event);
  void window_resized(std::uint32_t width, std::uint32_t height);
  void set_export_store(std::shared_ptr<const application::exports::PngExportStore> store);
  // The renderer, installed as a native window's readiness installs it.
  void install_gpu(Gpu gpu);
  [[nodiscard]] Gpu& gpu();
  // The canvas view.
  [[nodiscard]] camera::Camera2d& camera();

  // ----------------------------------------------------------- its areas
  [[nodiscard]] PanelController& panel_controller();
  [[nodiscard]] CanvasFrame& canvas_frame();
  [[nodiscard]] RequestDispatcher& request_dispatcher();
  [[nodiscard]] DocumentChanges& document_changes();
  [[nodiscard]] ImageStore& images();
  [[nodiscard]] Screens& screens();
  [[nodiscard]] SelectionOperations& selection_operations();
  [[nodiscard]] CanvasTools& tools();
  [[nodiscard]] BackgroundWork& work();

 private:
  std::unique_ptr<EditorWindow> window_;
};

}  // namespace florn::renderer::window
