// What the main thread does with each event another thread posted: the
// area that answers it, then the common tail (a redraw, and the loop's end
// when a fatal error was recorded).

#include <chrono>
#include <utility>
#include <variant>

#include "base/variant/overloaded.hpp"
#include "editor/editor_window.hpp"
#include "editor/editor_areas.hpp"

namespace florn::renderer::window {

void EditorWindow::user_event(shell::ActiveEventLoop& loop, UserEvent event) {
  if (handle_user_event(std::move(event))) loop.exit();
}

bool EditorWindow::handle_user_event(UserEvent event) {
  std::visit(base::Overloaded{
                 [&](ThemeSavedEvent& saved) { areas_->settings.receive_theme_saved(std::move(saved.outcome)); },
                 [&](ControlEvent& control) {
                   areas_->request_dispatcher.handle_control_event(std::move(control));
                   areas_->frame_waits.client_served(window_now());
                 },
                 [&](PersistenceEvent& persistence) { areas_->persistence.handle_persistence(std::move(persistence)); },
                 [&](ImageEvent& image) { areas_->image_imports.handle_image_event(std::move(image.outcome)); },
                 [&](ColourSampledEvent&) { areas_->pickers.handle_colour_sampled(); },
                 [&](ImageFileChosenEvent& chosen) { areas_->image_imports.handle_image_file_chosen(std::move(chosen)); },
                 [&](CaptureEvent& capture) { areas_->exports.handle_capture(std::move(capture.outcome)); },
                 [&](ExportEvent& exported) {
                   areas_->exports.finish_export(std::move(exported.outcome));
                   areas_->exports.poll_export_worker();
                 },
                 [&](RecoveryEvent& recovery) { areas_->persistence.handle_recovery(std::move(recovery)); },
                 [&](ControllerLeftEvent&) { areas_->request_dispatcher.handle_controller_left(); },
                 [&](WelcomeEvent& welcome) { areas_->welcome.apply_outcome(std::move(welcome.outcome)); },
                 [&](WelcomeFileChosenEvent& chosen) { areas_->welcome.file_chosen(std::move(chosen)); },
             },
             event);
  // A posted event's frame shows whatever else it changed too.
  request_redraw();
  shown_asked_ = shown_stamps();
  return pending_error_.has_value();
}

}  // namespace florn::renderer::window
