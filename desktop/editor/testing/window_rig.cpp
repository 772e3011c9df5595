/*
 * Builds an `EditorWindow` from a document and forwards calls to it, so a caller drives the window
 * through references to its parts. The window is the rig's only state: each call goes straight to
 * it or to one of its areas. The returned references point into that window and last no longer
 * than it does. A moved-from rig holds no window, so it may only be destroyed or assigned to.
 */
#include "editor/testing/window_rig.hpp"

#include <utility>

#include "editor/editor_areas.hpp"
#include "editor/context/window_config.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

WindowRig::WindowRig(domain::Document document) : window_(EditorWindow::create(WindowConfig{}, std::move(document))) {}
// Defaulted here because the header only declares `EditorWindow`; the `unique_ptr` needs the
// complete type to delete it, in the destructor and in move assignment.
WindowRig::~WindowRig() = default;
WindowRig::WindowRig(WindowRig&&) noexcept = default;
WindowRig& WindowRig::operator=(WindowRig&&) noexcept = default;

const EditorContext& WindowRig::context() const { return window_->context(); }
const Bands& WindowRig::bands() const { return window_->bands(); }
bool WindowRig::handle_user_event(UserEvent event) { return window_->handle_user_event(std::move(event)); }
void WindowRig::route_window_input(const shell::WindowEvent& event) { window_->route_window_input(event); }
void WindowRig::window_resized(std::uint32_t width, std::uint32_t height) { window_->window_resized(width, height); }
void WindowRig::set_export_store(std::shared_ptr<const application::exports::PngExportStore> store) {
  window_->set_export_store(std::move(store));
}
void WindowRig::install_gpu(Gpu gpu) { window_->install_gpu(std::make_unique<Gpu>(std::move(gpu))); }
// Dereferences the window's renderer pointer, so `install_gpu` has to come first.
Gpu& WindowRig::gpu() { return *window_->gpu(); }
camera::Camera2d& WindowRig::camera() { return window_->context().view.camera; }

PanelController& WindowRig::panel_controller() { return window_->areas().panel_controller; }
CanvasFrame& WindowRig::canvas_frame() { return window_->areas().canvas_frame; }
RequestDispatcher& WindowRig::request_dispatcher() { return window_->areas().request_dispatcher; }
DocumentChanges& WindowRig::document_changes() { return window_->areas().document_changes; }
ImageStore& WindowRig::images() { return window_->areas().images; }
Screens& WindowRig::screens() { return window_->areas().screens; }
SelectionOperations& WindowRig::selection_operations() { return window_->areas().selection_operations; }
CanvasTools& WindowRig::tools() { return window_->areas().tools; }
BackgroundWork& WindowRig::work() { return window_->areas().work; }

}  // namespace florn::renderer::window
