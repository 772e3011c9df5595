// Stand-ins for what other areas of the window provide and have not landed
// on this branch: each does the least the screens need, or nothing. Delete
// a stand-in when the real member arrives.

#include <spdlog/spdlog.h>

#include "renderer/gpu/gpu.hpp"
#include "renderer/window/editor_window.hpp"

namespace florn::renderer::window {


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
