// Screen upkeep in process: the settings screen and the Outbox reset, the
// settings screen's view model read back from the screen the window
// rebuilt, the theme palette chosen from the preference and the system
// appearance, and the shortcut legend of control tooltips.

#include <gtest/gtest.h>

#include "editor/editor_areas.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/tooltip/shortcut_legend.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::preferences::ThemeChoice;

class StoredTheme final : public application::preferences::Preferences {
 public:
  explicit StoredTheme(base::Result<ThemeChoice, std::string> theme) : theme_(std::move(theme)) {}
  std::string debug_description() const override { return "stored theme"; }
  base::Result<ThemeChoice, std::string> theme() const override { return theme_; }
  base::Result<void, std::string> set_theme(ThemeChoice) const override { return {}; }

 private:
  base::Result<ThemeChoice, std::string> theme_;
};

TEST(ScreenUpkeep, ClosingSettingsLeavesExactlyTheOmnibarContextInTheOutbox) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  // Published once before, so a plain take would drop an equal event.
  window->context().outbox.post(protocol::Event{protocol::Event::Layers{}});
  (void)window->context().outbox.take();
  window->areas().settings.open();
  ASSERT_TRUE(window->areas().screens.settings());
  EXPECT_EQ(window->areas().screens.kind(), ScreenKind::Settings);
  window->context().outbox.post(protocol::Event{protocol::Event::Scenes{}});
  window->areas().settings.close();
  EXPECT_FALSE(window->areas().screens.settings());
  const std::vector<protocol::Event> queued = window->context().outbox.take();
  ASSERT_EQ(queued.size(), 1u);
  // The omnibar context: the open scene's layer rows (none here).
  EXPECT_EQ(queued[0], protocol::Event{protocol::Event::Layers{}});
}

TEST(ScreenUpkeep, SettingsOpenOnlyOverTheEditor) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->show_welcome(nullptr);
  window->areas().settings.open();
  EXPECT_FALSE(window->areas().screens.settings());
  auto editor = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  ASSERT_TRUE(editor->areas().document_changes.begin_gesture().has_value());
  editor->areas().settings.open();
  EXPECT_FALSE(editor->areas().screens.settings());
}

TEST(SettingsModel, TheOpenScreenShowsTheShortcutsTheStatusAndTheTheme) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->set_preferences(std::make_shared<StoredTheme>(ThemeChoice::Light));
  window->areas().settings.open();
  ASSERT_TRUE(window->areas().screens.settings());
  const auto& opened = window->areas().screens.settings()->model();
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

  window->areas().screens.set_preference_status("Theme preference could not be saved");
  window->set_preferences(std::make_shared<StoredTheme>(ThemeChoice::System));
  window->areas().upkeep.rebuild_overlay_bands();
  const auto& rebuilt = window->areas().screens.settings()->model();
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->status, "Theme preference could not be saved");
  EXPECT_EQ(rebuilt->theme.value, application::ThemeChoice::Value::System);
  EXPECT_EQ(rebuilt->shortcuts, opened->shortcuts);

  // A new settings screen starts with an empty status.
  window->areas().settings.close();
  window->areas().settings.open();
  ASSERT_TRUE(window->areas().screens.settings() && window->areas().screens.settings()->model());
  EXPECT_EQ(window->areas().screens.settings()->model()->status, "");
}

TEST(ScreenUpkeep, ThePaletteFollowsThePreferenceAndTheSystemTheme) {
  struct Case {
    ThemeChoice preference;
    std::optional<shell::Theme> system;
    bool dark;
  };
  const Case cases[] = {
      {ThemeChoice::System, std::nullopt, true},  // X11 tells none: dark
      {ThemeChoice::System, shell::Theme::dark, true},
      {ThemeChoice::System, shell::Theme::light, false},
      {ThemeChoice::Light, shell::Theme::dark, false},
      {ThemeChoice::Dark, shell::Theme::light, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.preference) << " " << c.system.has_value());
    EXPECT_EQ(dark_theme(c.preference, c.system), c.dark);
  }

  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->set_preferences(std::make_shared<StoredTheme>(ThemeChoice::Light));
  EXPECT_FALSE(is_dark(window->palette()));
  EXPECT_EQ(window->palette(), ui::Palette::light());
  // A preference that cannot be read keeps the current one.
  window->set_preferences(std::make_shared<StoredTheme>(std::unexpected(std::string("Theme preference could not be read"))));
  EXPECT_FALSE(is_dark(window->palette()));
  window->set_preferences(std::make_shared<StoredTheme>(ThemeChoice::System));
  EXPECT_TRUE(is_dark(window->palette()));
  EXPECT_EQ(window->palette(), ui::Palette::dark());
  // The clients hear the appearance.
  const std::vector<protocol::Event> events = window->context().outbox.take();
  ASSERT_FALSE(events.empty());
  const auto* appearance = std::get_if<protocol::Event::Appearance>(&events.back().value);
  ASSERT_NE(appearance, nullptr);
  EXPECT_EQ(appearance->choice.value, application::ThemeChoice::Value::System);
  EXPECT_TRUE(appearance->dark);
}

TEST(ScreenUpkeep, ScreenshotRefusalsAndTheFrameClock) {
  EXPECT_EQ(screenshot_refusal(3), protocol::Reply::refused("no surface to capture"));
  EXPECT_EQ(screenshot_refusal(1), protocol::Reply::refused("screenshot requires the asynchronous control coordinator"));
  const double first = frame_clock_ms();
  EXPECT_EQ(first, 0.0);
  EXPECT_GE(frame_clock_ms(), first);
}

TEST(ControlTooltip, ControlsNameTheirShortcut) {
  ui::Target select = ui::Target::make("top-bar/tool-select", "Select tool", ui::Rect{});
  attach_shortcut_legend(select);
  EXPECT_EQ(select.text, "Move");
  ASSERT_TRUE(select.detail);
  EXPECT_FALSE(select.detail->empty());

  ui::Target zoom = ui::Target::make("cluster/zoom-in", "Zoom in", ui::Rect{});
  attach_shortcut_legend(zoom);
  EXPECT_EQ(zoom.text, "Zoom in (2D)");
  // The legend names this platform's keys.
  EXPECT_EQ(zoom.detail, "Ctrl++");

  for (const std::string label : {"Polygon", "Star tool"}) {
    ui::Target shape = ui::Target::make("top-bar/tool-rectangle", label, ui::Rect{});
    attach_shortcut_legend(shape);
    EXPECT_EQ(shape.text, label);
    EXPECT_FALSE(shape.detail);
  }
  ui::Target send = ui::Target::make("cluster/send", "Send", ui::Rect{});
  attach_shortcut_legend(send);
  EXPECT_EQ(send.text, "Send");
  EXPECT_FALSE(send.detail);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
