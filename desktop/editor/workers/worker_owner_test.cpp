/*
 * Checks the submit, refusal and shutdown rules of `WorkerOwner` against real threads. A gated
 * body takes its first job, reports it through one promise and then blocks on another, which makes
 * "one job running, one waiting" a fixed state rather than a race. From there a further submit
 * must be refused, and dropping the owner must still deliver the waiting job. The same steps then
 * run over two of the window's own owners to pin their refusal texts.
 */
#include "editor/workers/worker_owner.hpp"

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editor/workers/workers.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
using window::SubmitRefusal;

// Joining on drop is what lets the bodies below capture a test's locals by reference: the owner is
// declared after them, so its destructor ends the thread before they go.
struct TestTraits {
  static constexpr std::string_view thread_name = "florn-test";
  static constexpr std::string_view queue_full = "the test worker queue is full";
  static constexpr std::string_view unavailable = "the test worker is unavailable";
  static constexpr bool join_on_drop = true;
};

// A job that owns something, so a refusal can be seen to hand it back.
struct Job {
  std::unique_ptr<std::string> name;
};
using TestWorker = window::WorkerOwner<Job, TestTraits>;

TEST(WorkerOwner, ASecondWaitingJobIsRefusedUnchangedAndAcceptedOnceTheFirstIsTaken) {
  std::promise<void> entered;
  std::promise<void> release;
  // `WorkerOwner::Body` is a `std::function`, which needs a copyable callable, so the body takes a
  // `shared_future` by value; a plain future could only be moved.
  std::shared_future<void> released = release.get_future().share();
  auto worker = TestWorker::start([&entered, released](window::WorkerInbox<Job> inbox) {
    bool first = true;
    while (auto job = inbox.next()) {
      if (first) {
        // A promise can be set only once, so just the first job signals and blocks; later ones are
        // taken and dropped at once.
        first = false;
        entered.set_value();
        released.wait();
      }
    }
  });
  ASSERT_TRUE(worker.has_value()) << worker.error();

  ASSERT_TRUE(TestWorker::submit(worker->get(), Job{std::make_unique<std::string>("running")}).has_value());
  entered.get_future().wait();  // the worker holds the first job
  ASSERT_TRUE(TestWorker::submit(worker->get(), Job{std::make_unique<std::string>("waiting")}).has_value());

  auto refused = TestWorker::submit(worker->get(), Job{std::make_unique<std::string>("third")});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().reason, SubmitRefusal::QueueFull);
  EXPECT_EQ(refused.error().text, "the test worker queue is full");
  ASSERT_NE(refused.error().job.name, nullptr);
  EXPECT_EQ(*refused.error().job.name, "third") << "the job comes back as it was given";

  release.set_value();
  // Once the worker took the waiting job the queue has room again.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool accepted = false;
  while (!accepted && std::chrono::steady_clock::now() < deadline) {
    // A new job is built for every attempt, since a submit moves its job away and a refusal
    // returns it inside a result that is dropped here.
    accepted = TestWorker::submit(worker->get(), Job{std::make_unique<std::string>("later")}).has_value();
    if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(accepted);
}

TEST(WorkerOwner, AnAbsentOwnerOrAnEndedThreadIsUnavailable) {
  auto absent = TestWorker::submit(nullptr, Job{std::make_unique<std::string>("a")});
  ASSERT_FALSE(absent.has_value());
  EXPECT_EQ(absent.error().reason, SubmitRefusal::Unavailable);
  EXPECT_EQ(absent.error().text, "the test worker is unavailable");

  std::promise<void> ended;
  // The inbox is a parameter of the body, so it is destroyed only after `set_value` ran: the
  // promise tells that the body is ending, not yet that the queue is closed.
  auto worker = TestWorker::start([&ended](window::WorkerInbox<Job>) { ended.set_value(); });
  ASSERT_TRUE(worker.has_value());
  ended.get_future().wait();
  // The body returned; its inbox closed the queue on the way out.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto gone = TestWorker::submit(worker->get(), Job{std::make_unique<std::string>("b")});
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().reason, SubmitRefusal::Unavailable);
  EXPECT_EQ(*gone.error().job.name, "b");
}

TEST(WorkerOwner, DroppingRaisesTheStopFlagAndAWaitingJobIsStillReceived) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Written by the worker and read by the test without a lock; the join inside `reset` orders the
  // two.
  std::vector<std::pair<std::string, bool>> seen;
  {
    auto worker = TestWorker::start([&](window::WorkerInbox<Job> inbox) {
      while (auto job = inbox.next()) {
        seen.emplace_back(*job->name, inbox.stopping());
        if (seen.size() == 1) {
          entered.set_value();
          released.wait();
        }
      }
    });
    ASSERT_TRUE(worker.has_value());
    ASSERT_TRUE(TestWorker::submit(worker->get(), Job{std::make_unique<std::string>("first")}).has_value());
    entered.get_future().wait();
    ASSERT_TRUE(TestWorker::submit(worker->get(), Job{std::make_unique<std::string>("queued")}).has_value());
    // `reset` blocks in its join while the body waits on `released`, so another thread has to open
    // the gate. The delay gives the owner time to raise the flag first, so that "queued" is
    // received with `stopping()` true.
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      release.set_value();
    });
    worker->reset();  // stops and joins
    opener.join();
  }
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[1].first, "queued");
  EXPECT_TRUE(seen[1].second) << "the body sees the flag raised for a job received while stopping";
}

// The window's own owners answer with their texts; a refused job comes back
// so its caller can release what it holds.
template <typename Owner>
void expect_refusals(typename Owner::JobType first, typename Owner::JobType second, typename Owner::JobType third,
                     std::string_view full, std::string_view gone) {
  SCOPED_TRACE(full);
  // The null owner hands `third` back in its refusal, and that same job is submitted again below
  // against the full queue.
  auto absent = Owner::submit(nullptr, std::move(third));
  ASSERT_FALSE(absent.has_value());
  EXPECT_EQ(absent.error().text, gone);

  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto owner = Owner::start([&entered, released](auto inbox) {
    bool once = true;
    while (inbox.next()) {
      if (std::exchange(once, false)) {
        entered.set_value();
        released.wait();
      }
    }
  });
  ASSERT_TRUE(owner.has_value());
  ASSERT_TRUE(Owner::submit(owner->get(), std::move(first)).has_value());
  entered.get_future().wait();
  ASSERT_TRUE(Owner::submit(owner->get(), std::move(second)).has_value());
  auto full_refusal = Owner::submit(owner->get(), std::move(absent.error().job));
  ASSERT_FALSE(full_refusal.has_value());
  EXPECT_EQ(full_refusal.error().reason, SubmitRefusal::QueueFull);
  EXPECT_EQ(full_refusal.error().text, full);
  // Without this the owner's destructor would wait for ever on a body still blocked at the gate.
  // Once released, the body drains the second job before the queue reports its end.
  release.set_value();
}

TEST(WindowWorkers, EachOwnerRefusesWithItsOwnTexts) {
  const window::OperationContext context;
  const auto commit = [&](std::uint64_t operation) {
    return window::ExportJob{window::ExportJob::Commit{nullptr, operation, context}};
  };
  expect_refusals<window::ExportWorker>(commit(1), commit(2), commit(3), "the export worker queue is full",
                                        "the export worker is unavailable");
  const auto release = [](std::uint64_t token) {
    return window::RecoveryJob{window::RecoveryJob::Release{}, nullptr, nullptr, token};
  };
  expect_refusals<window::RecoveryWorker>(release(1), release(2), release(3), "the recovery worker queue is full",
                                          "the recovery worker is unavailable");
  // These texts are compared as constants, with no thread started for their owners.
  EXPECT_EQ(window::CaptureTraits::queue_full, "another capture is in progress");
  EXPECT_EQ(window::CaptureTraits::unavailable, "the capture worker is unavailable");
  EXPECT_EQ(window::PersistenceTraits::queue_full, "the persistence worker queue is full");
  EXPECT_EQ(window::ImageTraits::queue_full, "the image worker queue is full");
  EXPECT_EQ(window::ImageTraits::unavailable, "the image worker is unavailable");
}

}  // namespace
}  // namespace FLORN_UNIT
