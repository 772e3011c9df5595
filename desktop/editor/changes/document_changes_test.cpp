// The window's state at construction, the project identity's names, scene
// commands and gestures through the history, document replacement and the
// recovery journal's pacing.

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
#include "editor/documents/scene_queries.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
using Clock = std::chrono::steady_clock;

domain::Scene scene_of(std::string name, domain::SceneKind kind) {
  domain::Scene scene = domain::Scene::new_with_root(std::move(name), domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  if (kind == domain::SceneKind::TwoD) return scene;
  return domain::Scene(scene.id(), scene.name(), kind, scene.camera(), scene.prototype_device(), scene.root(),
                       scene.nodes());
}

domain::Document document_with(std::vector<domain::SceneKind> kinds) {
  domain::Document document = domain::Document::untitled();
  int n = 0;
  for (auto kind : kinds) document.add_scene(scene_of("Scene " + std::to_string(++n), kind));
  return document;
}

// Records the journal jobs the recovery worker receives, answering each.
struct JournalRecorder {
  std::mutex mutex;
  std::vector<std::pair<std::size_t, Clock::time_point>> jobs;  // kind index, when
};

std::unique_ptr<window::RecoveryWorker> recording_worker(std::shared_ptr<JournalRecorder> recorder) {
  return std::move(*window::RecoveryWorker::start([recorder](window::WorkerInbox<window::RecoveryJob> inbox) {
    while (auto job = inbox.next()) {
      std::lock_guard lock(recorder->mutex);
      recorder->jobs.emplace_back(job->kind.index(), Clock::now());
    }
  }));
}

std::shared_ptr<const florn::application::recovery::RecoveryStore> real_store(const std::filesystem::path& folder) {
  auto store = florn::infrastructure::recovery::FileRecoveryStore::open_as(
      folder, florn::application::recovery::RecoveryId(florn::base::new_v7()));
  EXPECT_TRUE(store.has_value());
  return std::move(*store);
}

TEST(EditorWindowState, AnUntitledWindowStartsEmptyAndOffline) {
  auto w = window::EditorWindow::create(window::WindowConfig{}, domain::Document::untitled());
  EXPECT_FALSE(w->context().session.open_scene().has_value());
  EXPECT_TRUE(w->context().session.selection().empty());
  EXPECT_EQ(w->context().session.revision(), 0U);
  EXPECT_FALSE(w->context().session.dirty());
  EXPECT_EQ(w->areas().agent_desk.composer().status, "Codex · Offline");
  EXPECT_EQ(w->areas().agent_desk.composer().agent, "codex");
  EXPECT_EQ(w->context().session.project_id().version(), 7);
  EXPECT_EQ(w->areas().screens.kind(), window::ScreenKind::None);
}

TEST(EditorWindowState, TheFirst2dSceneOpensAndADesignSizeOfZeroBecomesOne) {
  auto mixed = document_with({domain::SceneKind::ThreeD, domain::SceneKind::TwoD});
  const auto second = mixed.scenes()[1].id();
  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(mixed));
  EXPECT_EQ(w->context().session.open_scene(), second);
  EXPECT_EQ(w->context().session.open_scene_index(), 1U);

  window::WindowConfig zero;
  zero.design = {0.0f, 0.0f};
  auto only_3d = window::EditorWindow::create(zero, document_with({domain::SceneKind::ThreeD}));
  EXPECT_FALSE(only_3d->context().session.open_scene().has_value());
  EXPECT_EQ(only_3d->context().view.viewport, (window::DesignSize{1.0f, 1.0f}));
}

TEST(EditorWindowState, ShowingWelcomeTwiceKeepsOnlyTheSecondAccessAndQueue) {
  auto w = window::EditorWindow::create(window::WindowConfig{}, domain::Document::untitled());
  w->show_welcome(nullptr);
  auto first_sender = w->areas().screens.welcome()->jobs;
  w->areas().screens.set_welcome_message("left over");
  w->show_welcome(nullptr);
  EXPECT_EQ(w->areas().screens.kind(), window::ScreenKind::Welcome);
  EXPECT_EQ(w->areas().screens.welcome()->message, "") << "a fresh welcome screen";
  EXPECT_FALSE(first_sender.receiver_alive()) << "the first queue's receiving end was released";
  EXPECT_TRUE(w->areas().screens.welcome()->jobs.receiver_alive());
}

TEST(EditorWindowCommands, ACommandIsOneUndoStepAndAGestureOfManyIsOne) {
  auto w = window::EditorWindow::create(window::WindowConfig{}, document_with({domain::SceneKind::TwoD}));
  const auto scene = *w->context().session.open_scene();
  ASSERT_TRUE(w->areas().document_changes.apply_command(domain::command::RenameScene{scene, "A"}).has_value());
  EXPECT_EQ(w->context().session.history().undo_entries().size(), 1U);
  EXPECT_EQ(w->context().session.revision(), 1U);
  EXPECT_TRUE(w->context().session.dirty());

  const auto reply = w->areas().control_road.control(florn::protocol::Request{florn::protocol::Command{
      florn::protocol::Command::BeginGesture{}}});
  ASSERT_TRUE(std::holds_alternative<florn::protocol::Reply::Ok>(reply.value));
  for (const char* name : {"B", "C", "D"}) {
    ASSERT_TRUE(w->areas().document_changes.apply_command(domain::command::RenameScene{scene, name}).has_value());
  }
  EXPECT_EQ(w->context().session.document().scenes()[0].name(), "D") << "previews show at once";
  EXPECT_EQ(w->context().session.history().undo_entries().size(), 1U) << "nothing recorded while the gesture is open";
  ASSERT_TRUE(std::holds_alternative<florn::protocol::Reply::Ok>(
      w->areas().control_road.control(florn::protocol::Request{florn::protocol::Command{florn::protocol::Command::CommitGesture{}}})
          .value));
  EXPECT_EQ(w->context().session.history().undo_entries().size(), 2U) << "the gesture is one step";
  EXPECT_EQ(w->context().session.document().scenes()[0].name(), "D");

  ASSERT_TRUE(w->areas().document_changes.begin_gesture().has_value());
  ASSERT_TRUE(w->areas().document_changes.apply_command(domain::command::RenameScene{scene, "E"}).has_value());
  w->areas().document_changes.abandon_gesture();
  EXPECT_EQ(w->context().session.document().scenes()[0].name(), "D") << "an abandoned gesture restores the document";
  EXPECT_FALSE(w->context().session.gesture().has_value());
  EXPECT_EQ(w->context().session.history().undo_entries().size(), 2U);

  const auto twice = w->areas().document_changes.begin_gesture();
  ASSERT_TRUE(twice.has_value());
  const auto again = w->areas().document_changes.begin_gesture();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message(), "a gesture is already open");
}

TEST(EditorWindowReplacement, RefusalsLeaveEverythingAndASuccessStartsClean) {
  auto w = window::EditorWindow::create(window::WindowConfig{}, document_with({domain::SceneKind::TwoD}));
  const auto scene = *w->context().session.open_scene();
  ASSERT_TRUE(w->areas().document_changes.apply_command(domain::command::RenameScene{scene, "edited"}).has_value());
  ASSERT_TRUE(w->areas().document_changes.begin_gesture().has_value());
  auto refused =
      w->areas().document_changes.replace_document(document_with({domain::SceneKind::TwoD}), std::nullopt, nullptr);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "a gesture is already open");
  EXPECT_EQ(w->context().session.document().scenes()[0].name(), "edited");
  ASSERT_TRUE(w->areas().document_changes.abort_gesture().has_value());

  const auto before = w->context().session.revision();
  auto only_3d = document_with({domain::SceneKind::ThreeD, domain::SceneKind::ThreeD});
  const auto first = only_3d.scenes()[0].id();
  ASSERT_TRUE(w->areas().document_changes.replace_document(std::move(only_3d), std::nullopt, nullptr).has_value());
  EXPECT_EQ(w->context().session.revision(), before + 1);
  EXPECT_EQ(w->context().session.open_scene(), first) << "without a 2D scene the first scene opens";
  EXPECT_FALSE(w->context().session.dirty());
  EXPECT_TRUE(w->context().session.history().undo_entries().empty());
  EXPECT_EQ(w->context().session.journal_state(), window::JournalState::Reset) << "no recovery store: the reset waits";

  ASSERT_TRUE(w->areas().document_changes.replace_document(domain::Document::untitled(), std::nullopt, nullptr).has_value());
  EXPECT_FALSE(w->context().session.open_scene().has_value());
}

TEST(EditorWindowReplacement, NewIsRefusedOverUnsavedChangesUnlessDiscarded) {
  namespace protocol = florn::protocol;
  const auto new_request = [](bool discard) {
    return protocol::Request{protocol::Project{protocol::Project::New{discard, "Fresh"}}};
  };
  auto w = window::EditorWindow::create(window::WindowConfig{}, document_with({domain::SceneKind::TwoD}));
  EXPECT_EQ(w->areas().control_road.control(new_request(true)),
            protocol::Reply::refused("this build has no document store, so nothing can be saved or opened"));

  florn::infrastructure::storage::testing::ScratchFolder root;
  auto store = florn::infrastructure::storage::ScopedPackageStore::open({root.path()});
  ASSERT_TRUE(store.has_value());
  w->set_document_store(*store);
  ASSERT_TRUE(w->areas().document_changes
                  .apply_command(domain::command::RenameScene{*w->context().session.open_scene(), "unsaved"})
                  .has_value());
  EXPECT_EQ(w->areas().control_road.control(new_request(false)),
            protocol::Reply::refused(
                "the open document has unsaved changes; save it first, or pass discard to throw them away"));
  EXPECT_TRUE(w->context().session.dirty());
  EXPECT_EQ(w->context().session.document().scenes()[0].name(), "unsaved");

  const auto reply = w->areas().control_road.control(new_request(true));
  const auto* project = std::get_if<protocol::Reply::Project>(&reply.value);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->name, "Fresh");
  EXPECT_EQ(project->scenes, 1U);
  EXPECT_FALSE(project->locator.has_value());
  ASSERT_EQ(w->context().session.document().scenes().size(), 1U);
  EXPECT_EQ(w->context().session.document().scenes()[0].name(), "Scene 1");
  EXPECT_EQ(w->context().session.document().scenes()[0].kind(), domain::SceneKind::TwoD);
  EXPECT_FALSE(w->context().session.dirty());
  EXPECT_TRUE(w->context().session.history().undo_entries().empty());
  EXPECT_FALSE(w->context().session.package().has_value());
}

TEST(EditorWindowJournal, TenEditsWithinASecondMakeOneRecordJobAfterTheDeadline) {
  florn::infrastructure::storage::testing::ScratchFolder folder;
  auto recorder = std::make_shared<JournalRecorder>();
  auto w = window::EditorWindow::create(window::WindowConfig{}, document_with({domain::SceneKind::TwoD}));
  w->set_recovery_store(real_store(folder.path()));
  w->areas().work.put_worker(recording_worker(recorder));
  const auto scene = *w->context().session.open_scene();

  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(
        w->areas().document_changes.apply_command(domain::command::RenameScene{scene, std::to_string(i)}).has_value());
  }
  ASSERT_TRUE(w->context().session.journal_deadline().has_value());
  const auto deadline = *w->context().session.journal_deadline();
  EXPECT_GE(deadline - start, std::chrono::milliseconds(999));
  EXPECT_LE(deadline - start, std::chrono::seconds(2));

  w->areas().document_changes.journal_document_at(deadline - std::chrono::milliseconds(1));
  EXPECT_FALSE(w->areas().work.recovery_job_in_flight()) << "before the deadline nothing is written";
  w->areas().document_changes.journal_document_at(deadline);
  EXPECT_TRUE(w->areas().work.recovery_job_in_flight());
  EXPECT_EQ(w->context().session.journal_state(), window::JournalState::Idle);
  w->areas().document_changes.journal_document_at(deadline + std::chrono::seconds(5));
  // Drop the window so the worker is joined before the jobs are read.
  w.reset();
  std::lock_guard lock(recorder->mutex);
  ASSERT_EQ(recorder->jobs.size(), 1U);
  EXPECT_EQ(recorder->jobs[0].first, 0U) << "a record job";
}

TEST(EditorWindowJournal, AnOpenGestureHoldsTheJournalBackUntilItCommits) {
  florn::infrastructure::storage::testing::ScratchFolder folder;
  auto recorder = std::make_shared<JournalRecorder>();
  auto w = window::EditorWindow::create(window::WindowConfig{}, document_with({domain::SceneKind::TwoD}));
  w->set_recovery_store(real_store(folder.path()));
  w->areas().work.put_worker(recording_worker(recorder));
  const auto scene = *w->context().session.open_scene();

  ASSERT_TRUE(w->areas().document_changes.begin_gesture().has_value());
  ASSERT_TRUE(w->areas().document_changes.apply_command(domain::command::RenameScene{scene, "dragged"}).has_value());
  const auto later = Clock::now() + std::chrono::seconds(10);
  w->areas().document_changes.journal_document_at(later);
  EXPECT_FALSE(w->areas().work.recovery_job_in_flight());
  ASSERT_TRUE(w->areas().document_changes.commit_gesture().has_value());
  EXPECT_EQ(w->context().session.journal_state(), window::JournalState::Pending);
  w->areas().document_changes.journal_document_at(later);
  EXPECT_TRUE(w->areas().work.recovery_job_in_flight()) << "written once the gesture committed";
}

TEST(EditorWindowJournal, AJournalStepWithoutAWorkerOrStoreDoesNothing) {
  auto w = window::EditorWindow::create(window::WindowConfig{}, document_with({domain::SceneKind::TwoD}));
  ASSERT_TRUE(w->areas().document_changes
                  .apply_command(domain::command::RenameScene{*w->context().session.open_scene(), "x"})
                  .has_value());
  w->areas().document_changes.journal_document_at(Clock::now() + std::chrono::seconds(5));
  EXPECT_EQ(w->context().session.journal_state(), window::JournalState::Pending);
  auto refused = w->areas().document_changes.submit_recovery_job(window::RecoveryJob::Release{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "no recovery store");

  florn::infrastructure::storage::testing::ScratchFolder folder;
  w->set_recovery_store(real_store(folder.path()));
  auto unavailable = w->areas().document_changes.submit_recovery_job(window::RecoveryJob::Release{});
  ASSERT_FALSE(unavailable.has_value());
  EXPECT_EQ(unavailable.error(), "the recovery worker is unavailable");
}

TEST(ProjectIdentity, FolderNameAndFileStemOfThePackage) {
  struct Case {
    const char* path;
    const char* workspace;
    const char* project;
  };
  for (const Case& c : {Case{"/r/Work/a.b.florn", "Work", "a.b"}, Case{"/a.florn", "/", "a"},
                        Case{"/r/.hidden", "r", ".hidden"}, Case{"plain", "", "plain"},
                        Case{"/r/x/\xff.florn", "x", "\xef\xbf\xbd"}}) {
    const auto identity = window::identity_of_package(c.path);
    EXPECT_EQ(identity.workspace, c.workspace) << c.path;
    EXPECT_EQ(identity.project, c.project) << c.path;
  }
  // A document never saved.
  auto w = window::EditorWindow::create(window::WindowConfig{}, domain::Document::untitled());
  EXPECT_EQ(w->areas().document_changes.project_identity(), (florn::protocol::Event::ProjectIdentity{"", "Untitled"}));
}

}  // namespace
}  // namespace FLORN_UNIT
