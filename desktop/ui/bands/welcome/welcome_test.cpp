/*
 * Checks the welcome window from outside, by rebuilding it from hand-made models, laying it out
 * with fixed glyph widths and then reading its scene, roles, controls and returned intents. The
 * `Window` fixture keeps the order the window needs: scroll, rebuild, layout, then input. Input
 * changes the window's own state at once, but the scene follows only at the next rebuild, so tests
 * that look at the scene after a key or a scroll rebuild first. The first group covers what gets
 * built, the `WelcomeInput` group how keys, wheel and text editing behave.
 */
#include "ui/bands/welcome/welcome.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;
using florn::domain::Text;

// Names and paths are derived from the index, so two calls with the same arguments give equal
// models. The default `missing_at` matches no row.
WelcomeModel with_recents(std::size_t n, std::size_t missing_at = SIZE_MAX) {
  WelcomeModel model;
  for (std::size_t i = 0; i < n; ++i) {
    model.recents.push_back(RecentRow{fmt::format("Project {}", i), fmt::format("/home/ada/p{}.florn", i), i == missing_at});
  }
  return model;
}

// Holds a window together with the measure that lays it out, and looks things up by role text
// instead of node id.
struct Window {
  explicit Window(const WelcomeModel& model, float scroll = 0.0F) {
    // Must come before `rebuild`, which picks the rows to build from the scroll position.
    welcome.scroll = scroll;
    welcome.rebuild(model);
    welcome.surface.layout(measure);
  }
  bool rebuild(const WelcomeModel& model) {
    const bool built = welcome.rebuild(model);
    // Runs even when nothing was rebuilt, so bounds can be read after either result.
    welcome.surface.layout(measure);
    return built;
  }
  [[nodiscard]] bool has(std::string_view role) const { return welcome.surface.scene.node(role_id(role)) != nullptr; }
  [[nodiscard]] const RoleEntry* entry(std::string_view role) const { return welcome.surface.roles.get(role_id(role)); }
  // The role must exist and be a text node; neither is checked before the dereference.
  [[nodiscard]] std::string text(std::string_view role) const {
    return welcome.surface.scene.node(role_id(role))->data.get_if<Text>()->content();
  }
  [[nodiscard]] bool is_control(std::string_view role) const {
    for (const auto& control : welcome.surface.controls) {
      if (control.first == role_id(role)) return true;
    }
    return false;
  }
  // Gives none both for a role that is no control and for a control with another kind of action,
  // such as "Create" with its local code.
  [[nodiscard]] std::optional<Intent> intent_of(std::string_view role) const {
    for (const auto& [id, action] : welcome.surface.controls) {
      if (id != role_id(role)) continue;
      if (const auto* use = std::get_if<SurfaceAction::UseIntent>(&action.kind)) return use->intent;
    }
    return std::nullopt;
  }
  std::vector<Intent> key(KeyName name, Modifiers modifiers = {}) {
    return welcome.key(KeyEvent::named(name, modifiers));
  }
  // Presses and releases at the centre of the role's box. Only the release's intents are returned;
  // those of the press are dropped.
  std::vector<Intent> click(std::string_view role) {
    const auto box = welcome.surface.bounds_of(role_id(role));
    EXPECT_TRUE(box.has_value()) << role;
    const float x = box->x + box->width / 2;
    const float y = box->y + box->height / 2;
    welcome.pointer(PointerEvent::press(x, y));
    return welcome.pointer(PointerEvent::release(x, y));
  }

  Welcome welcome;
  florn::ui::testing::FixedAdvanceMeasure measure;
};

TEST(Welcome, RecentRowsNearTheVisibleBandAreBuilt) {
  Window window(with_recents(100), 480);
  for (std::size_t i = 0; i < 100; ++i) {
    // Scroll 480 puts row 10 at the top, and 432 / 48 = 9 rows fit, so 10 to 18 are visible. Two
    // more on each side give 8 to 20.
    EXPECT_EQ(window.has(fmt::format("welcome/recent/{}", i)), i >= 8 && i < 21) << i;
  }
  const auto* rows = window.welcome.surface.scene.node(role_id("welcome/recent-rows"));
  // The first built row, 8, starts at 8 * 48 = 384, which is 96 above the scroll position of 480.
  EXPECT_EQ(rows->transform.translation.y, -96.0F);
  EXPECT_EQ(window.intent_of("welcome/recent/9"), Intent{Intent::OpenRecent{9}});
  EXPECT_EQ(window.entry("welcome/recent/9")->name, "Project 9");

  window.welcome.scroll = 5000;
  window.welcome.dirty = true;
  window.rebuild(with_recents(100));
  // The rebuild clamps to the content height less the list height: 100 * 48 - 432 = 4368.
  EXPECT_EQ(window.welcome.scroll, 4368.0F);
  EXPECT_TRUE(window.has("welcome/recent/99"));

  // With no rows the scroll is reset to 0 and a message takes the place of the list.
  Window empty(with_recents(0), 300);
  EXPECT_EQ(empty.welcome.scroll, 0.0F);
  EXPECT_EQ(empty.text("welcome/empty"), "No projects yet");
  EXPECT_EQ(empty.welcome.surface.bounds_of(role_id("welcome/empty"))->y, 24.0F + 208.0F);
  EXPECT_FALSE(empty.has("welcome/recents"));
}

TEST(Welcome, MissingRowOffersAGrant) {
  Window window(with_recents(3, 1));
  // The row with the "missing" label leaves less width for its lines than a plain row does.
  EXPECT_EQ(window.welcome.surface.bounds_of(role_id("welcome/recent/1/lines"))->width, 300.0F);
  EXPECT_EQ(window.welcome.surface.bounds_of(role_id("welcome/recent/0/lines"))->width, 367.0F);
  EXPECT_EQ(window.text("welcome/recent/1/missing"), "missing");
  EXPECT_FALSE(window.has("welcome/recent/0/missing"));
  // `OfferGrant` carries no row index, unlike `OpenRecent`.
  EXPECT_EQ(window.intent_of("welcome/recent/1"), Intent{Intent::OfferGrant{}});
  EXPECT_EQ(window.click("welcome/recent/1"), std::vector<Intent>{Intent::OfferGrant{}});
  EXPECT_EQ(window.click("welcome/recent/2"), std::vector<Intent>{Intent::OpenRecent{2}});
}

// The button is a control only with a name that is more than white space, a folder, and no work
// under way. A disabled button keeps its role entry but leaves the control list, so both are
// checked.
TEST(Welcome, CreateNeedsANameAndAFolder) {
  const struct {
    const char* name;
    std::optional<std::string> folder;
    bool busy;
    bool enabled;
  } cases[] = {
      {"Poster", "/home/ada", false, true},
      {"   ", "/home/ada", false, false},
      {"\u00A0\u3000\u2003", "/home/ada", false, false},
      {"\u00A0Poster\u3000", "/home/ada", false, true},
      {"", "/home/ada", false, false},
      {"Poster", std::nullopt, false, false},
      {"Poster", "/home/ada", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WelcomeModel model;
    model.creating = true;
    model.project_name = c.name;
    model.folder = c.folder;
    model.busy = c.busy;
    Window window(model);
    EXPECT_EQ(window.is_control("welcome/create"), c.enabled);
    EXPECT_EQ(window.entry("welcome/create")->disabled, !c.enabled);
    EXPECT_EQ(window.text("welcome/folder/path"), c.folder.value_or("No folder chosen"));
  }
}

TEST(Welcome, BusyDisablesEveryControl) {
  WelcomeModel model = with_recents(3);
  model.busy = true;
  Window window(model);
  // With no controls left, neither pointer nor keyboard can start anything, while the role entries
  // still report the loading state.
  EXPECT_TRUE(window.welcome.surface.controls.empty());
  for (const std::string_view role : {"welcome/new", "welcome/open", "welcome/connect", "welcome/recent/0"}) {
    EXPECT_TRUE(window.entry(role)->loading) << role;
  }
  model.creating = true;
  window.rebuild(model);
  EXPECT_TRUE(window.welcome.surface.controls.empty());
  EXPECT_TRUE(window.entry("welcome/name")->loading);
}

TEST(Welcome, RecoveryQuestionWithoutSavedDocument) {
  WelcomeModel model = with_recents(2);
  // The fields are positional: saved time, recovered name, saved name, recovered time. A missing
  // saved name is what takes "Open saved" out of the controls, and a missing saved time shows as
  // empty text.
  model.recovery = RecoveryQuestion{std::nullopt, "Poster", std::nullopt, 0};
  Window window(model);
  EXPECT_EQ(window.text("welcome/recovery/recovered-name"), "Recovered: Poster");
  EXPECT_EQ(window.text("welcome/recovery/recovered-time"), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(window.text("welcome/recovery/saved-name"), "Saved: No saved document");
  EXPECT_EQ(window.text("welcome/recovery/saved-time"), "");
  EXPECT_FALSE(window.is_control("welcome/recovery/saved"));
  // Only the dialog's own controls can be reached.
  EXPECT_FALSE(window.is_control("welcome/new"));
  EXPECT_FALSE(window.is_control("welcome/recent/0"));
  EXPECT_EQ(window.intent_of("welcome/recovery/both"), Intent{Intent::KeepBoth{}});

  // A time this large is shown as the plain millisecond count with its unit instead of a calendar
  // date.
  model.recovery = RecoveryQuestion{8640000000000001, "Poster", "Poster saved", 8640000000000001};
  window.rebuild(model);
  EXPECT_EQ(window.text("welcome/recovery/recovered-time"), "8640000000000001 ms UTC");
  EXPECT_EQ(window.text("welcome/recovery/saved-time"), "8640000000000001 ms UTC");
  EXPECT_EQ(window.intent_of("welcome/recovery/saved"), Intent{Intent::OpenSaved{}});
}

TEST(Welcome, GrantDialogFocusesGrant) {
  WelcomeModel model = with_recents(2);
  model.grant_path = "/srv/projects";
  Window window(model);
  // The rebuild itself moves focus to the confirming button, so Enter answers the dialog without a
  // Tab first.
  EXPECT_EQ(window.welcome.surface.focused, role_id("welcome/grant/confirm"));
  EXPECT_EQ(window.text("welcome/grant/path"), "/srv/projects");
  EXPECT_EQ(window.welcome.surface.controls.size(), 2U);
  EXPECT_EQ(window.key(KeyName::Enter), std::vector<Intent>{Intent::ConfirmGrant{}});
}

TEST(Welcome, RebuildsOnlyWhenSomethingChanged) {
  Window window(with_recents(5));
  // The model is a new object with equal contents, so the comparison is by value.
  EXPECT_FALSE(window.rebuild(with_recents(5)));
  WelcomeModel renamed = with_recents(5);
  // One changed path is enough, although `revision` stays the same.
  renamed.recents[4].path = "/elsewhere";
  EXPECT_TRUE(window.rebuild(renamed));
  // The flag forces a rebuild for an equal model, and the rebuild clears it.
  window.welcome.dirty = true;
  EXPECT_TRUE(window.rebuild(renamed));
  EXPECT_FALSE(window.welcome.dirty);
}

TEST(WelcomeInput, ArrowsMoveAmongRecentRowsAndScroll) {
  Window window(with_recents(10));
  window.welcome.surface.focused = role_id("welcome/recent/8");
  EXPECT_TRUE(window.key(KeyName::ArrowDown).empty());
  EXPECT_EQ(window.welcome.surface.focused, role_id("welcome/recent/9"));
  // Row 9 ends at 10 * 48 = 480, and 480 - 432 = 48 brings that end to the bottom of the list.
  EXPECT_EQ(window.welcome.scroll, 48.0F);
  EXPECT_TRUE(window.welcome.dirty);
  window.rebuild(with_recents(10));
  // Focus survives the rebuild, so Enter opens the row that the arrow reached.
  EXPECT_EQ(window.welcome.surface.focused, role_id("welcome/recent/9"));
  EXPECT_EQ(window.key(KeyName::Enter), std::vector<Intent>{Intent::OpenRecent{9}});

  // The last row hands ArrowDown to the shared handling (which ignores it)
  // and Tab to the control list, which wraps to the first control.
  EXPECT_TRUE(window.key(KeyName::ArrowDown).empty());
  EXPECT_EQ(window.welcome.surface.focused, role_id("welcome/recent/9"));
  window.key(KeyName::Tab);
  EXPECT_EQ(window.welcome.surface.focused, role_id("welcome/new"));

  window.welcome.surface.focused = role_id("welcome/recent/1");
  window.welcome.scroll = 200;
  window.key(KeyName::ArrowUp);
  EXPECT_EQ(window.welcome.surface.focused, role_id("welcome/recent/0"));
  // Row 0 starts at 0, above the scroll of 200, so the list moves up to its top.
  EXPECT_EQ(window.welcome.scroll, 0.0F);
}

TEST(WelcomeInput, EscapeAnswersOnlyAPendingGrant) {
  Window plain(with_recents(2));
  EXPECT_TRUE(plain.key(KeyName::Escape).empty());

  WelcomeModel grant = with_recents(2);
  grant.grant_path = "/srv";
  Window granting(grant);
  EXPECT_EQ(granting.key(KeyName::Escape), std::vector<Intent>{Intent::CancelWelcome{}});

  // Copied from `grant`, so both questions are pending at once and the recovery question has to
  // win over the Escape that would cancel the grant.
  WelcomeModel recovery = grant;
  recovery.recovery = RecoveryQuestion{};
  Window recovering(recovery);
  EXPECT_TRUE(recovering.key(KeyName::Escape).empty());
}

TEST(WelcomeInput, NameFieldEditsThroughTheSession) {
  WelcomeModel model;
  model.creating = true;
  model.project_name = "Poster";
  model.folder = "/home/ada";
  Window window(model);
  window.welcome.surface.focused = role_id("welcome/name");
  // Typing into a focused field starts the edit; `begin` selects the whole
  // text, so the typed letter replaces it.
  EXPECT_EQ(window.welcome.key(KeyEvent::typed("a")), std::vector<Intent>{Intent::ProjectNameEdited{"a"}});
  EXPECT_TRUE(window.welcome.editing);
  EXPECT_EQ(window.welcome.key(KeyEvent::typed("b")), std::vector<Intent>{Intent::ProjectNameEdited{"ab"}});
  // Escape ends the edit, keeps the text and closes nothing.
  EXPECT_TRUE(window.key(KeyName::Escape).empty());
  EXPECT_FALSE(window.welcome.editing);
  EXPECT_EQ(window.welcome.name_text, "ab");

  // A rebuild with the same revision keeps the typed text; Create is on.
  window.welcome.dirty = true;
  // The model still says "Poster", but its revision is unchanged, so the name is not taken from it
  // again.
  window.rebuild(model);
  EXPECT_EQ(window.welcome.name_text, "ab");
  window.welcome.surface.focused = role_id("welcome/create");
  // "Create" sends the window's own text, not the model's older "Poster".
  EXPECT_EQ(window.key(KeyName::Enter), std::vector<Intent>{Intent::CreateProject{"ab"}});
  window.welcome.surface.focused = role_id("welcome/choose");
  EXPECT_EQ(window.key(KeyName::Space), std::vector<Intent>{Intent::ChooseFolder{"ab"}});

  // A new revision takes the window's text again and ends the edit.
  model.revision = 1;
  window.rebuild(model);
  EXPECT_EQ(window.welcome.name_text, "Poster");
}

TEST(WelcomeInput, TabIntoTheFieldBeginsEditing) {
  WelcomeModel model;
  model.creating = true;
  model.project_name = "Poster";
  Window window(model);
  window.welcome.surface.focused = role_id("welcome/connect");
  EXPECT_TRUE(window.key(KeyName::Tab).empty());
  EXPECT_EQ(window.welcome.surface.focused, role_id("welcome/name"));
  EXPECT_TRUE(window.welcome.editing);
  // All six letters of "Poster" are selected, so typing after Tab replaces the name.
  EXPECT_EQ(window.welcome.session()->selection(), (std::pair<std::size_t, std::size_t>{0, 6}));
}

TEST(WelcomeInput, TextContextAndCaretPlacement) {
  WelcomeModel model;
  model.creating = true;
  model.project_name = "Poster";
  Window window(model);
  const auto field = *window.welcome.surface.bounds_of(role_id("welcome/name"));
  // One unit left of the field is outside it, so no edit starts, and the caret call that follows
  // is refused for that reason.
  EXPECT_FALSE(window.welcome.text_context(field.x - 1, field.y).has_value());
  EXPECT_FALSE(window.welcome.place_text(field.x + 20, field.y + 10, false, false, window.measure));
  // The whole text is selected by the edit's start, so it can be copied.
  EXPECT_EQ(window.welcome.text_context(field.x, field.y), std::optional<bool>(true));
  EXPECT_TRUE(window.welcome.editing);
  // The point lies 12 + 2 * 6.5 = 25 right of the field's edge, two glyph widths into the text, so
  // the caret lands after the second letter.
  EXPECT_TRUE(window.welcome.place_text(field.x + 12 + 13 * 0.5F * 2, field.y + 10, false, false, window.measure));
  EXPECT_EQ(window.welcome.session()->caret(), 2U);
}

TEST(WelcomeInput, WheelScrollsTheListButNotUnderADialog) {
  Window window(with_recents(20));
  const auto list = *window.welcome.surface.bounds_of(role_id("welcome/recents"));
  window.welcome.pointer(PointerEvent::scroll(100, list.x, list.y));
  EXPECT_EQ(window.welcome.scroll, 100.0F);
  // Neither event may change the scroll: the first delta is not finite, and the second point lies
  // on the right edge, which is outside the list although the left edge is inside.
  window.welcome.pointer(PointerEvent::scroll(std::numeric_limits<float>::infinity(), list.x, list.y));
  window.welcome.pointer(PointerEvent::scroll(-500, list.x + list.width, list.y));
  EXPECT_EQ(window.welcome.scroll, 100.0F);
  window.welcome.pointer(PointerEvent::scroll(-500, list.x, list.y));
  // 100 - 500 would be negative, so the scroll stops at 0.
  EXPECT_EQ(window.welcome.scroll, 0.0F);

  WelcomeModel grant = with_recents(20);
  grant.grant_path = "/srv";
  Window granting(grant);
  // The same point as before, which scrolled the list when no grant was pending.
  granting.welcome.pointer(PointerEvent::scroll(100, list.x, list.y));
  EXPECT_EQ(granting.welcome.scroll, 0.0F);
}

}  // namespace FLORN_UNIT
