// The settings screen's view model, built fresh each time the full-window
// screens are rebuilt: the shortcut table's rows, the preference status
// line and the appearance values.

#include "editor/screens/screens.hpp"
#include "editor/settings/settings_screen.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {

ui::SettingsModel SettingsScreen::model() const {
  ui::SettingsModel model;
  const std::vector<shortcuts::ShortcutRow> rows = shortcuts::rows();
  model.shortcuts.reserve(rows.size());
  for (const shortcuts::ShortcutRow& row : rows) model.shortcuts.push_back({row.group, row.label, row.legend});
  model.status = screens_.preference_status();
  // The build's own version; what it cannot know stays "unavailable".
  model.about.version = "0.1.0";
  // An unknown appearance counts as dark, as the theme does.
  model.system_dark = system_ != shell::Theme::light;
  using Value = application::ThemeChoice::Value;
  switch (theme_) {
    case application::preferences::ThemeChoice::Light: model.theme.value = Value::Light; break;
    case application::preferences::ThemeChoice::Dark: model.theme.value = Value::Dark; break;
    case application::preferences::ThemeChoice::System: model.theme.value = Value::System; break;
  }
  return model;
}

}  // namespace florn::renderer::window
