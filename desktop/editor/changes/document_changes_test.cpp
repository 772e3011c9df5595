// The document's road on a real session, without a window: scene commands
// and gestures through the history, the fan-out of a change to its
// followers, document replacement and "new", the project identity's names
// and the recovery journal's pacing.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/uuid/uuid_generator.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene.hpp"
#include "editor/changes/testing/document_changes_fixture.hpp"
#include "editor/documents/scene_queries.hpp"
#include "editor/testing/scene_documents.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
using Clock = std::chrono::steady_clock;
using Fixture = window::DocumentChangesFixture;

// Records the journal jobs the recovery worker receives, answering each.
struct JournalRecorder {
  // The worker's thread appends to `jobs` while the test's thread reads it, so each takes this
  // lock first.
  std::mutex mutex;
  // The first of the pair is the position of the job's alternative in its variant, which tells
  // kinds apart without keeping the job itself.
  std::vector<std::pair<std::size_t, Clock::time_point>> jobs;  // kind index, when
};

// The lambda captures the shared pointer by value, so the record stays alive as long as either the
// test or the worker's loop still uses it.
std::unique_ptr<window::RecoveryWorker> recording_worker(std::shared_ptr<JournalRecorder> recorder) {
  return std::move(*window::RecoveryWorker::start([recorder](window::WorkerInbox<window::RecoveryJob> inbox) {
    // The loop ends when `next()` yields an empty result; until then each job taken adds one
    // entry.
    while (auto job = inbox.next()) {
      std::lock_guard lock(recorder->mutex);
      recorder->jobs.emplace_back(job->kind.index(), Clock::now());
    }
  }));
}

// Each call opens the store under a newly made id, so two calls on one folder do not share an
// identity.
std::shared_ptr<const florn::application::recovery::RecoveryStore> real_store(const std::filesystem::path& folder) {
  auto store = florn::infrastructure::recovery::FileRecoveryStore::open_as(
      folder, florn::application::recovery::RecoveryId(florn::base::new_v7()));
  EXPECT_TRUE(store.has_value());
  return std::move(*store);
}

// A client's "begingesture" and "commitgesture" reach the road's
// `begin_gesture` and `commit_gesture` through `RequestDispatcher`
// (`ControlIntake` runs them there); here they are called directly.
TEST(DocumentChangesSteps, ACommandIsOneUndoStepAndAGestureOfManyIsOne) {
  Fixture f(window::document_of_kinds({domain::SceneKind::TwoD}));
  const auto scene = *f.session().open_scene();
  ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, "A"}).has_value());
  // One command outside a gesture is recorded at once: one undo entry, revision 1, and a session
  // marked dirty.
  EXPECT_EQ(f.session().history().undo_entries().size(), 1U);
  EXPECT_EQ(f.session().revision(), 1U);
  EXPECT_TRUE(f.session().dirty());

  ASSERT_TRUE(f.changes.begin_gesture().has_value());
  // Three renames run inside the gesture. Recorded singly they would take the undo list from 1
  // entry to 4; the commit below folds them into one, giving 2.
  for (const char* name : {"B", "C", "D"}) {
    ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, name}).has_value());
  }
  EXPECT_EQ(f.session().document().scenes()[0].name(), "D") << "previews show at once";
  EXPECT_EQ(f.session().history().undo_entries().size(), 1U) << "nothing recorded while the gesture is open";
  ASSERT_TRUE(f.changes.commit_gesture().has_value());
  EXPECT_EQ(f.session().history().undo_entries().size(), 2U) << "the gesture is one step";
  EXPECT_EQ(f.session().document().scenes()[0].name(), "D");

  // The rename to "E" shows only inside this gesture. Abandoning it brings back "D", the name the
  // previous gesture committed, and the undo list stays at 2 entries.
  ASSERT_TRUE(f.changes.begin_gesture().has_value());
  ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, "E"}).has_value());
  f.changes.abandon_gesture();
  EXPECT_EQ(f.session().document().scenes()[0].name(), "D") << "an abandoned gesture restores the document";
  EXPECT_FALSE(f.session().gesture().has_value());
  EXPECT_EQ(f.session().history().undo_entries().size(), 2U);

  // This gesture is left open on purpose, so that the second begin meets it and is refused;
  // gestures do not nest.
  const auto twice = f.changes.begin_gesture();
  ASSERT_TRUE(twice.has_value());
  const auto again = f.changes.begin_gesture();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message(), "a gesture is already open");
}

// One change reaches the followers in one order; while a gesture is open
// the panels, the scene list and the threads wait for its end, and the
// step that closes it brings them.
TEST(DocumentChangesFanOut, AChangeReachesTheFollowersInOneOrderAndAGestureHoldsThePanelsBack) {
  Fixture f(window::document_of_kinds({domain::SceneKind::TwoD}));
  const auto scene = *f.session().open_scene();
  // Taking from the outbox also empties it, so each call counts the scene events posted since the
  // call before. The call right after the lambda discards what the setup posted, so the counts
  // below start from zero.
  const auto scenes_posted = [&] {
    int posted = 0;
    for (const auto& event : f.base.outbox.take()) posted += std::holds_alternative<protocol::Event::Scenes>(event.value);
    return posted;
  };
  (void)scenes_posted();

  ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, "A"}).has_value());
  // The whole list is compared, so an extra, missing or reordered call fails the test. The number
  // after the refresh is the revision the followers were told.
  EXPECT_EQ(f.followers.calls,
            (std::vector<std::string>{"follow_step", "contents_changed", "forget_gone_hover", "panels_follow_document",
                                      "threads_follow_comments", "window_refreshed 1"}));
  EXPECT_EQ(scenes_posted(), 1);
  EXPECT_EQ(f.base.redraws.count, 1);

  // Cleared so that the next comparison holds only what the gesture's own command caused.
  f.followers.calls.clear();
  ASSERT_TRUE(f.changes.begin_gesture().has_value());
  ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, "B"}).has_value());
  // The two calls missing here, against the list above, are the ones held back. The refresh still
  // comes and carries revision 2, so a command inside a gesture advances the revision even though
  // it records no undo step.
  EXPECT_EQ(f.followers.calls, (std::vector<std::string>{"follow_step", "contents_changed", "forget_gone_hover",
                                                         "window_refreshed 2"}));
  EXPECT_EQ(scenes_posted(), 0) << "the scene list waits for the gesture";

  f.followers.calls.clear();
  ASSERT_TRUE(f.changes.commit_gesture().has_value());
  // For the closing step only the presence of the two held calls is checked, not their order nor
  // what else the commit calls.
  const std::vector<std::string>& closed = f.followers.calls;
  EXPECT_NE(std::find(closed.begin(), closed.end(), "panels_follow_document"), closed.end());
  EXPECT_NE(std::find(closed.begin(), closed.end(), "threads_follow_comments"), closed.end());
  EXPECT_EQ(scenes_posted(), 1);
  EXPECT_FALSE(f.session().gesture().has_value());

  // An empty change does nothing.
  f.followers.calls.clear();
  // Earlier changes already asked for redraws, so the test compares with the count at this point
  // instead of with zero.
  const int redraws = f.base.redraws.count;
  f.changes.document_changed(window::DocumentChange{});
  EXPECT_TRUE(f.followers.calls.empty());
  EXPECT_EQ(f.base.redraws.count, redraws);
}

TEST(DocumentChangesReplacement, RefusalsLeaveEverythingAndASuccessStartsClean) {
  Fixture f(window::document_of_kinds({domain::SceneKind::TwoD}));
  const auto scene = *f.session().open_scene();
  ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, "edited"}).has_value());
  ASSERT_TRUE(f.changes.begin_gesture().has_value());
  // Cleared after the gesture began, so anything recorded from here on would come from the refused
  // replacement.
  f.followers.calls.clear();
  // The open gesture causes this refusal, which has to come before any side effect: the edited
  // name stays, no follower is called and the host gets no asset source.
  auto refused = f.changes.replace_document(window::document_of_kinds({domain::SceneKind::TwoD}), std::nullopt, nullptr);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "a gesture is already open");
  EXPECT_EQ(f.session().document().scenes()[0].name(), "edited");
  EXPECT_TRUE(f.followers.calls.empty()) << "a refused replacement tells no one";
  EXPECT_EQ(f.host.sources_set, 0);
  // The gesture must be closed first, or the next replacement would be refused for the same
  // reason.
  ASSERT_TRUE(f.changes.abort_gesture().has_value());

  // Read after the abort, so whatever the gesture did to the revision is already counted.
  const auto before = f.session().revision();
  auto only_3d = window::document_of_kinds({domain::SceneKind::ThreeD, domain::SceneKind::ThreeD});
  // The id is taken before the document is moved into the call below; afterwards `only_3d` can no
  // longer be relied on.
  const auto first = only_3d.scenes()[0].id();
  f.followers.calls.clear();
  ASSERT_TRUE(f.changes.replace_document(std::move(only_3d), std::nullopt, nullptr).has_value());
  // A replacement continues the revision count instead of restarting it, so the new document does
  // not reuse the number of the one it replaced.
  EXPECT_EQ(f.session().revision(), before + 1);
  EXPECT_EQ(f.session().open_scene(), first) << "without a 2D scene the first scene opens";
  EXPECT_FALSE(f.session().dirty());
  EXPECT_TRUE(f.session().history().undo_entries().empty());
  EXPECT_EQ(f.session().journal_state(), window::JournalState::Reset) << "no recovery store: the reset waits";
  // The interaction state goes before the new document is installed, and
  // the window is handed the document's asset source once.
  const std::vector<std::string>& calls = f.followers.calls;
  // Stops the test before the three elements below are indexed. Calls after the third are left
  // unchecked.
  ASSERT_GE(calls.size(), 3U);
  EXPECT_EQ((std::vector<std::string>{calls[0], calls[1], calls[2]}),
            (std::vector<std::string>{"clear_activity", "interaction_reset", "document_installed"}));
  // The refused attempt handed over nothing, so this 1 belongs to the successful replacement
  // alone.
  EXPECT_EQ(f.host.sources_set, 1);

  // With an untitled document no scene is open, so code that dereferences `open_scene()` needs a
  // document with a scene.
  ASSERT_TRUE(f.changes.replace_document(domain::Document::untitled(), std::nullopt, nullptr).has_value());
  EXPECT_FALSE(f.session().open_scene().has_value());
}

// A client's "new" reaches the road's `new_document` through
// `RequestDispatcher`'s synchronous run; here it is called directly.
TEST(DocumentChangesReplacement, NewIsRefusedOverUnsavedChangesUnlessDiscarded) {
  Fixture f(window::document_of_kinds({domain::SceneKind::TwoD}));
  // Discard is already true here, so unsaved changes cannot be the cause: without a store even a
  // permitted discard is refused.
  EXPECT_EQ(f.changes.new_document(true, "Fresh"),
            protocol::Reply::refused("this build has no document store, so nothing can be saved or opened"));

  florn::infrastructure::storage::testing::ScratchFolder root;
  auto store = florn::infrastructure::storage::ScopedPackageStore::open({root.path()});
  ASSERT_TRUE(store.has_value());
  // The road was built before this assignment and still finds the store, so the member can be set
  // at any point before the call that needs it.
  f.document_store = *store;
  // Makes the session dirty, which the next refusal depends on.
  ASSERT_TRUE(
      f.changes.apply_command(domain::command::RenameScene{*f.session().open_scene(), "unsaved"}).has_value());
  EXPECT_EQ(f.changes.new_document(false, "Fresh"),
            protocol::Reply::refused(
                "the open document has unsaved changes; save it first, or pass discard to throw them away"));
  EXPECT_TRUE(f.session().dirty());
  EXPECT_EQ(f.session().document().scenes()[0].name(), "unsaved");

  const auto reply = f.changes.new_document(true, "Fresh");
  // `get_if` gives null when the reply holds another alternative, such as a refusal; the assertion
  // then stops the test before the pointer is used.
  const auto* project = std::get_if<protocol::Reply::Project>(&reply.value);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->name, "Fresh");
  EXPECT_EQ(project->scenes, 1U);
  EXPECT_FALSE(project->locator.has_value());
  // An assertion rather than an expectation, because the lines below index the first scene.
  ASSERT_EQ(f.session().document().scenes().size(), 1U);
  EXPECT_EQ(f.session().document().scenes()[0].name(), "Scene 1");
  EXPECT_EQ(f.session().document().scenes()[0].kind(), domain::SceneKind::TwoD);
  EXPECT_FALSE(f.session().dirty());
  EXPECT_TRUE(f.session().history().undo_entries().empty());
  EXPECT_FALSE(f.session().package().has_value());
}

TEST(DocumentChangesJournal, TenEditsWithinASecondMakeOneRecordJobAfterTheDeadline) {
  florn::infrastructure::storage::testing::ScratchFolder folder;
  auto recorder = std::make_shared<JournalRecorder>();
  Fixture f(window::document_of_kinds({domain::SceneKind::TwoD}));
  // The journal needs both this store and the worker put in below; with either one absent no job
  // could be sent.
  f.recovery_store = real_store(folder.path());
  f.work.put_worker(recording_worker(recorder));
  const auto scene = *f.session().open_scene();

  // Taken before the first edit, so the time the ten edits need is part of the difference checked
  // below.
  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, std::to_string(i)}).has_value());
  }
  ASSERT_TRUE(f.session().journal_deadline().has_value());
  const auto deadline = *f.session().journal_deadline();
  // The bounds allow for the loop's own running time. With a wait of one second and edits taking
  // 30 ms, the difference lies between 1000 and 1030 ms, inside both.
  EXPECT_GE(deadline - start, std::chrono::milliseconds(999));
  EXPECT_LE(deadline - start, std::chrono::seconds(2));

  // The step is given its time as an argument, so the test goes to either side of the deadline
  // without sleeping.
  f.changes.journal_document_at(deadline - std::chrono::milliseconds(1));
  EXPECT_FALSE(f.work.recovery_job_in_flight()) << "before the deadline nothing is written";
  f.changes.journal_document_at(deadline);
  EXPECT_TRUE(f.work.recovery_job_in_flight());
  EXPECT_EQ(f.session().journal_state(), window::JournalState::Idle);
  // The state went back to Idle when the job was handed over, so a later step with no new edit has
  // nothing to write. A second job would show in the count below.
  f.changes.journal_document_at(deadline + std::chrono::seconds(5));
  // Join the worker before the jobs are read.
  f.work.stop_workers();
  std::lock_guard lock(recorder->mutex);
  ASSERT_EQ(recorder->jobs.size(), 1U);
  EXPECT_EQ(recorder->jobs[0].first, 0U) << "a record job";
}

TEST(DocumentChangesJournal, AnOpenGestureHoldsTheJournalBackUntilItCommits) {
  florn::infrastructure::storage::testing::ScratchFolder folder;
  auto recorder = std::make_shared<JournalRecorder>();
  Fixture f(window::document_of_kinds({domain::SceneKind::TwoD}));
  f.recovery_store = real_store(folder.path());
  f.work.put_worker(recording_worker(recorder));
  const auto scene = *f.session().open_scene();

  ASSERT_TRUE(f.changes.begin_gesture().has_value());
  ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{scene, "dragged"}).has_value());
  // Ten seconds ahead lies well past the journal's deadline, so only the open gesture can explain
  // that no job is sent.
  const auto later = Clock::now() + std::chrono::seconds(10);
  f.changes.journal_document_at(later);
  EXPECT_FALSE(f.work.recovery_job_in_flight());
  ASSERT_TRUE(f.changes.commit_gesture().has_value());
  EXPECT_EQ(f.session().journal_state(), window::JournalState::Pending);
  // The same instant is used again, so the commit is the only thing that changed between the two
  // steps.
  f.changes.journal_document_at(later);
  EXPECT_TRUE(f.work.recovery_job_in_flight()) << "written once the gesture committed";
}

TEST(DocumentChangesJournal, AJournalStepWithoutAWorkerOrStoreDoesNothing) {
  Fixture f(window::document_of_kinds({domain::SceneKind::TwoD}));
  ASSERT_TRUE(f.changes.apply_command(domain::command::RenameScene{*f.session().open_scene(), "x"}).has_value());
  // The time is past the deadline, yet the state must stay Pending: going Idle without a write
  // would forget that the edit still has to be journaled.
  f.changes.journal_document_at(Clock::now() + std::chrono::seconds(5));
  EXPECT_EQ(f.session().journal_state(), window::JournalState::Pending);
  // Store and worker are both absent here, and the store's message comes back, so the store is
  // checked first.
  auto refused = f.changes.submit_recovery_job(window::RecoveryJob::Release{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "no recovery store");

  florn::infrastructure::storage::testing::ScratchFolder folder;
  f.recovery_store = real_store(folder.path());
  // With the store in place the check gets one step further and reports the worker, which this
  // test never puts in.
  auto unavailable = f.changes.submit_recovery_job(window::RecoveryJob::Release{});
  ASSERT_FALSE(unavailable.has_value());
  EXPECT_EQ(unavailable.error(), "the recovery worker is unavailable");
}

TEST(ProjectIdentity, FolderNameAndFileStemOfThePackage) {
  struct Case {
    const char* path;
    const char* workspace;
    const char* project;
  };
  // Only the last extension is dropped ("a.b.florn" gives "a.b"), and a leading dot does not start
  // one. A file directly under the root has "/" as its workspace, a bare name has none. The byte
  // 0xFF is not valid UTF-8 and becomes U+FFFD, the three bytes EF BF BD.
  for (const Case& c : {Case{"/r/Work/a.b.florn", "Work", "a.b"}, Case{"/a.florn", "/", "a"},
                        Case{"/r/.hidden", "r", ".hidden"}, Case{"plain", "", "plain"},
                        Case{"/r/x/\xff.florn", "x", "\xef\xbf\xbd"}}) {
    const auto identity = window::identity_of_package(c.path);
    EXPECT_EQ(identity.workspace, c.workspace) << c.path;
    EXPECT_EQ(identity.project, c.project) << c.path;
  }
  // A document never saved.
  Fixture f;
  // The default fixture holds an untitled document without a package, so the workspace is empty
  // and the project gets a fixed name.
  EXPECT_EQ(f.changes.project_identity(), (protocol::Event::ProjectIdentity{"", "Untitled"}));
}

}  // namespace
}  // namespace FLORN_UNIT
