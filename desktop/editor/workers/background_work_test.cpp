#include "editor/workers/background_work.hpp"

#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "editor/testing/store_fixture.hpp"
#include "editor/workers/worker_test_support.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using testing::PostedEvents;
using testing::StoreFixture;

// A request nobody reads the answer of.
PendingRequest request() {
  auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
  return PendingRequest{std::move(sender), RequestClaim::posted()};
}

template <typename Event>
Event next_of(PostedEvents& events) {
  auto event = events.next();
  if (!event) throw std::runtime_error("no event");
  auto* wanted = std::get_if<Event>(&*event);
  if (wanted == nullptr) throw std::runtime_error("another event");
  return std::move(*wanted);
}

// Every kind of job is refused as unavailable before the workers start and
// once they stopped, each with its worker's text, and a refused recovery
// job takes no token.
TEST(BackgroundWork, RefusesEveryKindWhileItsWorkerIsNotRunning) {
  const OperationContext context{base::new_v7(), domain::DocumentId::fresh(), 3};
  const auto refusals = [&](BackgroundWork& hub) {
    std::vector<std::string> texts;
    const auto note = [&](auto submitted) {
      texts.push_back(submitted ? std::string("accepted") : std::string(submitted.error().text));
    };
    note(hub.submit(PersistenceJob{PersistenceJob::Abort{StoreFixture::at("a.florn"), nullptr}, nullptr, 1, context}));
    note(hub.submit(ImageJob{image_assets::CreateWorkspaceJob{image_project_context(context), 1}}));
    note(hub.submit(CaptureJob{1, context, 1, protocol::ControlClaim::posted(), {}, 1}));
    note(hub.submit(ExportJob{ExportJob::Commit{nullptr, 1, context}}));
    note(hub.submit(RecoveryJob{RecoveryJob::Release{}, nullptr, nullptr, 1}));
    return texts;
  };
  const std::vector<std::string> unavailable{
      "the persistence worker is unavailable", "the image worker is unavailable", "the capture worker is unavailable",
      "the export worker is unavailable", "the recovery worker is unavailable"};

  StoreFixture fixture;
  BackgroundWork hub;
  EXPECT_EQ(refusals(hub), unavailable);
  auto before = hub.submit_recovery(RecoveryJob::Release{}, fixture.journal(1), fixture.store());
  ASSERT_FALSE(before.has_value());
  EXPECT_EQ(before.error(), "the recovery worker is unavailable");
  EXPECT_FALSE(hub.recovery_job_in_flight());
  EXPECT_EQ(hub.submit_recovery(RecoveryJob::Release{}, nullptr, fixture.store()).error(), "no recovery store");
  EXPECT_FALSE(hub.save_theme(application::preferences::ThemeChoice::Dark));

  PostedEvents events;
  ASSERT_TRUE(hub.start(events.proxy(), nullptr, std::nullopt, context).has_value());
  // The first accepted job takes the first token.
  auto first = hub.submit_recovery(RecoveryJob::Release{}, fixture.journal(1), fixture.store());
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_EQ(*first, 1u);
  EXPECT_EQ(next_of<RecoveryEvent>(events).token, 1u);

  hub.stop_workers();
  EXPECT_EQ(refusals(hub), unavailable);
}

// Jobs given to the running workers come back through the loop in the order
// they were taken, each with the id it was submitted under; only the
// pending record of the same id and project takes a result, and a staged
// save that nobody waits for is handed back to the worker to be removed.
TEST(BackgroundWork, ResultsComeBackInOrderAndAnswerOnlyTheirOwnRecord) {
  StoreFixture fixture;
  PostedEvents events;
  BackgroundWork hub;
  const OperationContext context{base::new_v7(), domain::DocumentId::fresh(), 5};
  ASSERT_TRUE(hub.start(events.proxy(), nullptr, std::nullopt, context).has_value());

  // Recovery: three jobs, one after the other's answer, tokens 1, 2, 3.
  auto journal = fixture.journal(1);
  const std::vector<RecoveryJob::Kind> jobs{
      RecoveryJob::Record{testing::small_document("Mine"), std::nullopt, nullptr, std::nullopt}, RecoveryJob::List{},
      RecoveryJob::Release{}};
  std::uint64_t expected = 0;
  for (const auto& job : jobs) {
    auto token = hub.submit_recovery(job, journal, fixture.store());
    ASSERT_TRUE(token.has_value()) << token.error();
    EXPECT_EQ(*token, ++expected);
    EXPECT_TRUE(hub.recovery_job_in_flight());
    const RecoveryEvent event = next_of<RecoveryEvent>(events);
    EXPECT_EQ(event.token, expected);
    // A journal write answers no request.
    EXPECT_FALSE(hub.recovery_finished(event.token));
    EXPECT_FALSE(hub.recovery_job_in_flight());
  }
  hub.hold(PendingRecovery{4, context, request()});
  EXPECT_FALSE(hub.recovery_finished(3));
  EXPECT_TRUE(hub.recovery_finished(4));
  EXPECT_EQ(hub.take_recovery()->token, 4u);
  EXPECT_FALSE(hub.pending_recovery().has_value());

  // Persistence: a save staged under operation 7.
  const PackageLocator target = StoreFixture::at("doc.florn");
  ASSERT_TRUE(hub.submit(PersistenceJob{PersistenceJob::Prepare{target, testing::small_document("Doc"), nullptr, false},
                                        fixture.store(), 7, context})
                  .has_value());
  PersistenceEvent staged = next_of<PersistenceEvent>(events);
  ASSERT_TRUE(std::holds_alternative<PersistenceOutcome::Prepared>(staged.outcome.kind));
  EXPECT_EQ(staged.operation, 7u);
  EXPECT_EQ(fixture.staging_left().size(), 1u);

  OperationContext later = context;
  later.revision += 1;
  struct Case {
    const char* name;
    std::uint64_t operation;
    OperationContext context;
    bool answers;
  };
  const Case cases[] = {
      {"same operation and project", 7, context, true},
      {"another operation", 6, context, false},
      {"a later revision", 7, later, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.hold(PendingPersistence{PersistenceStage::Staging, c.operation, c.context, target, request()});
    EXPECT_EQ(hub.persistence_stage(staged).has_value(), c.answers);
    EXPECT_FALSE(hub.save_commit_pending());
  }
  PendingPersistence committing = *hub.take_persistence();
  committing.stage = PersistenceStage::Commit;
  hub.hold(std::move(committing));
  EXPECT_TRUE(hub.save_commit_pending());
  EXPECT_TRUE(hub.take_persistence().has_value());
  EXPECT_FALSE(hub.take_persistence().has_value());

  hub.discard_stale_persistence(std::move(staged));
  const PersistenceEvent aborted = next_of<PersistenceEvent>(events);
  EXPECT_TRUE(std::holds_alternative<PersistenceOutcome::Aborted>(aborted.outcome.kind));
  EXPECT_EQ(aborted.operation, 7u);
  EXPECT_EQ(fixture.staging_left(), std::vector<std::string>{});
}

// A stale result that staged nothing hands the worker nothing: the next
// answer is the next job's. A stale staged save is removed even once the
// persistence worker is gone, by the emergency abort thread.
TEST(BackgroundWork, AStaleStagedSaveIsRemovedWithOrWithoutItsWorker) {
  StoreFixture fixture;
  PostedEvents events;
  BackgroundWork hub;
  const OperationContext context{base::new_v7(), domain::DocumentId::fresh(), 4};
  ASSERT_TRUE(hub.start(events.proxy(), nullptr, std::nullopt, context).has_value());
  const PackageLocator target = StoreFixture::at("late.florn");
  const auto stage = [&](std::uint64_t operation) {
    EXPECT_TRUE(
        hub.submit(PersistenceJob{PersistenceJob::Prepare{target, testing::small_document("Late"), nullptr, false},
                                  fixture.store(), operation, context})
            .has_value());
    return next_of<PersistenceEvent>(events);
  };
  PersistenceEvent first = stage(1);
  PersistenceEvent second = stage(2);
  ASSERT_EQ(fixture.staging_left().size(), 2u);

  PersistenceOutcome::Kind nothing_staged[] = {PersistenceOutcome::Refused{"stopped"}, PersistenceOutcome::Aborted{},
                                               PersistenceOutcome::Panicked{}};
  for (auto& kind : nothing_staged) {
    hub.discard_stale_persistence(
        PersistenceEvent{PersistenceOutcome{std::move(kind)}, target, 3, context, fixture.store()});
  }
  ASSERT_TRUE(
      hub.submit(PersistenceJob{PersistenceJob::Open{StoreFixture::at("missing.florn")}, fixture.store(), 4, context})
          .has_value());
  const PersistenceEvent marker = next_of<PersistenceEvent>(events);
  EXPECT_EQ(marker.operation, 4u) << "a result that staged nothing was handed to the worker";
  EXPECT_TRUE(std::holds_alternative<PersistenceOutcome::Opened>(marker.outcome.kind));
  EXPECT_EQ(fixture.staging_left().size(), 2u);

  hub.discard_stale_persistence(std::move(first));
  const PersistenceEvent aborted = next_of<PersistenceEvent>(events);
  EXPECT_TRUE(std::holds_alternative<PersistenceOutcome::Aborted>(aborted.outcome.kind));
  EXPECT_EQ(aborted.operation, 1u);
  EXPECT_EQ(fixture.staging_left().size(), 1u);

  hub.stop_workers();
  hub.discard_stale_persistence(std::move(second));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fixture.staging_left().empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(fixture.staging_left(), std::vector<std::string>{});
  EXPECT_EQ(events.size(), 0u) << "the emergency abort posts nothing";
}

// With import ports the run starts the image worker and asks it for the
// project's asset workspace at the hub's generation; without them there is
// no image worker and no workspace on its way.
TEST(BackgroundWork, StartingWithImportPortsAsksForTheProjectsWorkspace) {
  StoreFixture fixture;
  const OperationContext context{base::new_v7(), domain::DocumentId::fresh(), 6};
  {
    PostedEvents events;
    BackgroundWork hub;
    ASSERT_TRUE(hub.start(events.proxy(), nullptr, std::nullopt, context).has_value());
    EXPECT_EQ(hub.image_worker(), nullptr);
    EXPECT_FALSE(hub.workspace_creating());
    EXPECT_NE(hub.persistence_worker(), nullptr);
  }
  PostedEvents events;
  BackgroundWork hub;
  const ImportPorts ports{fixture.store(), fixture.store(), std::make_shared<testing::PureDecoder>(), nullptr};
  ASSERT_TRUE(hub.start(events.proxy(), nullptr, ports, context).has_value());
  EXPECT_TRUE(hub.workspace_creating());
  EXPECT_FALSE(hub.workspace_failure().has_value());
  ImageEvent event = next_of<ImageEvent>(events);
  const auto* created = std::get_if<image_assets::WorkspaceOutcome>(&event.outcome);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->generation, hub.workspace_generation());
  EXPECT_TRUE(created->context == image_project_context(context));
  EXPECT_TRUE(created->workspace.has_value());
}

// A capture or export outcome takes the pending record of its own number
// and project only; a written capture's number moves the next one past it.
TEST(BackgroundWork, CaptureAndExportOutcomesTakeOnlyTheirRecord) {
  const OperationContext context{base::new_v7(), domain::DocumentId::fresh(), 2};
  OperationContext other = context;
  other.project = base::new_v7();
  struct Case {
    const char* name;
    std::uint64_t id;
    OperationContext context;
    bool taken;
  };
  const Case cases[] = {
      {"its own", 9, context, true},
      {"another number", 8, context, false},
      {"another project", 9, other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackgroundWork hub;
    hub.hold(PendingCapture{9, context, request(), {}});
    hub.hold(PendingExport{9, context, request()});
    const auto capture = hub.take_capture(CaptureOutcome{CaptureResult{CaptureResult::Cancelled{}}, c.id, c.context});
    EXPECT_EQ(capture.has_value(), c.taken);
    EXPECT_EQ(hub.pending_capture().has_value(), !c.taken);
    const auto exported = hub.take_export(ExportOutcome{ExportResult{ExportResult::Failed{"gone"}}, c.id, c.context});
    EXPECT_EQ(exported.has_value(), c.taken);
    EXPECT_EQ(hub.pending_export().has_value(), !c.taken);
  }

  BackgroundWork hub;
  hub.use_capture_id(3);
  hub.note_capture_written(12);
  EXPECT_EQ(hub.capture_ids().next(), 13u);
  hub.note_capture_written(4);
  EXPECT_EQ(hub.capture_ids().next(), 13u) << "an older number never moves the ids back";
  hub.use_capture_id(std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(hub.capture_ids().next(), std::nullopt);
}

// The allocator's free memory goes back once a replacement asked for it,
// and only when nothing is pending: no job of any kind, no image load
// waiting or decoded image held for the GPU, and the window waiting for
// nothing; after that not again until the next replacement asks.
TEST(BackgroundWork, HandsTheHeapBackOnceWhenAReplacementsJobsAreDone) {
  const OperationContext context{base::new_v7(), domain::DocumentId::fresh(), 2};
  const PackageLocator locator{*application::documents::ProjectRootId::from_value(1), "a.florn"};
  const domain::AssetId image = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  struct Case {
    const char* name;
    std::function<void(BackgroundWork&)> pend;
  };
  const Case cases[] = {
      {"a persistence job",
       [&](BackgroundWork& hub) {
         hub.hold(PendingPersistence{PersistenceStage::OpenOrImport, 1, context, locator, request()});
       }},
      {"a capture", [&](BackgroundWork& hub) { hub.hold(PendingCapture{1, context, request(), {}}); }},
      {"an export", [&](BackgroundWork& hub) { hub.hold(PendingExport{1, context, request()}); }},
      {"a workspace in the making", [](BackgroundWork& hub) { hub.begin_workspace_creation(); }},
      {"an image load waiting", [&](BackgroundWork& hub) { hub.request_image(image); }},
      {"a decoded image held", [&](BackgroundWork& hub) { hub.hold_image(image, HeldImage{}, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackgroundWork hub;
    hub.release_heap_when_done();
    c.pend(hub);
    EXPECT_FALSE(hub.release_heap_if_done(false));
    BackgroundWork idle;
    idle.release_heap_when_done();
    EXPECT_TRUE(idle.release_heap_if_done(false)) << "the same hub without it";
  }

  BackgroundWork hub;
  EXPECT_FALSE(hub.release_heap_if_done(false)) << "nobody asked";
  hub.release_heap_when_done();
  EXPECT_FALSE(hub.release_heap_if_done(true)) << "the window waits";
  EXPECT_TRUE(hub.release_heap_if_done(false));
  EXPECT_FALSE(hub.release_heap_if_done(false)) << "once a replacement";
  hub.release_heap_when_done();
  EXPECT_TRUE(hub.release_heap_if_done(false));
}

// Stopping ends the recovery, persistence, capture and export workers in
// that order, each joined before the next is told, and does not wait for
// an image job in flight.
TEST(BackgroundWork, StopsRecoveryPersistenceCaptureExportInOrderAndLetsTheImageWorkerGo) {
  auto log = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  const auto record = [log, mutex](std::string name) {
    std::lock_guard lock(*mutex);
    log->push_back(std::move(name));
  };
  auto hub = std::make_unique<BackgroundWork>();

  // Each body ends only when its queue closes, after a pause long enough
  // that a worker stopped early would be seen ending out of order.
  const auto stopping_body = [record](std::string name) {
    return [record, name](auto inbox) {
      while (inbox.next()) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      record(name);
    };
  };
  hub->put_worker(std::move(*RecoveryWorker::start(stopping_body("recovery"))));
  hub->put_worker(std::move(*PersistenceWorker::start(stopping_body("persistence"))));
  hub->put_worker(std::move(*CaptureWorker::start(stopping_body("capture"))));
  hub->put_worker(std::move(*ExportWorker::start(stopping_body("export"))));

  // The image worker is busy with a decode that never finishes on its own.
  auto image_release = std::make_shared<std::promise<void>>();
  std::shared_future<void> image_released = image_release->get_future().share();
  auto image_entered = std::make_shared<std::promise<void>>();
  hub->put_worker(std::move(*ImageWorker::start([image_released, image_entered, record](auto inbox) {
    while (auto job = inbox.next()) {
      image_entered->set_value();
      image_released.wait();
    }
    record("image");
  })));
  ASSERT_TRUE(hub->submit(ImageJob{image_assets::CreateWorkspaceJob{}}).has_value());
  image_entered->get_future().wait();

  hub.reset();
  {
    std::lock_guard lock(*mutex);
    EXPECT_EQ(*log, (std::vector<std::string>{"recovery", "persistence", "capture", "export"}))
        << "the image worker is not waited for";
  }
  image_release->set_value();
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
