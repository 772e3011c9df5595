// The welcome screen's flow in process, without a native window: intents
// behind the screen's gate, jobs sent to the worker's queue and what an
// ended worker leaves, outcomes, the band's model and the control's
// recovery choice.

#include <gtest/gtest.h>

#include "base/uuid/uuid_generator.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "editor/screens/welcome_state.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::welcome::RecentProject;

// The screen never reaches the port here: jobs stay in the queue.
class UnusedAccess final : public application::welcome::WelcomeAccess {
 public:
  std::string debug_description() const override { return "unused"; }
  base::Result<std::vector<RecentProject>, std::string> recents() const override {
    return std::unexpected(std::string("unused"));
  }
  base::Result<application::documents::ProjectRoot, std::string> grant(const std::filesystem::path&) const override {
    return std::unexpected(std::string("unused"));
  }
  base::Result<application::welcome::OpenedProject, application::documents::DocumentStoreError> open(
      const std::filesystem::path&) const override {
    std::abort();
  }
  base::Result<application::welcome::OpenedProject, std::string> create(const std::filesystem::path&,
                                                                      std::string_view) const override {
    return std::unexpected(std::string("unused"));
  }
};

struct WelcomeFixture {
  std::unique_ptr<EditorWindow> window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  WelcomeFixture() { window->show_welcome(std::make_shared<UnusedAccess>()); }

  const WelcomeScreen& screen() const { return *window->areas().screens.welcome(); }
  // Every job the screen has sent since the last call.
  std::vector<WelcomeJob::Kind> jobs() {
    std::vector<WelcomeJob::Kind> out;
    while (auto job = window->areas().welcome.next_queued_job()) out.push_back(std::move(job->kind));
    return out;
  }
  void intents(std::vector<ui::Intent> list) { window->areas().welcome.intents(std::move(list)); }
  void findings(std::vector<RecentProject> recents, std::optional<RecoveryOffer> offer = std::nullopt,
                bool abandoned = false) {
    window->areas().welcome.apply_outcome(
        WelcomeOutcome{WelcomeOutcome::Findings{WelcomeFindings{std::move(recents), std::move(offer), abandoned}}});
  }
};

RecoveryOffer offer_without_package(const RecoveryId& id) {
  application::recovery::RecoverySummary summary{
      id, "Lost work", 1, std::chrono::system_clock::time_point(std::chrono::milliseconds(1500)), std::nullopt,
      std::nullopt};
  return RecoveryOffer{application::recovery::RecoveredState{domain::Document::untitled(), summary}, std::nullopt,
                       std::nullopt};
}

template <typename T>
bool holds(const std::vector<WelcomeJob::Kind>& jobs, std::size_t at) {
  return at < jobs.size() && std::holds_alternative<T>(jobs[at]);
}

TEST(WelcomeFlow, AJobShowsWorkingAndAnEndedWorkerLeavesTheScreenIdle) {
  WelcomeFixture f;
  f.window->areas().screens.submit_welcome_job(WelcomeJob::Refresh{});
  EXPECT_TRUE(f.screen().busy);
  EXPECT_EQ(f.screen().message, "Working\u2026");
  const auto sent = f.jobs();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(holds<WelcomeJob::Refresh>(sent, 0));

  // Every intent waits while a job is outstanding.
  f.intents({ui::Intent::NewProject{}});
  EXPECT_FALSE(f.screen().new_project);

  f.findings({RecentProject{"/p/Site.florn", true}});
  EXPECT_FALSE(f.screen().busy);
  EXPECT_EQ(f.screen().message, "");
  // The worker ends: its queue's receiving end goes.
  f.window->areas().welcome.drop_job_queue();
  f.intents({ui::Intent::OpenRecent{0}});
  EXPECT_FALSE(f.screen().busy);
  EXPECT_EQ(f.screen().message, "Project worker is unavailable");
}

TEST(WelcomeFlow, WithARecoveryQuestionShownOnlyItsAnswersAct) {
  WelcomeFixture f;
  const RecoveryId id(base::new_v7());
  f.findings({RecentProject{"/p/Site.florn", true}}, offer_without_package(id));
  ASSERT_TRUE(f.screen().question);
  EXPECT_EQ(f.screen().question->display_name, "Lost work");
  EXPECT_EQ(f.screen().question->written_at_millis, 1500u);
  EXPECT_EQ(f.screen().generation, 1u);

  f.intents({ui::Intent::NewProject{}, ui::Intent::OpenRecent{0}, ui::Intent::OfferGrant{},
             ui::Intent::OpenDocument{}, ui::Intent::CreateProject{"x"}, ui::Intent::CancelWelcome{},
             ui::Intent::ProjectNameEdited{"typed"}});
  EXPECT_TRUE(f.jobs().empty());
  EXPECT_FALSE(f.screen().new_project);
  EXPECT_FALSE(f.screen().open_after_grant);
  EXPECT_EQ(f.screen().name, "");

  // "Open the saved one" for a state that names no package sends nothing.
  f.intents({ui::Intent::OpenSaved{}});
  EXPECT_TRUE(f.jobs().empty());
  EXPECT_FALSE(f.screen().busy);

  // The control's choice names the shown offer only while nothing runs.
  EXPECT_TRUE(f.window->areas().screens.recovery_choice(id).has_value());
  EXPECT_EQ(f.window->areas().screens.recovery_choice(RecoveryId(base::new_v7())).error(),
            "Recovery choice is unavailable; the question is unchanged");

  f.intents({ui::Intent::KeepBoth{}, ui::Intent::OpenRecovered{}});
  const auto sent = f.jobs();
  ASSERT_EQ(sent.size(), 1u);  // the second answer finds the screen busy
  ASSERT_TRUE(holds<WelcomeJob::RecoveryChoice>(sent, 0));
  const auto& choice = std::get<WelcomeJob::RecoveryChoice>(sent[0]);
  EXPECT_FALSE(choice.require_saved_package);
  EXPECT_TRUE(choice.detached);
  EXPECT_EQ(choice.offer.state.summary.session, id);
  EXPECT_EQ(f.window->areas().screens.recovery_choice(id).error(),
            "Recovery choice is unavailable; the question is unchanged");
}

TEST(WelcomeFlow, ANewProjectIsCreatedOnlyInAGrantedFolder) {
  WelcomeFixture f;
  f.intents({ui::Intent::NewProject{}, ui::Intent::ProjectNameEdited{"Site"}, ui::Intent::CreateProject{"Site"}});
  EXPECT_TRUE(f.screen().new_project);
  EXPECT_EQ(f.screen().name, "Site");
  EXPECT_TRUE(f.jobs().empty());

  f.window->areas().welcome.apply_outcome(WelcomeOutcome{WelcomeOutcome::Granted{application::documents::ProjectRoot{
      *application::documents::ProjectRootId::from_value(7), "work", "/home/a/work"}}});
  EXPECT_EQ(f.screen().granted_folder, "/home/a/work");
  f.intents({ui::Intent::CreateProject{"Site 2"}});
  const auto sent = f.jobs();
  ASSERT_TRUE(holds<WelcomeJob::Create>(sent, 0));
  EXPECT_EQ(std::get<WelcomeJob::Create>(sent[0]).location, "/home/a/work");
  EXPECT_EQ(std::get<WelcomeJob::Create>(sent[0]).name, "Site 2");

  // An answer with an error text shows it; the form stays.
  f.window->areas().welcome.apply_outcome(
      WelcomeOutcome{WelcomeOutcome::Opened{std::unexpected(std::string("project Site 2 already exists"))}});
  EXPECT_EQ(f.screen().message, "project Site 2 already exists");
  EXPECT_TRUE(f.screen().new_project);
  // Cancel leaves the form and reloads the lists.
  f.intents({ui::Intent::CancelWelcome{}});
  EXPECT_FALSE(f.screen().new_project);
  EXPECT_TRUE(holds<WelcomeJob::Refresh>(f.jobs(), 0));
}

TEST(WelcomeFlow, AnUnavailableRecentAsksForAGrantAndAbandonedWorkIsAnnounced) {
  WelcomeFixture f;
  f.findings({RecentProject{"/p/Gone.florn", false}}, std::nullopt, true);
  EXPECT_EQ(f.screen().message, "Recovered work is available. Open its project under a folder grant to choose.");
  EXPECT_FALSE(f.screen().question);
  f.intents({ui::Intent::OpenRecent{0}, ui::Intent::OpenRecent{5}});
  EXPECT_TRUE(f.screen().open_after_grant);
  EXPECT_TRUE(f.jobs().empty());
  // Without a document store, open project also asks for a grant.
  WelcomeFixture g;
  g.intents({ui::Intent::OpenDocument{}});
  EXPECT_TRUE(g.screen().open_after_grant);
}

TEST(WelcomeFlow, TheBandShowsRecentsByTheirFileStem) {
  WelcomeFixture f;
  f.findings({RecentProject{"/p/Site.florn", true}, RecentProject{"/p/.hidden", true},
              RecentProject{"/p/archive.tar.gz", false}});
  const ui::WelcomeModel model = welcome_model(f.screen());
  ASSERT_EQ(model.recents.size(), 3u);
  EXPECT_EQ(model.recents[0], (ui::RecentRow{"Site", "/p/Site.florn", false}));
  EXPECT_EQ(model.recents[1], (ui::RecentRow{".hidden", "/p/.hidden", false}));
  EXPECT_EQ(model.recents[2], (ui::RecentRow{"archive.tar", "/p/archive.tar.gz", true}));
  EXPECT_EQ(model.revision, 1u);
  // The band was rebuilt from it.
  ASSERT_TRUE(f.screen().band.model());
  EXPECT_EQ(f.screen().band.model()->recents, model.recents);
}

TEST(WelcomeFlow, AnOutcomeAfterTheScreenEndedIsDropped) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->areas().welcome.apply_outcome(
      WelcomeOutcome{WelcomeOutcome::Opened{std::unexpected(std::string("late"))}});
  EXPECT_FALSE(window->areas().screens.welcome());
}

// Keys as the shell delivers them: the logical key, the text it types and
// the modifiers held.
shell::WindowEvent typed(std::string key, std::optional<std::string> text, shell::Modifiers modifiers = 0) {
  return shell::events::KeyboardInput{std::move(key), std::move(text), true, false, modifiers};
}
shell::WindowEvent named(shell::NamedKey key) { return shell::events::KeyboardInput{key, std::nullopt, true, false, 0}; }
shell::WindowEvent text(const std::string& characters) {
  return shell::events::KeyboardInput{characters, characters, true, false, 0};
}

TEST(WelcomeFlow, TypedKeysReachTheNameFieldAtItsCaret) {
  using shell::NamedKey;
  constexpr shell::Modifiers shift = shell::Modifier::shift;
  constexpr shell::Modifiers ctrl = shell::Modifier::command;
  struct Case {
    const char* name;
    std::vector<shell::WindowEvent> keys;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"letters", {text("D"), text("e"), text("m"), text("o")}, "Demo"},
      {"digits and a space", {text("S"), text("i"), text("t"), text("e"), named(NamedKey::space), text("2")},
       "Site 2"},
      {"shifted letters", {typed("a", "A", shift), typed("b", "B", shift), text("c")}, "ABc"},
      {"backspace", {text("D"), text("e"), text("x"), named(NamedKey::backspace), text("m"), text("o")}, "Demo"},
      {"the caret moves", {text("D"), text("m"), named(NamedKey::arrow_left), text("e")}, "Dem"},
      {"composed by the input method",
       {text("C"), text("a"), text("f"), shell::events::ImePreedit{"Â´", std::nullopt},
        shell::events::ImeCommit{"Ã©"}},
       "CafÃ©"},
      {"select all replaces", {text("O"), text("l"), text("d"), typed("a", std::nullopt, ctrl), text("N")}, "N"},
      {"a shortcut types nothing", {text("D"), typed("b", std::nullopt, ctrl), typed("q", "q", ctrl)}, "D"},
      {"keys going up type nothing",
       {text("D"), shell::events::KeyboardInput{std::string("x"), std::string("x"), false, false, 0}}, "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WelcomeFixture f;
    f.intents({ui::Intent::NewProject{}});
    ASSERT_TRUE(f.screen().new_project);
    const auto& band = f.window->areas().screens.welcome()->band;
    f.window->areas().screens.focus_welcome_field("welcome/name");
    for (const shell::WindowEvent& key : c.keys) (void)f.window->areas().screen_input.route_screen_input(key);
    EXPECT_EQ(f.screen().name, c.field);
    EXPECT_EQ(band.name_text, c.field);
    EXPECT_TRUE(band.editing);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
