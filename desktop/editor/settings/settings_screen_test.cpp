// The settings screen without a window: when it may open over the editor
// and what it asks of the editor on the way, the theme a choice leaves and
// applies, what a stored theme's answer shows, and the notice's three
// seconds.

#include "editor/settings/settings_screen.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "editor/screens/screens.hpp"
#include "editor/settings/screen_upkeep.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/workers/preferences_queue.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

// Records the calls to the host and to the screens' upkeep in order; no
// preferences thread takes the theme.
struct RecordingHost final : SettingsHost, UpkeepActions, PreferencesQueue {
  // One list serves all the interfaces, so a test can check the order of calls across the host and
  // the upkeep.
  std::vector<std::string> calls;
  void settings_takes_keyboard() override { calls.emplace_back("keyboard"); }
  void rebuild_overlay_bands() override { calls.emplace_back("rebuild"); }
  void apply_theme() override { calls.emplace_back("theme"); }
  void reset_outbox() override { calls.emplace_back("outbox"); }
  // Refuses the theme and records nothing, so the call lists in the tests show no trace of a save.
  bool save_theme(application::preferences::ThemeChoice) override { return false; }
};

// `settings` is declared last because its initializer binds references to the members above it.
// `system` and `onboarding` are bound too, so a test can change them after construction and the
// screen sees the new value.
struct SettingsFixture {
  ContextFixture parts;
  Screens screens;
  RecordingHost host;
  std::optional<shell::Theme> system;
  bool onboarding = false;
  // The one `host` stands in three places: as preferences queue, settings host and upkeep.
  SettingsScreen settings{parts.context, host, screens, host, host, system, onboarding};
};

// Each case but the first sets up one of the conditions that `open` tests, so a dropped condition
// fails under its own case number.
TEST(SettingsScreen, OpensOnlyOverTheIdleEditorAndTakesTheKeyboardFirst) {
  enum class Block { None, Welcome, Settings, Onboarding, Gesture };
  struct Case {
    Block block;
    bool opens;
  };
  for (const Case c : {Case{Block::None, true}, Case{Block::Welcome, false}, Case{Block::Settings, false},
                       Case{Block::Onboarding, false}, Case{Block::Gesture, false}}) {
    // A new fixture for each case keeps one case's blocking state out of the next.
    SettingsFixture f;
    switch (c.block) {
      case Block::None: break;
      case Block::Welcome: f.screens.show_welcome(base::channel<WelcomeJob>().first); break;
      // Opened directly on `Screens`, which bypasses `SettingsScreen::open` and leaves the call
      // list empty for the check below.
      case Block::Settings: f.screens.open_settings(); break;
      case Block::Onboarding: f.onboarding = true; break;
      case Block::Gesture: ASSERT_TRUE(f.parts.session.begin_gesture({})); break;
    }
    // Counted after the setup, so that only redraws requested by `open` are compared.
    const int redraws = f.parts.redraws.count;
    f.settings.open();
    const int block = static_cast<int>(c.block);
    if (c.opens) {
      EXPECT_EQ(f.screens.kind(), ScreenKind::Settings) << block;
      EXPECT_EQ(f.host.calls, (std::vector<std::string>{"keyboard", "rebuild"})) << block;
      EXPECT_EQ(f.parts.redraws.count, redraws + 1) << block;
    } else {
      // A refused opening must not have taken the keyboard either, since the editor stays in use.
      EXPECT_TRUE(f.host.calls.empty()) << block;
      EXPECT_EQ(f.parts.redraws.count, redraws) << block;
    }
  }
}

TEST(SettingsScreen, ClosingEmptiesTheOutboxOnlyWhenItWasOpen) {
  SettingsFixture f;
  f.settings.close();
  EXPECT_TRUE(f.host.calls.empty());
  f.settings.open();
  // Drops the "keyboard" and "rebuild" entries of the opening, leaving only what closing asks for.
  f.host.calls.clear();
  f.settings.close();
  EXPECT_FALSE(f.screens.settings());
  EXPECT_EQ(f.host.calls, std::vector<std::string>{"outbox"});
}

TEST(SettingsScreen, AStoredThemesAnswerShowsItsFailureOnTheOpenScreenAndClearsItOnSuccess) {
  SettingsFixture f;
  f.settings.open();
  f.host.calls.clear();
  f.settings.receive_theme_saved(std::unexpected(std::string("disk full")));
  EXPECT_EQ(f.screens.preference_status(), "disk full");
  f.settings.receive_theme_saved({});
  EXPECT_EQ(f.screens.preference_status(), "") << "a later success clears the failure";
  EXPECT_EQ(f.host.calls, (std::vector<std::string>{"rebuild", "rebuild"})) << "the bands show each answer";

  // A second fixture whose screen is not open when the answer arrives, so the failure text has no
  // screen to go to.
  SettingsFixture closed;
  closed.settings.receive_theme_saved(std::unexpected(std::string("disk full")));
  closed.settings.open();
  EXPECT_EQ(closed.screens.preference_status(), "") << "an answer while the screen is closed is not kept";
}

TEST(SettingsScreen, AChosenThemeIsKeptThenApplied) {
  using Preference = application::preferences::ThemeChoice;
  using Value = application::ThemeChoice::Value;
  struct Case {
    Value chosen;
    Preference kept;
  };
  SettingsFixture f;
  EXPECT_EQ(f.settings.theme(), Preference::System);
  // The order makes each step a real change from the one before: System to Dark, Dark to Light,
  // Light to System.
  for (const Case c : {Case{Value::Dark, Preference::Dark}, Case{Value::Light, Preference::Light},
                       Case{Value::System, Preference::System}}) {
    f.host.calls.clear();
    // No preferences worker runs here: nothing is stored, the theme still applies.
    f.settings.choose_theme(application::ThemeChoice{c.chosen});
    EXPECT_EQ(f.settings.theme(), c.kept);
    // Exactly one call is expected: choosing a theme does not ask the upkeep for a rebuild itself.
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"theme"});
  }
  // The model shows the kept preference; an unknown system appearance is dark.
  f.settings.choose_theme(application::ThemeChoice{Value::Light});
  EXPECT_EQ(f.settings.model().theme.value, Value::Light);
  EXPECT_TRUE(f.settings.model().system_dark);
  // The screen is not told of this change. The next `model()` reads it through the reference.
  f.system = shell::Theme::light;
  EXPECT_FALSE(f.settings.model().system_dark);
}

TEST(SettingsScreen, TheNoticeGoesAfterThreeSeconds) {
  SettingsFixture f;
  // No notice has been shown yet, so there is no deadline to pass.
  EXPECT_FALSE(f.settings.expire_notice(std::chrono::steady_clock::now()));
  // Read before `show_notice`, so the notice's own clock reading cannot be earlier and the
  // deadline is at least three seconds after this.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(f.settings.show_notice(2).encode(), "ok");
  ASSERT_TRUE(f.settings.notice_deadline());
  const Instant deadline = *f.settings.notice_deadline();
  EXPECT_GE(deadline, before + std::chrono::seconds(3));
  EXPECT_EQ(f.host.calls, std::vector<std::string>{"rebuild"});
  // One millisecond early and then the deadline itself pin down the boundary. The time is passed
  // in, so the test need not wait.
  EXPECT_FALSE(f.settings.expire_notice(deadline - std::chrono::milliseconds(1)));
  EXPECT_TRUE(f.settings.notice_deadline());
  EXPECT_TRUE(f.settings.expire_notice(deadline));
  EXPECT_FALSE(f.settings.notice_deadline());
  // The same instant a second time gives false, because the notice has already gone.
  EXPECT_FALSE(f.settings.expire_notice(deadline));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
