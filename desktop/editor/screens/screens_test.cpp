// Screens without a window: the welcome flow's gate and follow-ups with the
// jobs it sends down a real queue, the worker's outcomes, the settings
// screen's opening, size and status behind the screen interface, the
// window fit's completion, and playback saving the authoring view at its
// start and handing it back at its stop.

#include "editor/screens/playback.hpp"
#include "editor/screens/screens.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/uuid/uuid_generator.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::welcome::RecentProject;
using prototype::testing::PlaybackDocument;

// Fixture that holds a shown welcome screen and the receiving end of its job queue. No worker runs
// here: a job the screen sends waits in `jobs` until `sent` reads it, and an outcome is whatever
// the case hands to `welcome_outcome`.
struct Welcome {
  Screens screens;
  base::Receiver<WelcomeJob> jobs;

  // Makes the queue and delegates, because one pair has to be split: the receiver initialises
  // `jobs` and the sender then goes to `show_welcome` in the body.
  Welcome() : Welcome(base::channel<WelcomeJob>()) {}
  explicit Welcome(std::pair<base::Sender<WelcomeJob>, base::Receiver<WelcomeJob>> ends)
      : jobs(std::move(ends.second)) {
    screens.show_welcome(std::move(ends.first));
  }
  // Needs the welcome screen to be there: it dereferences the optional unchecked, so a case must
  // not call it after `end_welcome` or from inside a `set_up` change.
  const WelcomeScreen& s() const { return *screens.welcome(); }
  // The screen's state as a case sets it up: taken out, changed, put back.
  template <class Change>
  void set_up(Change change) {
    // `welcome()` gives const access, so a change goes by way of a local copy of the state. While
    // `change` runs the `Screens` holds no welcome screen, and it has to work on its argument
    // alone. Putting the state back does not rebuild the band; a case that needs the band to show
    // the change calls `refresh_welcome` itself.
    WelcomeScreen screen(std::move(*screens.take_welcome()));
    change(screen);
    screens.put_welcome(std::move(screen));
  }
  // Empties the queue without waiting and returns the jobs in the order they were sent. A second
  // call therefore sees just what was sent since the first, and an idle screen gives an empty
  // vector.
  std::vector<WelcomeJob::Kind> sent() {
    std::vector<WelcomeJob::Kind> out;
    while (auto job = jobs.try_recv()) out.push_back(std::move(job->kind));
    return out;
  }
};

// Builds an offer named `id`. `with_package` decides whether the summary carries a package
// locator, which is the one difference between the two question set-ups below: without it
// `OpenSaved` is dropped, with it a recovery choice is sent.
RecoveryOffer offer(const RecoveryId& id, bool with_package) {
  std::optional<PackageLocator> locator;
  if (with_package) locator = PackageLocator{*application::documents::ProjectRootId::from_value(1), "Site.florn"};
  application::recovery::RecoverySummary summary{
      id,      "Lost work", 1, std::chrono::system_clock::time_point(std::chrono::milliseconds(1500)),
      locator, std::nullopt};
  return RecoveryOffer{application::recovery::RecoveredState{domain::Document::untitled(), summary}, std::nullopt,
                       std::nullopt};
}

// The welcome screen in each state a person meets, one intent given there:
// what the window is asked to do next, the job sent (its variant index, or
// none) and whether the screen went busy.
TEST(Screens, WelcomeIntentsPassTheGateOnlyWhereTheScreenTakesThem) {
  // The states a case starts from. `Missing` is `Idle` with its one recent project flagged false,
  // and `NewWithFolder` is `NewProject` plus a granted folder.
  enum class Setup { Idle, Busy, Question, QuestionWithPackage, NewProject, NewWithFolder, WaitingForGrant, Missing };
  struct Case {
    const char* name;
    Setup setup;
    ui::Intent intent;
    WelcomeFollowUp follow_up;
    std::optional<std::size_t> job;  // index in WelcomeJob::Kind
    // Busy after the intent, not before. It is true where a job went out and where the set-up was
    // busy already; a case that asks for a panel leaves it false, so marking the screen busy for
    // an open panel is not the intent's doing.
    bool busy;
  };
  // Jobs are compared by which variant alternative they hold, so the payloads made below exist
  // just to yield an index.
  const auto index_of = [](WelcomeJob::Kind kind) { return kind.index(); };
  const std::size_t open = index_of(WelcomeJob::Open{});
  const std::size_t refresh = index_of(WelcomeJob::Refresh{});
  const std::size_t grant = index_of(WelcomeJob::Grant{});
  const std::size_t create = index_of(WelcomeJob::Create{});
  const RecoveryId id(base::new_v7());
  // `OpenRecovered` and `OpenSaved` both send this alternative, so their rows share one index and
  // the two flags given here play no part.
  const std::size_t choice = index_of(WelcomeJob::RecoveryChoice{offer(id, false), false, false});
  const std::vector<Case> cases{
      {"recent opens", Setup::Idle, ui::Intent{ui::Intent::OpenRecent{0}}, WelcomeFollowUp::None, open, true},
      {"missing recent offers a grant", Setup::Missing, ui::Intent{ui::Intent::OpenRecent{0}}, WelcomeFollowUp::None,
       std::nullopt, false},
      {"recent past the list", Setup::Idle, ui::Intent{ui::Intent::OpenRecent{3}}, WelcomeFollowUp::None, std::nullopt,
       false},
      {"busy drops a recent", Setup::Busy, ui::Intent{ui::Intent::OpenRecent{0}}, WelcomeFollowUp::None, std::nullopt,
       true},
      {"open document shows the panel", Setup::Idle, ui::Intent{ui::Intent::OpenDocument{}},
       WelcomeFollowUp::OpenProjectPanel, std::nullopt, false},
      {"busy drops open document", Setup::Busy, ui::Intent{ui::Intent::OpenDocument{}}, WelcomeFollowUp::None,
       std::nullopt, true},
      {"question drops open document", Setup::Question, ui::Intent{ui::Intent::OpenDocument{}}, WelcomeFollowUp::None,
       std::nullopt, false},
      {"question takes recovered", Setup::Question, ui::Intent{ui::Intent::OpenRecovered{}}, WelcomeFollowUp::None,
       choice, true},
      {"saved needs a package", Setup::Question, ui::Intent{ui::Intent::OpenSaved{}}, WelcomeFollowUp::None,
       std::nullopt, false},
      {"saved with a package", Setup::QuestionWithPackage, ui::Intent{ui::Intent::OpenSaved{}}, WelcomeFollowUp::None,
       choice, true},
      {"choose folder on a new project", Setup::NewProject, ui::Intent{ui::Intent::ChooseFolder{"Site"}},
       WelcomeFollowUp::GrantFolderPanel, std::nullopt, false},
      {"choose folder needs a reason", Setup::Idle, ui::Intent{ui::Intent::ChooseFolder{"Site"}}, WelcomeFollowUp::None,
       std::nullopt, false},
      {"create without a folder", Setup::NewProject, ui::Intent{ui::Intent::CreateProject{"Site"}},
       WelcomeFollowUp::None, std::nullopt, false},
      {"create in the granted folder", Setup::NewWithFolder, ui::Intent{ui::Intent::CreateProject{"Site"}},
       WelcomeFollowUp::None, create, true},
      {"waiting takes the grant", Setup::WaitingForGrant, ui::Intent{ui::Intent::ConfirmGrant{}}, WelcomeFollowUp::None,
       grant, true},
      {"waiting drops a new project", Setup::WaitingForGrant, ui::Intent{ui::Intent::NewProject{}},
       WelcomeFollowUp::None, std::nullopt, false},
      {"cancel refreshes", Setup::NewProject, ui::Intent{ui::Intent::CancelWelcome{}}, WelcomeFollowUp::None, refresh,
       true},
      {"cancel ends the wait only", Setup::WaitingForGrant, ui::Intent{ui::Intent::CancelWelcome{}},
       WelcomeFollowUp::None, std::nullopt, false},
      {"agent opens onboarding", Setup::Idle, ui::Intent{ui::Intent::ConnectAgent{}}, WelcomeFollowUp::OpenOnboarding,
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Welcome w;
    // One recent project in each case, so `OpenRecent{0}` names it and `OpenRecent{3}` lies past
    // the end and must be ignored.
    w.set_up([&](WelcomeScreen& s) { s.recents = {RecentProject{"/p/Site.florn", c.setup != Setup::Missing}}; });
    switch (c.setup) {
      case Setup::Busy:
        w.set_up([&](WelcomeScreen& s) { s.busy = true; });
        break;
      case Setup::Question:
      case Setup::QuestionWithPackage:
        w.set_up([&](WelcomeScreen& s) { s.offer = offer(id, c.setup == Setup::QuestionWithPackage); });
        // Comes after the offer is in place because the summary is read from `*s.offer`. The two
        // are set together, as the screen's state requires.
        w.set_up([&](WelcomeScreen& s) { s.question = question_summary(*s.offer); });
        break;
      case Setup::NewWithFolder:
        // Falls through to `NewProject`, so this state has both the folder and the form. That
        // folder is what turns `CreateProject` from a dropped intent into a `Create` job.
        w.set_up([&](WelcomeScreen& s) { s.granted_folder = "/home/a/work"; });
        [[fallthrough]];
      case Setup::NewProject:
        w.set_up([&](WelcomeScreen& s) { s.new_project = true; });
        break;
      case Setup::WaitingForGrant:
        // Waiting for a grant takes both fields: the flag that an open follows the grant, and the
        // folder the grant is for. In this state `ConfirmGrant` sends a job while `NewProject` is
        // dropped.
        w.set_up([&](WelcomeScreen& s) { s.open_after_grant = true; });
        w.set_up([&](WelcomeScreen& s) { s.chosen_folder = "/home/a/work"; });
        break;
      case Setup::Idle:
      case Setup::Missing:
        break;
    }
    // A copy, since `welcome_intent` takes a mutable reference and the cases are const.
    ui::Intent intent = c.intent;
    EXPECT_EQ(w.screens.welcome_intent(intent), c.follow_up);
    // Read once into a local, because `sent` empties the queue and a second call would find
    // nothing.
    const std::vector<WelcomeJob::Kind> sent = w.sent();
    if (c.job) {
      // Asserted, not expected, so that `sent[0]` is never read from an empty vector. A failure
      // here ends the whole test, including the cases after this one.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].index(), *c.job);
    } else {
      EXPECT_TRUE(sent.empty());
    }
    EXPECT_EQ(w.s().busy, c.busy);
    // The unavailable recent sends no job, but it does change the screen: an open now waits for a
    // folder grant.
    if (c.setup == Setup::Missing) {
      EXPECT_TRUE(w.s().open_after_grant);
    }
  }
}

// One screen runs through a whole sequence, so the steps depend on their order: the offer that
// arrives with the findings is the one `recovery_choice` is asked about, and the single recent
// found is the one `end_welcome` returns.
TEST(Screens, WelcomeOutcomesLeaveTheScreenIdleAndHandOnlyProjectsToTheWindow) {
  Welcome w;
  // The screen goes busy as the job is sent. The fixture's receiver must be alive for this; with
  // the queue's other end gone the screen would be idle again with a message.
  w.screens.submit_welcome_job(WelcomeJob::Refresh{});
  EXPECT_TRUE(w.s().busy);
  const RecoveryId id(base::new_v7());
  WelcomeOutcome findings{
      WelcomeOutcome::Findings{WelcomeFindings{{RecentProject{"/p/A.florn", true}}, offer(id, false), true}}};
  EXPECT_EQ(w.screens.welcome_outcome(findings), WelcomeFollowUp::None);
  EXPECT_FALSE(w.s().busy);
  // The count starts at 0 and these findings are the first to raise it.
  EXPECT_EQ(w.s().generation, 1u);
  ASSERT_EQ(w.s().recents.size(), 1u);
  EXPECT_EQ(w.s().message, "Recovered work is available. Open its project under a folder grant to choose.");
  // The control's choice names the shown offer, only while nothing is out.
  ASSERT_TRUE(w.screens.recovery_choice(id));
  // An offer is shown, but under another id, so this choice is refused.
  EXPECT_FALSE(w.screens.recovery_choice(RecoveryId(base::new_v7())));
  // Now the id is right and the busy flag alone causes the refusal. The flag stays set until the
  // grant's outcome below arrives.
  w.set_up([&](WelcomeScreen& s) { s.busy = true; });
  EXPECT_EQ(w.screens.recovery_choice(id).error(), "Recovery choice is unavailable; the question is unchanged");

  // A grant asked for before an open shows the project panel next.
  w.set_up([&](WelcomeScreen& s) { s.open_after_grant = true; });
  w.set_up([&](WelcomeScreen& s) { s.chosen_folder = "/home/a/work"; });
  WelcomeOutcome granted{WelcomeOutcome::Granted{application::documents::ProjectRoot{
      *application::documents::ProjectRootId::from_value(3), "work", "/home/a/work"}}};
  EXPECT_EQ(w.screens.welcome_outcome(granted), WelcomeFollowUp::OpenProjectPanel);
  // The granted root's path becomes the granted folder and the chosen one is cleared, so the wait
  // for a grant is over when the project panel opens.
  EXPECT_EQ(w.s().granted_folder, "/home/a/work");
  EXPECT_FALSE(w.s().chosen_folder);

  // A failed open shows its text; an opened project is the window's.
  w.set_up([&](WelcomeScreen& s) { s.busy = true; });
  WelcomeOutcome failed{WelcomeOutcome::Opened{std::unexpected(std::string("project Site already exists"))}};
  EXPECT_EQ(w.screens.welcome_outcome(failed), WelcomeFollowUp::None);
  EXPECT_EQ(w.s().message, "project Site already exists");
  EXPECT_FALSE(w.s().busy);
  WelcomeOutcome opened{WelcomeOutcome::Opened{application::welcome::OpenedProject{
      {domain::Document::untitled(), nullptr},
      PackageLocator{*application::documents::ProjectRootId::from_value(1), "Site.florn"}}}};
  // The project is left in `opened` for the window to take, which is why the same object can be
  // handed in again at the end of this test.
  EXPECT_EQ(w.screens.welcome_outcome(opened), WelcomeFollowUp::Install);

  // Ending the screen hands its recents over once; later outcomes are dropped.
  const auto recents = w.screens.end_welcome();
  ASSERT_TRUE(recents);
  EXPECT_EQ(recents->size(), 1u);
  EXPECT_EQ(w.screens.kind(), ScreenKind::None);
  EXPECT_EQ(w.screens.up(), nullptr);
  // An empty optional, not an empty list: it tells a screen that was not shown from one that found
  // no projects.
  EXPECT_FALSE(w.screens.end_welcome());
  // The same outcome gave `Install` above; with the welcome screen gone it asks for nothing.
  EXPECT_EQ(w.screens.welcome_outcome(opened), WelcomeFollowUp::None);
}

// Drives the settings screen through the `BandScreen` pointer from `up`, then shows which screen
// that pointer names as settings and welcome come and go.
TEST(Screens, SettingsOpenAndCloseBehindTheScreenInterface) {
  Screens screens;
  EXPECT_EQ(screens.up(), nullptr);
  // Nothing is kept here: the status is still empty once the screen opens.
  screens.set_preference_status("ignored while closed");
  screens.open_settings();
  ASSERT_NE(screens.up(), nullptr);
  EXPECT_EQ(screens.up()->kind(), ScreenKind::Settings);
  EXPECT_EQ(screens.kind(), ScreenKind::Settings);
  EXPECT_EQ(screens.preference_status(), "");
  screens.set_preference_status("theme could not be saved");
  EXPECT_EQ(screens.preference_status(), "theme could not be saved");

  // Sizes the screen cannot use, and its own size, change nothing.
  struct Size {
    base::Vec2 points;
    // What `resize` returns: whether the size was new and usable.
    bool taken;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The sizes run in order on one open screen. 760 x 520 is the size it opened with, and 1200 x
  // 800 is taken the first time but not the second, being the current size by then. NaN has its
  // own row because it compares false with everything, so a test like `x <= 0` would let it
  // through.
  for (const Size& size :
       {Size{{760.0F, 520.0F}, false}, Size{{0.0F, 400.0F}, false}, Size{{nan, 400.0F}, false},
        Size{{-5.0F, 400.0F}, false}, Size{{1200.0F, 800.0F}, true}, Size{{1200.0F, 800.0F}, false}}) {
    EXPECT_EQ(screens.up()->resize(size.points), size.taken) << size.points.x << " x " << size.points.y;
  }
  EXPECT_EQ(screens.settings()->size.x, 1200.0F);
  EXPECT_TRUE(screens.settings_viewport_changed());

  // Settings sits over a welcome screen shown behind it.
  auto [sender, receiver] = base::channel<WelcomeJob>();
  // Showing the welcome screen does not take over from open settings; it becomes the screen up
  // when settings close.
  screens.show_welcome(std::move(sender));
  EXPECT_EQ(screens.up()->kind(), ScreenKind::Settings);
  EXPECT_TRUE(screens.close_settings());
  EXPECT_FALSE(screens.close_settings());
  ASSERT_NE(screens.up(), nullptr);
  EXPECT_EQ(screens.up()->kind(), ScreenKind::Welcome);
  // Compares addresses: the interface must hand out the band's own scene, not a copy of it.
  EXPECT_EQ(&screens.up()->scene(), &screens.welcome()->band.surface.scene);
  screens.up()->close();
  EXPECT_EQ(screens.up(), nullptr);
}

// Input goes to the screen that is up: the settings band over a welcome
// screen, then the welcome band once settings close, and the chooser sheet
// over the welcome screen takes an event of its own until it answers.
TEST(Screens, InputReachesTheScreenThatIsUp) {
  Welcome w;
  w.set_up([&](WelcomeScreen& s) { s.open_after_grant = true; });
  w.set_up([&](WelcomeScreen& s) { s.chosen_folder = "/srv"; });
  // `set_up` changed the state but not the band. Without this rebuild the band would not know of
  // the pending grant and could not answer Escape with `CancelWelcome`.
  w.screens.refresh_welcome();
  const ScreenEvent escape{ui::KeyEvent::named(ui::KeyName::Escape)};

  w.screens.open_settings();
  // `input` just reports the intent. The settings screen is still open afterwards, so the next
  // line can close it.
  EXPECT_EQ(w.screens.up()->input(escape), std::vector<ui::Intent>{ui::Intent::CloseSettings{}});
  ASSERT_TRUE(w.screens.close_settings());
  // The welcome band answers a pending grant's Escape; the gate takes it.
  std::vector<ui::Intent> intents = w.screens.up()->input(escape);
  ASSERT_EQ(intents, std::vector<ui::Intent>{ui::Intent::CancelWelcome{}});
  // The gate acts on the band's answer. Here cancelling drops the chosen folder and sends nothing,
  // whereas cancelling a new project sends a refresh.
  EXPECT_EQ(w.screens.welcome_intent(intents[0]), WelcomeFollowUp::None);
  EXPECT_FALSE(w.s().chosen_folder);
  EXPECT_TRUE(w.sent().empty()) << "ending the wait sends nothing";

  // Collects each answer the sheet gives, so the check below proves a single call with no path,
  // not merely that the sheet went away.
  std::vector<std::optional<std::string>> answers;
  auto chooser =
      platform::RootChooser::open({::testing::TempDir()}, platform::ChooserOptions{},
                                  [&](std::optional<std::string> path) { answers.push_back(std::move(path)); });
  ASSERT_TRUE(chooser);
  w.screens.show_chooser(std::move(*chooser), false);
  ASSERT_TRUE(w.screens.welcome_chooser());
  w.screens.chooser_input(ScreenEvent{ui::PointerEvent::move(1.0F, 1.0F)});
  EXPECT_TRUE(w.screens.welcome_chooser()) << "a move leaves the sheet up";
  w.screens.chooser_input(escape);
  EXPECT_FALSE(w.screens.welcome_chooser()) << "a cancelled sheet goes";
  EXPECT_EQ(answers, std::vector<std::optional<std::string>>{std::nullopt});
  EXPECT_EQ(w.screens.up()->kind(), ScreenKind::Welcome);
}

// The window draws a screen's change only when the screens' stamp moved, so
// each step that changes what a screen shows moves it, and one that changes
// nothing (a rebuild of a screen that is not open, a second close, the kind
// it already has) leaves it.
TEST(Screens, EachChangeOfAScreenMovesTheStampAndAnIdleStepDoesNot) {
  Screens screens;
  auto [sender, receiver] = base::channel<WelcomeJob>();
  const ScreenEvent escape{ui::KeyEvent::named(ui::KeyName::Escape)};
  // One action and whether it must move the stamp.
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  // All steps share one `Screens` and run in order, each relying on the state left before it. The
  // resize to 760 x 520 is idle because settings have just opened at that size, and the Escape
  // before it reports a close without performing one. Moving or inserting a step can change what
  // later ones should expect.
  const std::vector<Step> steps{
      {"settings rebuilt while closed", [&] { screens.rebuild_settings(ui::SettingsModel{}); }, false},
      {"the welcome screen refreshed while not shown", [&] { screens.refresh_welcome(); }, false},
      {"a key for a welcome band not shown", [&] { (void)screens.welcome_key(ui::KeyEvent::named(ui::KeyName::Tab)); },
       false},
      {"the settings screen opens", [&] { screens.open_settings(); }, true},
      {"settings rebuilt", [&] { screens.rebuild_settings(ui::SettingsModel{}); }, true},
      {"an event for the settings band", [&] { (void)screens.up()->input(escape); }, true},
      {"a resize to the size it has", [&] { (void)screens.up()->resize({760.0F, 520.0F}); }, false},
      {"a resize it takes", [&] { (void)screens.up()->resize({1200.0F, 800.0F}); }, true},
      {"the kind it already has", [&] { screens.set_kind(ScreenKind::Settings); }, false},
      {"the settings screen closes", [&] { (void)screens.close_settings(); }, true},
      {"closing it again", [&] { (void)screens.close_settings(); }, false},
      {"the welcome screen shows", [&] { screens.show_welcome(std::move(sender)); }, true},
      {"the welcome screen refreshed", [&] { screens.refresh_welcome(); }, true},
      {"a key for the welcome band", [&] { (void)screens.welcome_key(ui::KeyEvent::named(ui::KeyName::Tab)); }, true},
      {"an event for a chooser sheet not open", [&] { screens.chooser_input(escape); }, false},
      {"the welcome screen ends", [&] { (void)screens.end_welcome(); }, true},
      {"ending it again", [&] { (void)screens.end_welcome(); }, false},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = screens.shown_stamp();
    step.run();
    // Tests that the stamp differs, not that it grew by one, so a step may move it more than once.
    EXPECT_EQ(screens.shown_stamp() != before, step.moves) << step.what;
  }
}

// The cases show when a waiting fit ends: the target ends it, and so does a different size picked
// by the window manager, such as 1300 x 850 for a target of 1440 x 900. The size from before the
// request and an empty size leave it waiting.
TEST(Screens, AWindowFitCompletesOnlyAtTheSizeItAskedFor) {
  struct Case {
    const char* name;
    shell::PhysicalSize size;
    bool completes;
  };
  const shell::PhysicalSize before{720, 480};
  const shell::PhysicalSize target{1440, 900};
  for (const Case& c : {Case{"the late old size", before, false}, Case{"an empty size", {0, 900}, false},
                        Case{"the target", target, true}, Case{"another size the manager chose", {1300, 850}, true}}) {
    SCOPED_TRACE(c.name);
    Screens screens;
    // With no fit waiting, even the target size completes nothing.
    EXPECT_FALSE(screens.complete_fit(target));
    screens.await_fit(WindowFit{shell::Rect{0, 0, 1920, 1080}, target, before});
    const std::optional<WindowFit> fit = screens.complete_fit(c.size);
    EXPECT_EQ(fit.has_value(), c.completes);
    // Completing a fit also consumes it, so each case needs a fresh `Screens`.
    EXPECT_EQ(screens.window_fit_pending(), !c.completes);
  }
  // A fit to the size the window already had completes at once.
  Screens same;
  // Target and earlier size are equal here. If the earlier size were always turned down as a late
  // report, this fit would wait for ever.
  same.await_fit(WindowFit{std::nullopt, before, before});
  EXPECT_TRUE(same.complete_fit(before));
}

// Follows one session from start to stop. Fields are often given a value other than their default
// just before a call that should clear them, so that the check afterwards cannot pass by accident.
TEST(Screens, PlaybackSavesTheAuthoringViewAtItsStartAndHandsItBackAtItsStop) {
  PlaybackDocument doc;
  Playback playback;
  EXPECT_FALSE(playback.running);
  EXPECT_EQ(playback.snapshot().running, std::nullopt);

  prototype::PrototypeRuntime fresh;
  const prototype::PrototypeScreen screen = doc.artboard(doc.home);
  ASSERT_TRUE(fresh.start(doc.document, fresh.version(), screen));
  auto shown = prototype::PrototypeScreenRender::prepare_with_overlays(doc.document, screen, {}, {}, 375.0F, 812.0F);
  ASSERT_TRUE(shown);
  // Each field set here is compared again after `end`, so the view handed back is shown to be the
  // saved one and not a default.
  AuthoringView leaving;
  leaving.open_scene = doc.page;
  leaving.camera.zoom = 2.5F;
  leaving.selection = {doc.home_card};
  leaving.entered_container = doc.home;
  playback.clock_anchor = std::chrono::steady_clock::now();
  playback.begin(std::move(fresh), std::move(*shown), leaving);
  EXPECT_TRUE(playback.running);
  ASSERT_NE(playback.screen, nullptr);
  EXPECT_FALSE(playback.clock_anchor) << "a start under control leaves the clock standing";
  ASSERT_TRUE(playback.snapshot().running);

  // Requests are guarded by the session first, then the revision.
  const prototype::PrototypeVersion version = playback.runtime.version();
  EXPECT_FALSE(playback.token_refusal(version.session, version.revision));
  EXPECT_EQ(playback.token_refusal(version.session, version.revision + 1),
            "stale prototype revision: expected " + std::to_string(version.revision) + ", found " +
                std::to_string(version.revision + 1));
  // Session and revision are both wrong here, and the answer names the session, which shows it is
  // checked first.
  const auto other = playback.token_refusal(base::new_v7(), version.revision + 1);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->starts_with("prototype session mismatch"));

  // The chrome's clock: a new session starts from zero and moves its token.
  playback.total_ms = 99;
  playback.generation = 4;
  playback.pointer.pressed = true;
  playback.restart_clock();
  EXPECT_EQ(playback.runtime_token(), (PrototypeToken{version.session, 0}));
  EXPECT_EQ(playback.total_ms, 0u);
  EXPECT_EQ(playback.pointer, PrototypePointer{});
  // Two ticks of 16 ms cross the end of a 30 ms step: 16 is short of it, 32 is past it. Each tick
  // adds one to the generation, from 0 to 2.
  playback.step_end_ms = 30;
  EXPECT_TRUE(playback.advance_clock(16));
  EXPECT_FALSE(playback.step_finished);
  EXPECT_TRUE(playback.advance_clock(16));
  EXPECT_TRUE(playback.step_finished);
  EXPECT_EQ(playback.total_ms, 32u);
  EXPECT_EQ(playback.generation, 2u);
  // One more step would wrap the unsigned count to 0, the generation a restarted clock begins
  // with, so the clock refuses to advance.
  playback.generation = std::numeric_limits<std::uint64_t>::max();
  EXPECT_FALSE(playback.advance_clock(16)) << "an exhausted generation stands";

  // The runtime is stopped first, under its current version; `end` then clears the playback state
  // and returns the saved view.
  ASSERT_TRUE(playback.runtime.stop(playback.runtime.version()));
  playback.last_tick = std::chrono::steady_clock::now();
  const AuthoringView back = playback.end();
  EXPECT_EQ(back.open_scene, leaving.open_scene);
  EXPECT_EQ(back.camera.zoom, 2.5F);
  EXPECT_EQ(back.selection, leaving.selection);
  EXPECT_EQ(back.entered_container, leaving.entered_container);
  EXPECT_FALSE(playback.running);
  EXPECT_EQ(playback.screen, nullptr);
  EXPECT_FALSE(playback.saved_view);
  EXPECT_FALSE(playback.last_tick);
  EXPECT_FALSE(playback.advance_clock(16)) << "a stopped session's clock stands";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
