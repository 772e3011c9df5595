// What the main thread does with each event another thread posted: the
// area that answers it, then the common tail (a redraw, and the loop's end
// when a fatal error was recorded).

#include <chrono>
#include <utility>
#include <variant>

#include "base/variant/overloaded.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

// Takes an event posted to the window's loop, passes its payload to the component that answers
// that kind, then asks for a redraw and reports whether the loop should end. Dispatch and exit are
// separate, so only this outer function touches the loop.
void EditorWindow::user_event(shell::ActiveEventLoop& loop, UserEvent event) {
  if (handle_user_event(std::move(event))) loop.exit();
}

// The event is owned here, so handlers may move its payload out. A UserEvent alternative without a
// matching lambda does not compile.
bool EditorWindow::handle_user_event(UserEvent event) {
  std::visit(base::Overloaded{
                 [&](ThemeSavedEvent& saved) { settings_.receive_theme_saved(std::move(saved.outcome)); },
                 [&](ControlEvent& control) {
                   control_road_.handle_control_event(std::move(control));
                   // The clock is read after the request was handled, so the recorded time
                   // includes that work.
                   frame_waits_.client_served(std::chrono::steady_clock::now());
                 },
                 [&](PersistenceEvent& persistence) { persistence_.handle_persistence(std::move(persistence)); },
                 [&](ImageEvent& image) { image_imports_.handle_image_event(std::move(image.outcome)); },
                 [&](ColourSampledEvent&) { pickers_.handle_colour_sampled(); },
                 [&](ImageFileChosenEvent& chosen) { image_imports_.handle_image_file_chosen(std::move(chosen)); },
                 [&](CaptureEvent& capture) { exports_.handle_capture(std::move(capture.outcome)); },
                 [&](ExportEvent& exported) {
                   // The delivered outcome is settled first, and only then is the export worker
                   // polled.
                   exports_.finish_export(std::move(exported.outcome));
                   exports_.poll_export_worker();
                 },
                 [&](RecoveryEvent& recovery) { persistence_.handle_recovery(std::move(recovery)); },
                 [&](ControllerLeftEvent&) { control_road_.handle_controller_left(); },
                 [&](WelcomeEvent& welcome) { welcome_.apply_outcome(std::move(welcome.outcome)); },
                 [&](WelcomeFileChosenEvent& chosen) { welcome_.file_chosen(std::move(chosen)); },
             },
             event);
  request_redraw();
  // True for an error recorded by this event or left by earlier work; it is not cleared here.
  return pending_error_.has_value();
}

}  // namespace florn::renderer::window
