/*
 * Checks the settings window with a fixed-advance measure in place of a text engine. The fixture
 * owns a model, the `Settings` under test and the measure, and it builds and lays out once on
 * construction. Tests then send keys or pointer events, or write the model or the section
 * directly, and build again before they read boxes. Boxes come from the last layout, so a change
 * without a build would be checked against old geometry. Requests to the host come back as
 * intents, while section and scroll changes are read from `Settings` itself.
 */
#include "ui/bands/settings/settings.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;
using florn::application::ThemeChoice;
using Value = ThemeChoice::Value;

struct Window {
  // The size has to be set before the first build, because that build already lays the window out.
  explicit Window(SettingsModel m = {}, florn::base::Vec2 size = {760, 520}) : model(std::move(m)) {
    settings.size = size;
    build();
  }
  // Layout runs even when `rebuild` answers false; the result tells only whether the rebuild found
  // a change.
  bool build() {
    const bool built = settings.rebuild(model);
    settings.surface.layout(measure);
    return built;
  }
  // A missing role fails the test without stopping it: the caller goes on with an empty box.
  [[nodiscard]] Rect bounds(std::string_view role) const {
    const auto box = settings.surface.bounds_of(role_id(role));
    EXPECT_TRUE(box.has_value()) << role;
    return box.value_or(Rect{});
  }
  [[nodiscard]] bool has(std::string_view role) const { return settings.surface.scene.node(role_id(role)) != nullptr; }
  std::vector<Intent> key(KeyName name, Modifiers modifiers = {}) {
    auto intents = settings.key(KeyEvent::named(name, modifiers));
    // Builds only when the event left the settings dirty, so the boxes a test reads next belong to
    // the new state.
    if (settings.dirty) build();
    return intents;
  }
  // Only the release's intents are returned; whatever the press answers is dropped.
  std::vector<Intent> click(float x, float y) {
    settings.pointer(PointerEvent::press(x, y));
    auto intents = settings.pointer(PointerEvent::release(x, y));
    if (settings.dirty) build();
    return intents;
  }

  SettingsModel model;
  Settings settings;
  florn::ui::testing::FixedAdvanceMeasure measure;
};

TEST(Settings, ArrowsOnTheTabsWrapThroughTheSections) {
  Window window;
  EXPECT_EQ(window.settings.surface.focused, role_id("settings/tab/account"));
  // Account is the first section and About the last, so Up wraps backwards. Changing the section
  // answers no intent.
  EXPECT_TRUE(window.key(KeyName::ArrowUp).empty());
  EXPECT_EQ(window.settings.section, Settings::About);
  EXPECT_EQ(window.settings.surface.focused, role_id("settings/tab/about"));
  EXPECT_EQ(window.settings.surface.roles.get(role_id("settings/tab/about"))->selected, Tri::On);
  EXPECT_EQ(window.settings.surface.roles.get(role_id("settings/tab/account"))->selected, Tri::Off);
  window.key(KeyName::ArrowDown);
  EXPECT_EQ(window.settings.section, Settings::Account);
  // Counted from the open section, not from the focused tab.
  window.settings.surface.focused = role_id("settings/tab/billing");
  window.key(KeyName::ArrowDown);
  EXPECT_EQ(window.settings.section, Settings::Appearance);
  EXPECT_EQ(window.key(KeyName::Escape), std::vector<Intent>{Intent::CloseSettings{}});
}

TEST(Settings, SmallWindowSizes) {
  SettingsModel model;
  Window window(model, {700, 400});
  EXPECT_EQ(window.bounds("settings"), (Rect{0, 0, 700, 400}));
  // The panel is 181 narrower than the window and the row 48 narrower than the panel: 700 - 181 =
  // 519, 519 - 48 = 471.
  EXPECT_EQ(window.bounds("settings/panel").width, 519.0F);
  EXPECT_EQ(window.bounds("settings/account/row").width, 471.0F);
  // The section is written directly, not through a key or a click, so the test marks the settings
  // dirty itself.
  window.settings.section = Settings::Appearance;
  window.settings.dirty = true;
  window.build();
  EXPECT_EQ(window.bounds("settings/theme/light").width, 101.0F);
  EXPECT_EQ(window.bounds("settings/theme/system").width, 101.0F);

  // A larger window keeps the box at 760 by 520 and centres it: (1000 - 760) / 2 = 120 and (600 -
  // 520) / 2 = 40.
  Window centred(model, {1000, 600});
  EXPECT_EQ(centred.bounds("settings"), (Rect{120, 40, 760, 520}));
}

// Closing takes a press and a release that both fall outside, so a drag across the edge in either
// direction keeps the settings open.
TEST(Settings, PressesOutsideThePanelClose) {
  Window window;
  const Rect panel = window.bounds("settings");
  // Press inside, release outside: stays.
  window.settings.pointer(PointerEvent::press(panel.x + 300, panel.y + 100));
  EXPECT_TRUE(window.settings.pointer(PointerEvent::release(panel.x - 10, panel.y - 10)).empty());
  // Press outside, release inside: stays; both outside: closes.
  window.settings.pointer(PointerEvent::press(panel.x - 10, 5));
  EXPECT_TRUE(window.settings.pointer(PointerEvent::release(panel.x + 300, panel.y + 100)).empty());
  window.settings.pointer(PointerEvent::press(panel.x - 10, 5));
  // Cancel forgets the outside press, so the release after it has no partner and closes nothing.
  window.settings.pointer(PointerEvent::cancel());
  EXPECT_TRUE(window.settings.pointer(PointerEvent::release(panel.x - 10, 5)).empty());
  EXPECT_EQ(window.click(panel.x - 10, 5), std::vector<Intent>{Intent::CloseSettings{}});
  // A click on a sidebar tab opens its section.
  const Rect tab = window.bounds("settings/tab/shortcuts");
  EXPECT_TRUE(window.click(tab.x + 20, tab.y + 10).empty());
  EXPECT_EQ(window.settings.section, Settings::Shortcuts);
}

TEST(Settings, ThemeFollowsTheChoice) {
  // Light and Dark are paired with the opposite system flag to show that they ignore it; System is
  // tried with both values and follows it.
  const struct {
    Value theme;
    bool system_dark;
    bool dark;
  } cases[] = {
      {Value::Light, true, false}, {Value::Dark, false, true}, {Value::System, false, false}, {Value::System, true, true}};
  for (const auto& c : cases) {
    SettingsModel model;
    model.theme = ThemeChoice{c.theme};
    model.system_dark = c.system_dark;
    Window window(model);
    EXPECT_EQ(window.settings.surface.palette, Palette::of(c.dark));
  }

  SettingsModel model;
  model.theme = ThemeChoice{Value::Dark};
  Window window(model);
  window.settings.section = Settings::Appearance;
  window.settings.dirty = true;
  window.build();
  EXPECT_EQ(window.settings.surface.roles.get(role_id("settings/theme/dark"))->selected, Tri::On);
  EXPECT_EQ(window.settings.surface.roles.get(role_id("settings/theme/light"))->selected, Tri::Off);
  const Rect light = window.bounds("settings/theme/light");
  EXPECT_EQ(window.click(light.x + 5, light.y + 5),
            std::vector<Intent>{Intent::SetTheme{ThemeChoice{Value::Light}}});
}

// Each line is 16 points high: 268 newlines and a final "z" make 269 lines, and 269 * 16 = 4304. A
// trailing newline ends a line without starting another, so "a\nb\nc\n" stays at 48.
TEST(Settings, NoticesRowsGrowWithTheirLines) {
  const struct {
    std::string notices;
    float height;
  } cases[] = {
      {"a\nb", 32},
      {"a\nb\nc", 48},
      {"a\nb\nc\n", 48},
      {std::string(268, '\n') + "z", 4304},
  };
  for (const auto& c : cases) {
    SettingsModel model;
    model.about.notices = c.notices;
    Window window(model);
    window.settings.section = Settings::About;
    window.settings.dirty = true;
    window.build();
    EXPECT_EQ(window.bounds("settings/about/notices-row").height, c.height);
  }
  EXPECT_EQ(Settings::notice_lines(""), 0U);
  EXPECT_EQ(Settings::notice_lines("\n"), 1U);
}

TEST(Settings, ContentPanelScrollsWithinItsContent) {
  SettingsModel model;
  model.about.notices = std::string(99, '\n') + "end";  // 100 lines: 1600 points
  Window window(model);
  window.settings.section = Settings::About;
  window.settings.dirty = true;
  window.build();
  // Tab reaches the focusable panel after the five tabs.
  for (int i = 0; i < 5; ++i) window.key(KeyName::Tab);
  EXPECT_EQ(window.settings.surface.focused, role_id("settings/panel"));
  // With the panel focused the arrows scroll instead of changing the section; at the top, Up has
  // nowhere to go.
  window.key(KeyName::ArrowUp);
  EXPECT_EQ(window.settings.scroll, 0.0F);
  window.key(KeyName::ArrowDown);
  EXPECT_EQ(window.settings.scroll, 28.0F);
  // 520 is the height of the window here, so the furthest scroll shows the last 520 points of the
  // content.
  const float limit = window.bounds("settings/content").height - 520.0F;
  const Rect panel = window.bounds("settings/panel");
  window.settings.pointer(PointerEvent::scroll(1e6F, panel.x, panel.y));
  EXPECT_EQ(window.settings.scroll, limit);
  // A NaN delta has to be dropped before any clamp: ordered comparisons with NaN are false, so
  // `std::clamp` would pass it on into the scroll.
  window.settings.pointer(PointerEvent::scroll(std::numeric_limits<float>::quiet_NaN(), panel.x, panel.y));
  EXPECT_EQ(window.settings.scroll, limit);
  // A new section starts at the top.
  window.settings.surface.focused = role_id("settings/tab/about");
  // With focus back on a tab, Down changes the section again, here wrapping from About to Account.
  window.key(KeyName::ArrowDown);
  EXPECT_EQ(window.settings.scroll, 0.0F);
}

TEST(Settings, SectionsShowTheirRows) {
  SettingsModel model;
  // Groups follow the first appearance of their name while rows keep their index in the model:
  // Tools takes rows 0 and 2, Edit takes row 1, so row 2 stands above row 1.
  model.shortcuts = {{"Tools", "Frame", "F"}, {"Edit", "Undo", "\u2318Z"}, {"Tools", "Pen", "P"}};
  model.account_unavailable = true;
  Window window(model);
  EXPECT_EQ(window.settings.surface.scene.node(role_id("settings/account/message"))->data.get_if<florn::domain::Text>()->content(),
            "Account service unavailable. The editor works offline.");
  window.settings.section = Settings::Shortcuts;
  window.settings.dirty = true;
  window.build();
  const auto parent_of = [&](std::string_view role) {
    return *window.settings.surface.scene.node(role_id(role))->parent;
  };
  EXPECT_EQ(parent_of("settings/shortcut/0"), role_id("settings/shortcuts/group/0"));
  EXPECT_EQ(parent_of("settings/shortcut/2"), role_id("settings/shortcuts/group/0"));
  EXPECT_EQ(parent_of("settings/shortcut/1"), role_id("settings/shortcuts/group/1"));
  EXPECT_LT(window.bounds("settings/shortcut/2").y, window.bounds("settings/shortcut/1").y);

  SettingsModel empty;
  Window blank(empty);
  blank.settings.section = Settings::Shortcuts;
  blank.settings.dirty = true;
  blank.build();
  EXPECT_FALSE(blank.has("settings/shortcuts/group/0"));
  // Without shortcuts no row adds a control after the panel, so the panel closes the list.
  EXPECT_EQ(blank.settings.surface.controls.back().first, role_id("settings/panel"));
  // Billing carries the not-built look.
  EXPECT_EQ(blank.settings.surface.roles.get(role_id("settings/tab/billing/label"))->tooltip, "unbuilt");
}

// The constructor has already built once, so an untouched model answers false at once; after an
// edit only the next build answers true.
TEST(Settings, RebuildsOnlyOnChange) {
  Window window;
  EXPECT_FALSE(window.build());
  window.model.status = "Saved";
  EXPECT_TRUE(window.build());
  window.model.shortcuts.push_back({"Tools", "Frame", "F"});
  EXPECT_TRUE(window.build());
  EXPECT_FALSE(window.build());
}

}  // namespace FLORN_UNIT
