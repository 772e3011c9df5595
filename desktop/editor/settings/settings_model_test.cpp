// The settings screen's view model: the shortcut rows it lists and the
// window state it carries, read back from the screen the window rebuilt.

#include <gtest/gtest.h>

#include "editor/editor_window.hpp"
#include "editor/testing/window_testing.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::preferences::ThemeChoice;

class FixedTheme final : public application::preferences::Preferences {
 public:
  explicit FixedTheme(ThemeChoice theme) : theme_(theme) {}
  std::string debug_description() const override { return "fixed theme"; }
  base::Result<ThemeChoice, std::string> theme() const override { return theme_; }
  base::Result<void, std::string> set_theme(ThemeChoice) const override { return {}; }

 private:
  ThemeChoice theme_;
};

TEST(ShortcutRows, TheBindingsInOrderThenTheGizmoModes) {
  const std::vector<shortcuts::ShortcutRow> rows = shortcuts::rows();
  const auto table = shortcuts::bindings();
  ASSERT_EQ(rows.size(), 67U);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(rows[i], (shortcuts::ShortcutRow{std::string(table[i].label), table[i].shown_legend(),
                                               std::string(table[i].section)}))
        << i;
  }
  // Several keys: only the first is shown.
  EXPECT_EQ(rows[3], (shortcuts::ShortcutRow{"Remove selected points", "X", "Path editing"}));
  EXPECT_EQ(rows[33].legend, "Shift+ArrowLeft");
  // The modifiers read as this platform's keys.
  EXPECT_EQ(rows[8].legend, "Ctrl+Shift+S");
  EXPECT_EQ(rows[2].legend, "Ctrl+Super+M");
  EXPECT_EQ(rows[24].legend, "Ctrl+Alt+G");
  EXPECT_EQ(rows[63], (shortcuts::ShortcutRow{"Pan canvas", "Space + drag", "Navigation"}));
  EXPECT_EQ(rows[64], (shortcuts::ShortcutRow{"Translate", "W", "3D gizmo"}));
  EXPECT_EQ(rows[65], (shortcuts::ShortcutRow{"Rotate", "E", "3D gizmo"}));
  EXPECT_EQ(rows[66], (shortcuts::ShortcutRow{"Scale", "R", "3D gizmo"}));
}

TEST(SettingsModel, TheOpenScreenShowsTheShortcutsTheStatusAndTheTheme) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->set_preferences(std::make_shared<FixedTheme>(ThemeChoice::Light));
  window->settings().open();
  ASSERT_TRUE(window->screens().settings());
  const auto& opened = window->screens().settings()->model();
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->shortcuts.size(), 67U);
  EXPECT_EQ(opened->shortcuts[8], (ui::ShortcutRow{"File", "Save as…", "Ctrl+Shift+S"}));
  EXPECT_EQ(opened->shortcuts[66], (ui::ShortcutRow{"3D gizmo", "Scale", "R"}));
  EXPECT_EQ(opened->status, "");
  EXPECT_EQ(opened->theme.value, application::ThemeChoice::Value::Light);
  // X11 tells no appearance: counted as dark.
  EXPECT_TRUE(opened->system_dark);
  // The build's version; the rest of the about page is unknown here.
  ui::AboutModel about;
  about.version = "0.1.0";
  EXPECT_EQ(opened->about, about);

  window->screens().set_preference_status("Theme preference could not be saved");
  window->set_preferences(std::make_shared<FixedTheme>(ThemeChoice::System));
  EditorWindow::Testing::upkeep(*window).rebuild_overlay_bands();
  const auto& rebuilt = window->screens().settings()->model();
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->status, "Theme preference could not be saved");
  EXPECT_EQ(rebuilt->theme.value, application::ThemeChoice::Value::System);
  EXPECT_EQ(rebuilt->shortcuts, opened->shortcuts);

  // A new settings screen starts with an empty status.
  window->settings().close();
  window->settings().open();
  ASSERT_TRUE(window->screens().settings() && window->screens().settings()->model());
  EXPECT_EQ(window->screens().settings()->model()->status, "");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
