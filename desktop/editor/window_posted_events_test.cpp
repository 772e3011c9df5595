// Posted events: which pending record a result answers, what a stale result
// releases, and what a waiting client is told.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/uuid/uuid_generator.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/scene_documents.hpp"
#include "editor/testing/window_testing.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "renderer/testing/log_capture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
using florn::base::RecvError;

// Gives a test its own window over a new one-scene document, so pending work, toasts and the
// session's state do not carry over from another test. The recovery tests rely on the single scene
// to tell whether the document was replaced.
std::unique_ptr<window::EditorWindow> window_with_scene() {
  return window::EditorWindow::create(window::WindowConfig{}, window::one_scene_document());
}

// Looks at the direct children of the root and stops at the first name with the staging prefix, so
// true means that at least one staged save is still on disk.
bool staging_left(const std::filesystem::path& root) {
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (entry.path().filename().string().starts_with(".florn-save-stage-")) return true;
  }
  return false;
}

// A result is matched to the pending record by its operation number. Here 7 is pending and the
// result says 8, so its staged files must be cleaned up while record 7 and its client stay as they
// were.
TEST(PostedPersistence, AResultForAnotherOperationAbortsItsStagedSaveAndLeavesThePendingSave) {
  florn::infrastructure::storage::testing::ScratchFolder root;
  auto store = florn::infrastructure::storage::ScopedPackageStore::open({root.path()});
  ASSERT_TRUE(store.has_value()) << store.error().message();
  std::shared_ptr<const florn::application::documents::DocumentStore> shared = *store;
  const auto roots = shared->roots();
  ASSERT_EQ(roots.size(), 1U);
  const window::PackageLocator locator{roots[0].id, "Kept.florn"};

  auto w = window_with_scene();
  // This puts real staging files under the root without committing them. The check that follows
  // proves they exist; without it, their absence at the end would prove nothing.
  auto staged = shared->prepare_save(locator, w->context().session.document(), nullptr);
  ASSERT_TRUE(staged.has_value()) << staged.error().message();
  ASSERT_TRUE(staging_left(root.path())) << "the staged save exists before the stale result arrives";

  auto [sender, receiver] = florn::base::channel<protocol::ControlOutcome>();
  // The pending record and the event share the same locator and operation context, which leaves
  // the operation number, 7 against 8, as the difference between them.
  w->areas().work.hold(window::PendingPersistence{window::PersistenceStage::Staging, 7, w->context().session.operation_context(),
                                 locator, window::PendingRequest{sender, protocol::ControlClaim::posted()}});

  // The staged save is moved into the event, so from here the window is responsible for it and
  // `staged` must not be used again. The return value is false because no fatal error has been
  // recorded.
  const bool ends = w->handle_user_event(
      window::PersistenceEvent{window::PersistenceOutcome{window::PersistenceOutcome::Prepared{std::move(*staged)}},
                               locator, 8, w->context().session.operation_context(), shared});
  EXPECT_FALSE(ends);

  // The staged save is aborted off the main thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The abort runs on another thread, so the test polls the folder: it goes on as soon as the
  // staging entry is gone and gives up after ten seconds, leaving the next check to fail.
  while (staging_left(root.path()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(staging_left(root.path()));
  // Staging entries would also vanish if the save had been committed, so the target file has to be
  // absent to show that it was aborted.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "Kept.florn")) << "nothing was committed";
  ASSERT_TRUE(w->areas().work.pending_persistence().has_value()) << "the newer save still waits";
  EXPECT_EQ(w->areas().work.pending_persistence()->operation, 7U);
  // Empty means that nothing was sent. The local `sender` is still alive, so the channel is not
  // closed either.
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Empty) << "its client is not answered";
}

// Takes the same event through the welcome flow's cases: no screen, a screen that is not waiting,
// then a waiting screen given a project file, a refused file and a folder.
TEST(PostedWelcomeFile, AChosenFileIsDroppedUnlessTheWelcomeScreenWaitsForIt) {
  auto w = window_with_scene();
  // No welcome screen at all.
  (void)w->handle_user_event(window::WelcomeFileChosenEvent{"/projects/a.florn", false});

  w->show_welcome(nullptr);
  window::WelcomeFlow& welcome = w->areas().welcome;
  (void)w->handle_user_event(window::WelcomeFileChosenEvent{"/projects/a.florn", false});
  EXPECT_EQ(welcome.next_queued_job().error(), RecvError::Empty) << "not busy: dropped";

  // The busy flag stands in for an open file panel. It is set again before each later choice so
  // that the choice is not dropped as above and the handling of its path is what gets tested.
  w->areas().screens.set_welcome_busy(true);
  (void)w->handle_user_event(window::WelcomeFileChosenEvent{"/projects/a.florn", false});
  // The panel's wait ends; the Open job it sends keeps the screen busy.
  EXPECT_TRUE(w->areas().screens.welcome()->busy);
  EXPECT_EQ(w->areas().screens.welcome()->message, "Working\u2026");
  // Taking the job also empties the queue, which lets the later Empty check show that the refused
  // file queued nothing.
  auto job = welcome.next_queued_job();
  ASSERT_TRUE(job.has_value());
  ASSERT_TRUE(std::holds_alternative<window::WelcomeJob::Open>(job->kind));
  EXPECT_EQ(std::get<window::WelcomeJob::Open>(job->kind).path, "/projects/a.florn");

  w->areas().screens.set_welcome_busy(true);
  (void)w->handle_user_event(window::WelcomeFileChosenEvent{"/elsewhere/b.zqv", false});
  EXPECT_EQ(w->areas().screens.welcome()->message, "Tovrek source is not approved or unavailable");
  EXPECT_EQ(welcome.next_queued_job().error(), RecvError::Empty);

  // With the event's second field true, the path is kept as the chosen folder.
  w->areas().screens.set_welcome_busy(true);
  (void)w->handle_user_event(window::WelcomeFileChosenEvent{"/granted", true});
  EXPECT_EQ(w->areas().screens.welcome()->chosen_folder, "/granted");
}

// The same event is sent twice with an error recorded in between, which shows that the result
// depends on the recorded error and not on the event. `user_event` exits the loop when this result
// is true.
TEST(PostedEvents, ARecordedErrorEndsTheLoop) {
  auto w = window_with_scene();
  EXPECT_FALSE(w->handle_user_event(window::ColourSampledEvent{}));
  w->keep_fatal_error(window::WindowError::Gpu{florn::renderer::GpuError::RequestDevice{"device lost"}});
  EXPECT_TRUE(w->handle_user_event(window::ColourSampledEvent{}));
}

TEST(PostedCapture, AWrittenCaptureIsAnsweredOnlyWhileItsRequestIsClaimed) {
  auto w = window_with_scene();
  auto [sender, receiver] = florn::base::channel<protocol::ControlOutcome>();
  auto claim = protocol::ControlClaim::posted();
  // A move names the state it expects as well as the new one, and it is asserted because the
  // answer checked below depends on the claim really being Claimed.
  ASSERT_TRUE(claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Claimed));
  w->areas().work.hold(window::PendingCapture{3, w->context().session.operation_context(), {sender, claim}, {}});

  // Another capture's result is dropped and the pending capture stays.
  (void)w->handle_user_event(window::CaptureEvent{window::CaptureOutcome{
      {window::CaptureResult::Written{"/tmp/florn-1-2.bmp", 2, 4, 4}}, 2, w->context().session.operation_context()}});
  // The result carries operation 2 while operation 3 is pending, so the record must survive for
  // its own result.
  EXPECT_TRUE(w->areas().work.pending_capture().has_value());

  (void)w->handle_user_event(
      window::CaptureEvent{window::CaptureOutcome{{window::CaptureResult::Written{"/tmp/florn-1-42.bmp", 42, 16, 9}},
                                                  3,
                                                  w->context().session.operation_context()}});
  EXPECT_FALSE(w->areas().work.pending_capture().has_value());
  EXPECT_EQ(claim->state(), protocol::ClaimState::Done);
  // The last capture id comes from the written capture itself, 42, and not from the operation
  // number, 3, that matched the result to its request.
  EXPECT_EQ(w->areas().work.capture_ids().last, 42U);
  auto answer = receiver.try_recv();
  ASSERT_TRUE(answer.has_value());
  const auto& versioned = std::get<protocol::ControlOutcome::Versioned>(answer->value);
  const auto& shot = std::get<protocol::Reply::Shot>(versioned.reply.value);
  EXPECT_EQ(shot.path, "/tmp/florn-1-42.bmp");
  EXPECT_EQ(shot.width, 16U);
  EXPECT_EQ(shot.height, 9U);

  // A client that gave up after the claim is not answered.
  auto abandoned = protocol::ControlClaim::posted();
  ASSERT_TRUE(abandoned->move(protocol::ClaimState::Posted, protocol::ClaimState::Claimed));
  ASSERT_TRUE(abandoned->move(protocol::ClaimState::Claimed, protocol::ClaimState::Abandoned));
  // The same sender is used again. Its one earlier answer has already been taken out of the
  // receiver, so anything found there afterwards would have been sent for this capture.
  w->areas().work.hold(window::PendingCapture{4, w->context().session.operation_context(), {sender, abandoned}, {}});
  (void)w->handle_user_event(window::CaptureEvent{window::CaptureOutcome{
      {window::CaptureResult::Failed{"readback failed"}}, 4, w->context().session.operation_context()}});
  // The pending record is released although nobody is told, and the claim stays Abandoned instead
  // of being overwritten with Done.
  EXPECT_FALSE(w->areas().work.pending_capture().has_value());
  EXPECT_EQ(abandoned->state(), protocol::ClaimState::Abandoned);
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Empty);
}

TEST(PostedRecovery, AJournalWriteResultIsLoggedAndAVerbGetsItsOwnAnswer) {
  // Declared before the window and so destroyed after it, which keeps the capture in place for the
  // window's whole life.
  florn::renderer::testing::LogCapture log;
  auto w = window_with_scene();
  (void)w->handle_user_event(window::RecoveryEvent{
      // No recovery request is held at this point, so the result is treated as that of a journal
      // write: it goes to the log and the toast instead of to a client.
      window::RecoveryOutcome{window::RecoveryOutcome::Done{std::unexpected(std::string("disk full"))}}, 1});
  EXPECT_EQ(log.count("the recovery journal could not be written reason=disk full"), 1);
  EXPECT_FALSE(w->areas().work.recovery_job_in_flight());
  // The person sees it as a warning, with the cause the reason ends with,
  // and a client reads it in the window's status, until the journal writes
  // again: past the timed toasts' life, and behind an ordinary notice.
  const auto status_warning = [&]() -> std::optional<std::string> {
    const protocol::Reply reply =
        w->areas().request_dispatcher.control(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Status{}}});
    for (const auto& event : std::get<protocol::Reply::State>(reply.value).events) {
      if (const auto* status = std::get_if<protocol::Event::StatusChanged>(&event.value)) {
        return status->status->journal_warning;
      }
    }
    // Without this failure a reply lacking a status would return nullopt, which the later check
    // for a cleared warning would accept as a pass.
    ADD_FAILURE() << "no status in the reply";
    return std::nullopt;
  };
  EXPECT_EQ(w->toast().display_text(), "Unsaved work at risk: disk full");
  EXPECT_TRUE(w->toast().shows_warning());
  EXPECT_EQ(status_warning(), "Unsaved work at risk: disk full");
  // The time is passed in explicitly, so the notice's whole life can be played through without
  // sleeping.
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  w->show_toast(false, "Imported a: 0 notes", true, later);
  EXPECT_FALSE(w->toast().shows_warning());
  // The notice was shown at `later`, so one toast duration after that it expires and the warning
  // behind it shows again.
  w->expire_toast(later + florn::renderer::canvas_chrome::Toast::duration);
  EXPECT_TRUE(w->toast().shows_warning());
  EXPECT_EQ(w->toast().display_text(), "Unsaved work at risk: disk full");
  (void)w->handle_user_event(window::RecoveryEvent{window::RecoveryOutcome{window::RecoveryOutcome::Done{{}}}, 1});
  // One successful journal write clears the warning from both the toast and the status. The
  // ordinary notice has already expired, so no text is left.
  EXPECT_FALSE(w->toast().display_text());
  EXPECT_EQ(status_warning(), std::nullopt);
  const auto notice_for = [&](std::string reason) {
    (void)w->handle_user_event(
        window::RecoveryEvent{window::RecoveryOutcome{window::RecoveryOutcome::Done{std::unexpected(reason)}}, 1});
    return w->toast().display_text();
  };
  // The text after the colon is kept as the cause. "disk full" above has no colon and was shown
  // whole.
  EXPECT_EQ(notice_for("recovery state could not be written: No space left on device"),
            "Unsaved work at risk: No space left on device");
  // A cause too long to show still leaves the notice.
  EXPECT_EQ(notice_for(std::string(300, 'x')), "Unsaved work at risk: the recovery journal could not be written");

  // Holds a request as operation 9 and posts the outcome under the same number, so the outcome
  // answers the request. Each call has its own channel and claim, and checks that the record is
  // released and the claim is Done before handing back the reply.
  const auto answer_for = [&](window::RecoveryOutcome outcome,
                              std::optional<window::OperationContext> context) -> protocol::Reply {
    auto [sender, receiver] = florn::base::channel<protocol::ControlOutcome>();
    auto claim = protocol::ControlClaim::posted();
    EXPECT_TRUE(claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Claimed));
    w->areas().work.hold(window::PendingRecovery{9, context, {sender, claim}});
    (void)w->handle_user_event(window::RecoveryEvent{std::move(outcome), 9});
    EXPECT_FALSE(w->areas().work.pending_recovery().has_value());
    EXPECT_EQ(claim->state(), protocol::ClaimState::Done);
    auto got = receiver.try_recv();
    EXPECT_TRUE(got.has_value());
    // EXPECT does not stop the lambda, and a fatal assertion cannot be used where a value is
    // returned, so this return keeps an empty result from being dereferenced.
    if (!got) return protocol::Reply::refused("no answer");
    return std::get<protocol::ControlOutcome::Versioned>(got->value).reply;
  };

  // The same Done outcome counts as a journal write when no request is held; with request 9
  // waiting it does not fit, and the client gets a refusal.
  EXPECT_EQ(answer_for(window::RecoveryOutcome{window::RecoveryOutcome::Done{}}, std::nullopt),
            protocol::Reply::refused("the recovery worker answered a journal write to a verb"));

  const window::RecoveryRow row{.recovery = florn::application::recovery::RecoveryId(florn::base::new_v7()),
                                .name = "Lost work",
                                .scenes = 2,
                                .written_at_millis = 1000};
  // The reply is kept in a named variable because `rows` refers into it.
  const auto listed = answer_for(
      window::RecoveryOutcome{window::RecoveryOutcome::Listed{std::vector<window::RecoveryRow>{row}}}, std::nullopt);
  const auto& rows = std::get<protocol::Reply::Recovery>(listed.value).rows;
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].name, "Lost work");
  EXPECT_EQ(rows[0].scenes, 2U);

  // A state read for a project that has changed since is left alone.
  auto stale = w->context().session.operation_context();
  // Moving the request's revision one away from the session's imitates a project that changed
  // while the state was being read.
  stale.revision += 1;
  florn::application::recovery::RecoveredState state{
      domain::Document::untitled(), {row.recovery, "Lost work", 0, {}, std::nullopt, std::nullopt}};
  const auto checked = answer_for(
      window::RecoveryOutcome{window::RecoveryOutcome::Checked{window::CheckedRecovery{std::move(state), nullptr}}},
      stale);
  EXPECT_EQ(checked,
            protocol::Reply::refused("project changed while the recovery state was being read; the state is untouched"));
  // The untitled document in the state has no scenes, so a count of 1 shows that the window's own
  // document was not replaced.
  EXPECT_EQ(w->context().session.document().scenes().size(), 1U);
}

// Here the request holds the session's current context, so the checked state passes the test that
// refused the stale one and replaces the document.
TEST(PostedRecovery, ACheckedStateForTheCurrentProjectIsAdoptedDirtyAndQueuedForDiscard) {
  florn::renderer::testing::LogCapture log;
  auto w = window_with_scene();
  auto [sender, receiver] = florn::base::channel<protocol::ControlOutcome>();
  auto claim = protocol::ControlClaim::posted();
  ASSERT_TRUE(claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Claimed));
  w->areas().work.hold(window::PendingRecovery{5, w->context().session.operation_context(), {sender, claim}});
  domain::Document recovered = domain::Document::untitled();
  // The scene's name tells the adopted document apart from the one the window started with.
  recovered.add_scene(domain::Scene::new_with_root("Recovered", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
  const florn::application::recovery::RecoveryId id(florn::base::new_v7());
  florn::application::recovery::RecoveredState state{recovered, {id, "Recovered", 1, {}, std::nullopt, std::nullopt}};
  (void)w->handle_user_event(window::RecoveryEvent{
      window::RecoveryOutcome{window::RecoveryOutcome::Checked{window::CheckedRecovery{std::move(state), nullptr}}},
      5});
  EXPECT_EQ(w->context().session.document().scenes()[0].name(), "Recovered");
  // The adopted work has not been saved as a project yet, so the session has to count as dirty.
  EXPECT_TRUE(w->context().session.dirty());
  ASSERT_EQ(w->areas().work.discard_queue().size(), 1U) << "no recovery worker: the discard waits";
  // The queued id is that of the adopted state, so the discard is aimed at the entry that was just
  // taken over.
  EXPECT_EQ(w->areas().work.discard_queue().front(), id);
  EXPECT_EQ(log.count("adopted recovered work recovery=" + id.to_string()), 1);
  auto got = receiver.try_recv();
  ASSERT_TRUE(got.has_value());
  // The client that asked is answered with the project, not merely with an acknowledgement.
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Project>(
      std::get<protocol::ControlOutcome::Versioned>(got->value).reply.value));
}

}  // namespace
}  // namespace FLORN_UNIT
