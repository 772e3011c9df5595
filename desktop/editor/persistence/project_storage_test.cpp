// `ProjectStorage` without a window: the recovery requests refused
// before any job in the order they are checked, a persistence job that
// threw answered by its stage exactly once, and the answers of the
// editor's own project requests given once each, refusals first.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/uuid/uuid_generator.hpp"
#include "domain/document/document.hpp"
#include "editor/requests/intake.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/persistence/project_storage.hpp"
#include "editor/persistence/testing/project_storage_fixture.hpp"
#include "editor/screens/screens.hpp"
#include "editor/workers/background_work.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using protocol::Reply;
using testing::Asked;

// The one answer's refusal text; "<no answer>" when nothing was answered.
std::string refusal(Asked& asked) { return testing::refusal(testing::take(asked)); }

// A recovery worker that takes jobs and never answers.
std::unique_ptr<RecoveryWorker> silent_worker() {
  // The body drops each job it is handed and posts no outcome, so a job sent by mistake stays in
  // flight where the tests can see it. The loop ends once `next()` yields nothing.
  return std::move(*RecoveryWorker::start([](WorkerInbox<RecoveryJob> inbox) {
    while (inbox.next()) {
    }
  }));
}

// Drives the desk directly, with no event loop: a test arranges state through the references
// below, calls one method and reads the answer from the `Asked` it kept.
class ProjectStorageTest : public ::testing::Test {
 protected:
  // `request` as a client posts it, unclaimed.
  std::pair<ControlEvent, Asked> posted(protocol::Request request, std::optional<protocol::ProjectVersion> version) {
    // The sending end goes into the event and the receiving end into `Asked`. Both carry the same
    // claim, so a test can read from its side the state the desk moved the request to.
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    return {ControlEvent{protocol::RequestEnvelope{std::move(request), version}, std::move(reply), claim},
            Asked{std::move(answer), claim}};
  }
  // Gives the desk a recovery store in the scratch folder together with a worker. Each call makes
  // a new id, so rows that call it one after another do not reopen the same journal. A failed
  // assertion here leaves this helper only; the calling test runs on.
  void open_journal() {
    auto store = infrastructure::recovery::FileRecoveryStore::open_as(
        folder_.path(), application::recovery::RecoveryId(base::new_v7()));
    ASSERT_TRUE(store.has_value());
    recovery_ = std::move(*store);
    work_.put_worker(silent_worker());
  }

  infrastructure::storage::testing::ScratchFolder folder_;
  // The references below bind to parts of `rig_`, so it has to be declared before them: members
  // are initialised in declaration order.
  ProjectStorageFixture rig_;
  DocumentSession& session_ = rig_.session();
  PersistenceWindowStub& host_ = rig_.host;
  BackgroundWork& work_ = rig_.work;
  std::shared_ptr<const application::recovery::RecoveryStore>& recovery_ = rig_.recovery;
  Screens& screens_ = rig_.screens;
  ProjectStorage& project_storage_ = rig_.desk;
};

// Every row runs against the same fixture. A row that tests a later check must first satisfy the
// earlier ones, which is why the rows from "no worker" on open the journal before they arrange
// their own obstacle.
TEST_F(ProjectStorageTest, RecoveryRequestsAreRefusedBeforeAnyJobInTheOrderChecked) {
  const protocol::Request list{protocol::ReadRequest{protocol::ReadRequest::Recovery{}}};
  const RecoveryId state(base::new_v7());
  const protocol::Request adopt{protocol::Project{protocol::Project::AdoptRecovery{false, false, state}}};
  const protocol::Request discard{protocol::Project{protocol::Project::DiscardRecovery{state}}};
  const protocol::Request other{protocol::Project{protocol::Project::New{false, "Untitled"}}};
  const protocol::ProjectVersion current = session_.project_version();
  // Both ends live outside the table, so the request held by the waiting row still has a receiver
  // while the desk is asked again.
  auto [waiting_reply, waiting_answer] = base::channel<protocol::ControlOutcome>();
  // Only the revision differs: with the session at revision 4 the request would name 5, while its
  // session and document still match.
  const protocol::ProjectVersion stale{current.session, current.document, current.revision + 1};
  const struct {
    const char* name;
    std::function<void()> arrange;
    protocol::Request request;
    std::optional<protocol::ProjectVersion> version;
    std::string refusal;
  } cases[] = {
      {"the window fit is pending", [&] { screens_.await_fit(WindowFit{}); }, list, current,
       "The editor is preparing its surfaces; try again"},
      {"the welcome question is being prepared",
       [&] {
         // The receiver is gone when this lambda returns, so nothing works on the welcome jobs;
         // the busy state comes from the explicit call below.
         auto [jobs, receiver] = base::channel<WelcomeJob>();
         screens_.put_welcome(WelcomeScreen{std::move(jobs)});
         screens_.set_welcome_busy(true);
       },
       list, current, "Welcome is preparing recovery; try again"},
      {"no journal", [] {}, list, current,
       "this build has no recovery journal, so no unsaved work is kept across a crash"},
      {"no worker",
       [&] {
         open_journal();
         // Replaces the silent worker that `open_journal` just put in, leaving a journal without a
         // worker. That separates this refusal from the one above it.
         work_.put_worker(std::unique_ptr<RecoveryWorker>());
       },
       list, current, "the recovery worker is unavailable"},
      {"another recovery request waits",
       [&] {
         open_journal();
         work_.hold(PendingRecovery{1, std::nullopt, PendingRequest{waiting_reply, protocol::ControlClaim::posted()}});
       },
       list, current, "another recovery operation is in progress"},
      {"an observing envelope", [&] { open_journal(); }, adopt, std::nullopt, std::string(kInvalidEnvelope)},
      {"a stale version", [&] { open_journal(); }, discard, stale, std::string(kStaleProjectVersion)},
      {"a gizmo drag",
       [&] {
         open_journal();
         host_.dragging = true;
       },
       adopt, current, std::string(kGizmoDragInProgress)},
      {"unsaved changes kept",
       [&] {
         // Nothing in the loop clears the dirty mark, so the row after this one runs with a dirty
         // session too. A new row that needs a clean session belongs above this one.
         open_journal();
         (void)session_.mark_dirty();
       },
       adopt, current, *unsaved_changes_refusal(true, false)},
      {"another project request", [&] { open_journal(); }, other, current, "invalid recovery request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what earlier rows arranged. A fit left pending, for instance, would answer the "no
    // journal" row with the first row's text, because that refusal comes before the journal is
    // looked at.
    screens_.cancel_fit();
    screens_.drop_welcome();
    (void)work_.take_recovery();
    // No worker and no store is the starting point of each row; a row that needs them calls
    // `open_journal` itself.
    work_.put_worker(std::unique_ptr<RecoveryWorker>());
    recovery_.reset();
    host_.dragging = false;
    c.arrange();
    // Read after the row is arranged and before the desk is asked, so the comparison at the end
    // shows whether the refusal touched a held request.
    const bool waiting = work_.pending_recovery().has_value();
    auto [event, asked] = posted(c.request, c.version);
    project_storage_.handle_recovery_request(std::move(event));
    EXPECT_EQ(refusal(asked), c.refusal);
    // A refusal settles the claim just as a successful answer does.
    EXPECT_EQ(asked.claim->state(), ClaimState::Done);
    // Nothing went to the worker, and a waiting request is left as it was.
    EXPECT_FALSE(work_.recovery_job_in_flight());
    EXPECT_EQ(work_.pending_recovery().has_value(), waiting);
  }
}

// Each row holds a pending record by hand, as if a job had been submitted, then delivers the
// outcome of a job that threw. The stage in the record, not the event, selects the wording of the
// answer.
TEST_F(ProjectStorageTest, AJobThatThrewAnswersItsRequestOnceByItsStage) {
  const PackageLocator locator{*protocol::RootId::from_value(1), "a.florn"};
  const struct {
    PersistenceStage stage;
    // Claimed when its commit was submitted; else claimed only now.
    bool claimed;
    bool withdrawn;
    std::string answer;
  } cases[] = {
      {PersistenceStage::Staging, false, false, "the persistence worker panicked while staging the save"},
      {PersistenceStage::Commit, true, false,
       "the persistence worker panicked during the save commit; its outcome is unknown"},
      {PersistenceStage::OpenOrImport, false, false, "the persistence worker panicked while opening the project"},
      // A requester that withdrew is let go without an answer.
      {PersistenceStage::Staging, false, true, "<no answer>"},
  };
  // Counts 1 to 4 over the rows. The foreign outcome below uses the number plus 100, so 101 to
  // 104, which matches no record of this test.
  std::uint64_t operation = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    ++operation;
    auto [reply, answer] = base::channel<protocol::ControlOutcome>();
    Asked asked{std::move(answer), protocol::ControlClaim::posted()};
    // Puts the claim where the row says the request stands. Rows with neither flag leave it
    // `Posted`, so the desk has to claim the request itself before it can answer.
    if (c.claimed) {
      ASSERT_TRUE(asked.claim->move(ClaimState::Posted, ClaimState::Claimed));
    }
    if (c.withdrawn) {
      ASSERT_TRUE(asked.claim->move(ClaimState::Posted, ClaimState::Withdrawn));
    }
    // The reply is moved into the record, so only the record can answer, while the claim is shared
    // with `asked` for the checks below.
    work_.hold(PendingPersistence{c.stage, operation, session_.operation_context(), locator,
                                                     PendingRequest{std::move(reply), asked.claim}});
    // Another operation's outcome answers nothing and leaves the record.
    project_storage_.handle_persistence(PersistenceEvent{PersistenceOutcome{PersistenceOutcome::Panicked{}}, locator,
                                              operation + 100, session_.operation_context(), nullptr});
    // Fatal on failure, since the matching outcome below proves nothing unless the record is still
    // held.
    ASSERT_TRUE(work_.pending_persistence().has_value());
    EXPECT_EQ(refusal(asked), "<no answer>");

    // The same event with the matching operation number. The record is dropped in every row,
    // including the one whose requester withdrew.
    project_storage_.handle_persistence(PersistenceEvent{PersistenceOutcome{PersistenceOutcome::Panicked{}}, locator, operation,
                                              session_.operation_context(), nullptr});
    EXPECT_FALSE(work_.pending_persistence().has_value());
    EXPECT_EQ(refusal(asked), c.answer);
    // A withdrawn claim keeps its state; it is not turned into `Done` by the outcome that arrives
    // later.
    EXPECT_EQ(asked.claim->state(), c.withdrawn ? ClaimState::Withdrawn : ClaimState::Done);
    // Taking again finds nothing, so the first take held the only answer.
    EXPECT_EQ(refusal(asked), "<no answer>");
  }
}

TEST_F(ProjectStorageTest, TheEditorsOwnRequestsAreAnsweredOnceRefusalsFirst) {
  // Save before there is a project, then without a package: refused at
  // once, nothing posted.
  screens_.set_kind(ScreenKind::Welcome);
  // The session has no package in either call, only the screen differs, so this text shows that
  // the screen is checked before the destination.
  EXPECT_EQ(project_storage_.save_shortcut(), "Save requires an open project");
  screens_.set_kind(ScreenKind::None);
  EXPECT_EQ(project_storage_.save_shortcut(), "Save requires a destination; the native Save as picker is unavailable");
  EXPECT_FALSE(work_.pending_persistence().has_value());

  // Answers are sent with a project version, yet the checks below compare bare replies:
  // `take_project_replies` hands on the reply without its version.
  const auto versioned = [&](Reply reply) {
    return protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), session_.project_version()}};
  };
  // One channel for each fate of a request: answered before the first take, answered between
  // takes, and dropped by its sender without an answer.
  auto [first, first_answer] = base::channel<protocol::ControlOutcome>();
  auto [later, later_answer] = base::channel<protocol::ControlOutcome>();
  auto [gone, gone_answer] = base::channel<protocol::ControlOutcome>();
  project_storage_.await_project_reply(std::move(first_answer));
  project_storage_.await_project_reply(std::move(later_answer));
  project_storage_.await_project_reply(std::move(gone_answer));
  // Noted after the three waits were registered, yet expected first in the list, so the order does
  // not follow the order of the calls.
  project_storage_.note_project_refusal("Refused early");
  ASSERT_TRUE(first.send(versioned(Reply{Reply::Ok{}})));
  { auto dropped = std::move(gone); }

  // The refusal, then the answer that arrived; the one still to come waits
  // and the one whose sender left is forgotten.
  std::vector<Reply> replies = project_storage_.take_project_replies();
  ASSERT_EQ(replies.size(), 2U);
  EXPECT_EQ(replies[0], Reply::refused("Refused early"));
  EXPECT_EQ(replies[1], (Reply{Reply::Ok{}}));
  // `later` is still waiting and adds nothing here; the replies already taken are not given again.
  EXPECT_TRUE(project_storage_.take_project_replies().empty());

  // The wait survived two takes that found nothing in it, and is delivered by the third.
  ASSERT_TRUE(later.send(versioned(Reply::refused("late"))));
  replies = project_storage_.take_project_replies();
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0], Reply::refused("late"));
  EXPECT_TRUE(project_storage_.take_project_replies().empty());
}

// The window draws what the Save shortcut and the editor's refusals leave
// for the next frame only when the stamp moved: the shortcut and a refusal
// move it; another key and taking the replies leave it.
TEST_F(ProjectStorageTest, TheSaveShortcutAndARefusalMoveTheStampAndAnotherKeyDoesNot) {
  screens_.set_kind(ScreenKind::Welcome);
  const shell::LogicalKey s = std::string("s");
  struct Step {
    const char* what;
    std::function<void()> run;
    bool moves;
  };
  // The steps run in order on one desk and depend on each other: the refused Ctrl+S leaves the
  // single reply that the third step takes. That count of one also shows that Shift+Ctrl+S left
  // none.
  const std::vector<Step> steps{
      {"Shift+Ctrl+S, which is not Save",
       [&] { EXPECT_FALSE(project_storage_.save_shortcut_key(s, shell::Modifier::shift | shell::Modifier::command)); },
       false},
      {"Ctrl+S, refused without a project",
       [&] { EXPECT_TRUE(project_storage_.save_shortcut_key(s, shell::Modifier::command)); }, true},
      {"the replies taken", [&] { EXPECT_EQ(project_storage_.take_project_replies().size(), 1U); }, false},
      {"a refusal of the menu's", [&] { project_storage_.note_project_refusal("Refused early"); }, true},
  };
  for (const Step& step : steps) {
    // Read anew for each step, so a step is judged by its own effect alone. The check asks only
    // whether the stamp differs, not by how much.
    const std::uint64_t before = project_storage_.shown_stamp();
    step.run();
    EXPECT_EQ(project_storage_.shown_stamp() != before, step.moves) << step.what;
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
