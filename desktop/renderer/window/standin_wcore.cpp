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

// ------------------------------------------------------------------ exports

void EditorWindow::finish_export(ExportOutcome) {}
void EditorWindow::poll_export_worker() {}
void EditorWindow::restore_capture_surface() {}
void EditorWindow::handle_image_event(ImageOutcome) {}
void EditorWindow::handle_colour_sampled() {}
void EditorWindow::handle_image_file_chosen(ImageFileChosenEvent) {}

// ------------------------------------------------------------ worker bodies

void image_worker_body(WorkerInbox<ImageJob> inbox, EventProxy proxy,
                       std::shared_ptr<const application::assets::AssetImportSource> import_source,
                       std::shared_ptr<const application::assets::AssetWorkspaceFactory> workspaces,
                       std::shared_ptr<const application::images::PngDecoder> decoder) {
  while (auto job = inbox.next()) {
    if (inbox.stopping()) return;
    (void)proxy.send_event(
        ImageEvent{image_assets::run_image_job(std::move(*job), *decoder, *import_source, workspaces.get())});
  }
}

void capture_worker_body(WorkerInbox<CaptureJob> inbox, EventProxy proxy, std::chrono::nanoseconds) {
  while (auto job = inbox.next()) {
    (void)proxy.send_event(CaptureEvent{CaptureOutcome{{CaptureResult::Cancelled{}}, job->capture, job->context}});
  }
}

void export_worker_body(WorkerInbox<ExportJob> inbox, EventProxy proxy) {
  while (auto job = inbox.next()) {
    std::uint64_t operation = 0;
    OperationContext context;
    std::visit([&](auto& kind) { operation = kind.operation, context = kind.context; }, job->kind);
    (void)proxy.send_event(ExportEvent{ExportOutcome{{ExportResult::Cancelled{}}, operation, context}});
  }
}


void preferences_thread_body(std::shared_ptr<const application::preferences::Preferences> preferences,
                             base::Receiver<application::preferences::ThemeChoice> jobs, EventProxy proxy) {
  while (auto choice = jobs.recv()) {
    auto saved = preferences->set_theme(*choice);
    (void)proxy.send_event(ThemeSavedEvent{saved ? std::expected<void, std::string>{}
                                                 : std::expected<void, std::string>{std::unexpect, saved.error()}});
  }
}

}  // namespace florn::renderer::window
