// Stand-ins for what other areas of the window provide and have not landed
// on this branch: each does the least the screens need, or nothing. Delete
// a stand-in when the real member arrives.

#include <spdlog/spdlog.h>

#include "renderer/gpu/gpu.hpp"
#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::start_font_warm_up(std::shared_ptr<shell::Window> /*window*/) {}
void EditorWindow::reset_orbit_camera() {}
void EditorWindow::collect_open_scene_3d() {}
void EditorWindow::upload_ready_images() {}
void EditorWindow::announce_import(const std::string& /*report*/) {}
void EditorWindow::open_onboarding() {}
void EditorWindow::open_local_editor() {}
void EditorWindow::send_agent_prompt() {}
void EditorWindow::close_floating_widgets() {}
void EditorWindow::refit_prototype_screen() {}
void EditorWindow::place_colour_picker() {}
bool EditorWindow::panel_holds_keyboard() const { return false; }
bool EditorWindow::canvas_busy() const { return false; }
std::optional<ui::Target> EditorWindow::panel_tooltip_target(float /*x*/, float /*y*/) const { return std::nullopt; }

void EditorWindow::present_window_event(shell::ActiveEventLoop& /*loop*/, const shell::WindowEvent& /*event*/) {}

protocol::Event EditorWindow::omnibar_context() const { return protocol::Event{protocol::Event::Deselected{}}; }
protocol::Event EditorWindow::inspector_key() const { return protocol::Event{protocol::Event::Deselected{}}; }

ui::SettingsModel EditorWindow::settings_model() const {
  ui::SettingsModel model;
  model.status = settings_status_;
  model.system_dark = system_theme_ != shell::Theme::light;
  using Value = application::ThemeChoice::Value;
  switch (theme_) {
    case application::preferences::ThemeChoice::Light: model.theme.value = Value::Light; break;
    case application::preferences::ThemeChoice::Dark: model.theme.value = Value::Dark; break;
    case application::preferences::ThemeChoice::System: model.theme.value = Value::System; break;
  }
  return model;
}

}  // namespace florn::renderer::window
