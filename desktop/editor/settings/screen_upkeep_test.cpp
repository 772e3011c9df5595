// Screen upkeep without a window (settings/testing/screen_upkeep_fixture.hpp):
// the settings screen and the Outbox reset, the settings screen's view model
// read back from the screen the upkeep rebuilt; the screenshot refusals and
// the shortcut legend of control tooltips. The window's palette following the
// preference and the system appearance is in window_requests_test.cpp.

#include <gtest/gtest.h>

#include "editor/lifecycle/readiness.hpp"
#include "editor/settings/testing/screen_upkeep_fixture.hpp"
#include "editor/tooltip/shortcut_legend.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::preferences::ThemeChoice;

TEST(ScreenUpkeep, ClosingSettingsLeavesExactlyTheOmnibarContextInTheOutbox) {
  ScreenUpkeepFixture f;
  // Published once before, so a plain take would drop an equal event.
  f.parts.outbox.post(protocol::Event{protocol::Event::Layers{}});
  (void)f.parts.outbox.take();
  f.settings.open();
  ASSERT_TRUE(f.screens.settings());
  EXPECT_EQ(f.screens.kind(), ScreenKind::Settings);
  f.parts.outbox.post(protocol::Event{protocol::Event::Scenes{}});
  f.settings.close();
  EXPECT_FALSE(f.screens.settings());
  const std::vector<protocol::Event> queued = f.parts.outbox.take();
  ASSERT_EQ(queued.size(), 1u);
  // The omnibar context: the open scene's layer rows (none here).
  EXPECT_EQ(queued[0], protocol::Event{protocol::Event::Layers{}});
}

// Over the welcome screen (as the window shows it, without an access) and
// during a gesture the settings screen does not open.
TEST(ScreenUpkeep, SettingsOpenOnlyOverTheEditor) {
  ScreenUpkeepFixture welcome;
  welcome.screens.show_welcome(base::channel<WelcomeJob>().first);
  welcome.settings.open();
  EXPECT_FALSE(welcome.screens.settings());
  ScreenUpkeepFixture editor;
  ASSERT_TRUE(editor.parts.session.begin_gesture({}).has_value());
  editor.settings.open();
  EXPECT_FALSE(editor.screens.settings());
}

// The window hands the settings screen a stored preference's theme
// (`set_theme`, as `EditorWindow::set_preferences` does) and the upkeep
// rebuilds the screen's model from it.
TEST(SettingsModel, TheOpenScreenShowsTheShortcutsTheStatusAndTheTheme) {
  ScreenUpkeepFixture f;
  f.settings.set_theme(ThemeChoice::Light);
  f.settings.open();
  ASSERT_TRUE(f.screens.settings());
  const auto& opened = f.screens.settings()->model();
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

  f.screens.set_preference_status("Theme preference could not be saved");
  f.settings.set_theme(ThemeChoice::System);
  f.upkeep.rebuild_overlay_bands();
  const auto& rebuilt = f.screens.settings()->model();
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->status, "Theme preference could not be saved");
  EXPECT_EQ(rebuilt->theme.value, application::ThemeChoice::Value::System);
  EXPECT_EQ(rebuilt->shortcuts, opened->shortcuts);

  // A new settings screen starts with an empty status.
  f.settings.close();
  f.settings.open();
  ASSERT_TRUE(f.screens.settings() && f.screens.settings()->model());
  EXPECT_EQ(f.screens.settings()->model()->status, "");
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
