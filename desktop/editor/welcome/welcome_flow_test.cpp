// The welcome screen's flow in process, without a window (welcome/testing/
// welcome_flow_fixture.hpp): intents behind the screen's gate, jobs sent to
// the worker's queue and what an ended worker leaves, outcomes, the band's
// model and the control's recovery choice. Typed keys reaching the name
// field cross the screens' input, so they stay on the window
// (window_screens_test.cpp).

#include "editor/welcome/welcome_flow.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/uuid/uuid_generator.hpp"
#include "editor/screens/welcome_state.hpp"
#include "editor/welcome/testing/welcome_flow_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::welcome::RecentProject;

// The flow over the welcome screen shown with an access it never reaches.
struct WelcomeFixture : WelcomeFlowFixture {
  WelcomeFixture() { welcome.show(std::make_shared<UnusedAccess>(), nullptr); }

  const WelcomeScreen& screen() const { return *screens.welcome(); }
  // Every job the screen has sent since the last call.
  std::vector<WelcomeJob::Kind> jobs() {
    std::vector<WelcomeJob::Kind> out;
    while (auto job = welcome.next_queued_job()) out.push_back(std::move(job->kind));
    return out;
  }
  void intents(std::vector<ui::Intent> list) { welcome.intents(std::move(list)); }
  void findings(std::vector<RecentProject> recents, std::optional<RecoveryOffer> offer = std::nullopt,
                bool abandoned = false) {
    welcome.apply_outcome(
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
  f.screens.submit_welcome_job(WelcomeJob::Refresh{});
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
  f.welcome.drop_job_queue();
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
  EXPECT_TRUE(f.screens.recovery_choice(id).has_value());
  EXPECT_EQ(f.screens.recovery_choice(RecoveryId(base::new_v7())).error(),
            "Recovery choice is unavailable; the question is unchanged");

  f.intents({ui::Intent::KeepBoth{}, ui::Intent::OpenRecovered{}});
  const auto sent = f.jobs();
  ASSERT_EQ(sent.size(), 1u);  // the second answer finds the screen busy
  ASSERT_TRUE(holds<WelcomeJob::RecoveryChoice>(sent, 0));
  const auto& choice = std::get<WelcomeJob::RecoveryChoice>(sent[0]);
  EXPECT_FALSE(choice.require_saved_package);
  EXPECT_TRUE(choice.detached);
  EXPECT_EQ(choice.offer.state.summary.session, id);
  EXPECT_EQ(f.screens.recovery_choice(id).error(),
            "Recovery choice is unavailable; the question is unchanged");
}

TEST(WelcomeFlow, ANewProjectIsCreatedOnlyInAGrantedFolder) {
  WelcomeFixture f;
  f.intents({ui::Intent::NewProject{}, ui::Intent::ProjectNameEdited{"Site"}, ui::Intent::CreateProject{"Site"}});
  EXPECT_TRUE(f.screen().new_project);
  EXPECT_EQ(f.screen().name, "Site");
  EXPECT_TRUE(f.jobs().empty());

  f.welcome.apply_outcome(WelcomeOutcome{WelcomeOutcome::Granted{application::documents::ProjectRoot{
      *application::documents::ProjectRootId::from_value(7), "work", "/home/a/work"}}});
  EXPECT_EQ(f.screen().granted_folder, "/home/a/work");
  f.intents({ui::Intent::CreateProject{"Site 2"}});
  const auto sent = f.jobs();
  ASSERT_TRUE(holds<WelcomeJob::Create>(sent, 0));
  EXPECT_EQ(std::get<WelcomeJob::Create>(sent[0]).location, "/home/a/work");
  EXPECT_EQ(std::get<WelcomeJob::Create>(sent[0]).name, "Site 2");

  // An answer with an error text shows it; the form stays.
  f.welcome.apply_outcome(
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
  WelcomeFlowFixture f;
  f.welcome.apply_outcome(WelcomeOutcome{WelcomeOutcome::Opened{std::unexpected(std::string("late"))}});
  EXPECT_FALSE(f.screens.welcome());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
