/*
 * Runs prepare, commit and abort jobs and checks the result both in the returned event and in the
 * fixture's store and staging area. A prepare job answers with a staged handle inside its event;
 * `staged` moves that handle out, and the test then passes it to a commit or abort job, aborts it
 * directly, or lets it be dropped. Most tests call `run_persistence_job` on their own thread,
 * while the last ones cover the emergency abort thread and the worker body with its queue and stop
 * flag. Each path has to account for its staging, because `staging_left` is compared after it.
 */
#include "editor/workers/persistence_worker.hpp"

#include <pthread.h>

#include <future>
#include <string>

#include <gtest/gtest.h>

#include "editor/testing/store_fixture.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using application::documents::PreparedSave;
using testing::StoreFixture;

PersistenceJob prepare_job(const StoreFixture& fixture, const std::string& relative, const domain::Document& document,
                           bool overwrite = false) {
  // Operation 7 is fixed here so that a test can see the event carry the number of its job.
  return PersistenceJob{PersistenceJob::Prepare{StoreFixture::at(relative), document, nullptr, overwrite},
                        fixture.store(), 7, OperationContext{}};
}

// The staged handle of a `Prepared` outcome, or null with a failure.
std::unique_ptr<PreparedSave> staged(PersistenceEvent& event) {
  // The handle is moved out of the event, so a second call on the same event would give null
  // without recording a failure.
  auto* prepared = std::get_if<PersistenceOutcome::Prepared>(&event.outcome.kind);
  if (prepared == nullptr) {
    const auto* refused = std::get_if<PersistenceOutcome::Refused>(&event.outcome.kind);
    ADD_FAILURE() << "not staged: " << (refused != nullptr ? refused->message : "another outcome");
    return nullptr;
  }
  // A `Prepared` outcome can itself carry an error, so finding that alternative does not yet mean
  // something was staged.
  if (!prepared->result) {
    ADD_FAILURE() << prepared->result.error().message();
    return nullptr;
  }
  return std::move(*prepared->result);
}

std::string refusal_of(const PersistenceEvent& event) {
  const auto* refused = std::get_if<PersistenceOutcome::Refused>(&event.outcome.kind);
  // The placeholder lets a comparison with the expected text fail readably when the job was not
  // refused.
  return refused != nullptr ? refused->message : "<not refused>";
}

TEST(PersistenceWorker, StagingChecksWhatTheTargetHolds) {
  StoreFixture fixture;
  const domain::Document open = testing::small_document("Open");
  const domain::Document other = testing::small_document("Other");
  // `same.florn` holds the open document under an older name: the content differs, yet it has to
  // count as the same document.
  fixture.save("same.florn", testing::renamed(open, "Older"));
  fixture.save("a.florn", other);
  // A lone brace is incomplete JSON, so something is there but its identity cannot be read.
  fixture.scratch().put("Projects/unknown.florn/document.json", "{");

  // Nothing there, the same document, and anything with overwrite: staged.
  for (const auto& [relative, overwrite] : {std::pair{"new.florn", false}, std::pair{"same.florn", false},
                                            std::pair{"a.florn", true}, std::pair{"unknown.florn", true}}) {
    SCOPED_TRACE(relative);
    auto event = run_persistence_job(prepare_job(fixture, relative, open, overwrite));
    EXPECT_EQ(event.locator, StoreFixture::at(relative));
    EXPECT_EQ(event.operation, 7u);
    auto handle = staged(event);
    // `staged` has already recorded the failure when the handle is null. Aborting inside the loop
    // is what lets the check after it demand an empty staging area.
    if (handle) std::move(*handle).abort();
  }
  EXPECT_TRUE(fixture.staging_left().empty());

  // Without overwrite the same path that was staged above is refused, and the text names the id
  // found in the package, not the id of the open document.
  auto different = run_persistence_job(prepare_job(fixture, "a.florn", open));
  EXPECT_EQ(refusal_of(different),
            "\"a.florn\" already holds a different document (" + other.id().to_string() +
                "), which is not the one that is open; saving would replace work this editor cannot undo. Pass "
                "overwrite to replace it, or save to another path");
  auto unknown = run_persistence_job(prepare_job(fixture, "unknown.florn", open));
  EXPECT_EQ(refusal_of(unknown),
            "\"unknown.florn\" already holds a document this build cannot identify, so it may not be the one that is "
            "open; saving would replace work this editor cannot undo. Pass overwrite to replace it, or save to another "
            "path");
  // Root 9 is not one the fixture's store has approved; the job has to answer with a refusal that
  // names both path and root.
  auto unapproved = run_persistence_job(PersistenceJob{
      PersistenceJob::Prepare{{*application::documents::ProjectRootId::from_value(9), "x.florn"}, open, nullptr, false},
      fixture.store(), 1, OperationContext{}});
  EXPECT_EQ(refusal_of(unapproved), "\"x.florn\" is not a usable place for a document: project root 9 is not approved");
  EXPECT_TRUE(fixture.staging_left().empty());
  // A refused save touched nothing.
  EXPECT_EQ(fixture.store()->open(StoreFixture::at("a.florn"))->document, other);
}

TEST(PersistenceWorker, CommitPublishesAndAbortRemovesTheStaging) {
  StoreFixture fixture;
  const domain::Document document = testing::small_document("Doc");
  auto first = run_persistence_job(prepare_job(fixture, "doc.florn", document));
  // The commit job takes ownership of the handle, so nothing in the test can abort or commit it a
  // second time.
  auto committed = run_persistence_job(
      PersistenceJob{PersistenceJob::Commit{StoreFixture::at("doc.florn"), staged(first)}, fixture.store(), 8, {}});
  const auto* result = std::get_if<PersistenceOutcome::Committed>(&committed.outcome.kind);
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(result->result) << result->result.error().message();
  EXPECT_EQ(fixture.store()->open(StoreFixture::at("doc.florn"))->document, document);

  // The package now holds the same document, so this stages without overwrite. Until a commit,
  // "Changed" exists only in the staging area.
  auto second = run_persistence_job(prepare_job(fixture, "doc.florn", testing::renamed(document, "Changed")));
  // Exactly one entry also shows that the commit above left no staging of its own behind.
  ASSERT_EQ(fixture.staging_left().size(), 1u);
  auto aborted = run_persistence_job(
      PersistenceJob{PersistenceJob::Abort{StoreFixture::at("doc.florn"), staged(second)}, fixture.store(), 9, {}});
  EXPECT_TRUE(std::holds_alternative<PersistenceOutcome::Aborted>(aborted.outcome.kind));
  EXPECT_TRUE(fixture.staging_left().empty());
  // The name is still "Doc", so neither staging nor aborting altered the published package.
  EXPECT_EQ(fixture.store()->open(StoreFixture::at("doc.florn"))->document.name(), "Doc");
}

// A staged save that reports which thread aborted it.
class WatchedSave final : public PreparedSave {
 public:
  // Owns both the real handle and the promise; the test keeps only the future.
  WatchedSave(std::unique_ptr<PreparedSave> inner, std::promise<std::string> aborted_on)
      : inner_(std::move(inner)), aborted_on_(std::move(aborted_on)) {}
  std::string debug_description() const override { return "WatchedSave"; }
  const std::vector<application::documents::LeftOutAsset>& left_out_assets() const override {
    return inner_->left_out_assets();
  }
  base::Result<void, application::documents::DocumentStoreError> commit() && override {
    return std::move(*inner_).commit();
  }
  base::Result<std::shared_ptr<const application::assets::AssetSource>, application::documents::DocumentStoreError>
  commit_with_assets() && override {
    return std::move(*inner_).commit_with_assets();
  }
  void abort() && override {
    // The inner abort has to finish before the promise is set. The test looks at the staging area
    // as soon as the future is ready, so the reverse order would let it look too early.
    std::move(*inner_).abort();
    // Sixteen bytes hold a Linux thread name of 15 characters and its terminator.
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    aborted_on_.set_value(name);
  }

 private:
  std::unique_ptr<PreparedSave> inner_;
  // If the save were destroyed without an abort, the broken promise would make `get` throw instead
  // of waiting forever.
  std::promise<std::string> aborted_on_;
};

TEST(PersistenceWorker, EmergencyAbortRunsOnItsOwnThread) {
  StoreFixture fixture;
  auto event = run_persistence_job(prepare_job(fixture, "doc.florn", testing::small_document("Doc")));
  ASSERT_EQ(fixture.staging_left().size(), 1u);
  std::promise<std::string> aborted_on;
  // The future has to be taken before the promise is moved into the save on the next line.
  auto thread_name = aborted_on.get_future();
  spawn_persistence_abort(std::make_unique<WatchedSave>(staged(event), std::move(aborted_on)));
  // The system keeps the first 15 bytes of "florn-persistence-abort".
  EXPECT_EQ(thread_name.get(), "florn-persisten");
  EXPECT_TRUE(fixture.staging_left().empty());
  EXPECT_FALSE(fixture.scratch().has("Projects/doc.florn"));
}

TEST(PersistenceWorker, BodyPostsEachOutcomeAndDropsWhatTheLoopNoLongerTakes) {
  StoreFixture fixture;
  testing::CollectedEvents events;
  auto worker = PersistenceWorker::start(
      [proxy = events.proxy()](WorkerInbox<PersistenceJob> inbox) { persistence_worker_body(std::move(inbox), proxy); });
  ASSERT_TRUE(worker);
  const domain::Document document = testing::small_document("Doc");
  ASSERT_TRUE(PersistenceWorker::submit(worker->get(), prepare_job(fixture, "doc.florn", document)));
  auto posted = events.next();
  ASSERT_TRUE(posted);
  // A reference into `posted`, so the handle taken from it below comes out of the posted event
  // itself.
  auto& prepared = std::get<PersistenceEvent>(*posted);
  EXPECT_EQ(prepared.operation, 7u);
  EXPECT_EQ(fixture.staging_left().size(), 1u);
  auto handle = staged(prepared);
  ASSERT_NE(handle, nullptr);
  // Clears this staging so that the later checks see only what the next jobs leave.
  std::move(*handle).abort();

  // With the loop gone the staged handle is dropped with its event, and
  // dropping it removes the staging: nothing is committed.
  events.end();
  // The body runs on the test's own thread from here on and has to return by itself, so the single
  // job is pushed first and the queue closed before the call.
  auto jobs = std::make_shared<base::BoundedQueue<PersistenceJob>>(1);
  ASSERT_TRUE(jobs->try_push(prepare_job(fixture, "doc.florn", document)));
  jobs->close();
  persistence_worker_body(WorkerInbox<PersistenceJob>(jobs, std::make_shared<std::atomic<bool>>(false)),
                          events.proxy());
  EXPECT_TRUE(fixture.staging_left().empty());
  EXPECT_FALSE(fixture.scratch().has("Projects/doc.florn"));

  // A job found after the stop flag was raised is not run.
  auto stopped = std::make_shared<base::BoundedQueue<PersistenceJob>>(1);
  ASSERT_TRUE(stopped->try_push(prepare_job(fixture, "doc.florn", document)));
  persistence_worker_body(WorkerInbox<PersistenceJob>(stopped, std::make_shared<std::atomic<bool>>(true)),
                          events.proxy());
  EXPECT_FALSE(fixture.scratch().has("Projects/doc.florn"));
  EXPECT_TRUE(fixture.staging_left().empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
