#pragma once
// `WorkerOwner<Job, Traits>`: one long-lived worker thread fed by a job
// queue of capacity one. `submit` never waits: a job already waiting, or a
// worker that is absent or has ended, hands the job back with the worker's
// refusal text. Dropping the owner raises the stop flag and closes the
// queue, then joins the thread (the image worker's owner lets it go
// instead). The worker body receives a `WorkerInbox`.
//
// The owners: `PersistenceWorker`, `ImageWorker`, `CaptureWorker`,
// `ExportWorker` and `RecoveryWorker` (workers.hpp).

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "base/channel/bounded_queue.hpp"
#include "base/text/format.hpp"
#include "platform/memory/memory_pressure.hpp"

namespace florn::renderer::window {

enum class SubmitRefusal : std::uint8_t { QueueFull, Unavailable };

// A refused job, unchanged, with why and the worker's text for it.
template <typename Job>
struct RefusedJob {
  SubmitRefusal reason = SubmitRefusal::Unavailable;
  Job job;
  std::string_view text;
};

// The system's text for a thread that could not be started.
inline std::string thread_start_error(const std::system_error& error) {
  return fmt::format("{} (os error {})", std::strerror(error.code().value()), error.code().value());
}

// The system keeps 15 bytes of a thread's name.
inline void name_current_thread(std::string_view name) {
  const std::string kept(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), kept.c_str());
}

// What a worker body holds: the receiving end of its queue and the stop
// flag. When the body returns, the inbox closes the queue, so later
// submissions are refused as unavailable.
template <typename Job>
class WorkerInbox {
 public:
  WorkerInbox(std::shared_ptr<base::BoundedQueue<Job>> jobs, std::shared_ptr<std::atomic<bool>> stop)
      : jobs_(std::move(jobs)), stop_(std::move(stop)) {}
  WorkerInbox(WorkerInbox&&) noexcept = default;
  WorkerInbox& operator=(WorkerInbox&&) noexcept = default;
  ~WorkerInbox() {
    if (jobs_) jobs_->close();
  }

  // Waits for the next job; none once the queue is closed and empty. A
  // worker about to wait first hands back what its heap holds free at its
  // end: the last job's buffers, which would otherwise stay resident while
  // it waits, perhaps for the rest of the session.
  [[nodiscard]] std::optional<Job> next() { return jobs_->pop(platform::release_thread_heap); }
  // True once the owner began to stop.
  [[nodiscard]] bool stopping() const { return stop_->load(std::memory_order_acquire); }
  [[nodiscard]] const std::shared_ptr<std::atomic<bool>>& stop_flag() const { return stop_; }

 private:
  std::shared_ptr<base::BoundedQueue<Job>> jobs_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

// `Traits` gives `thread_name`, `queue_full`, `unavailable` (texts) and
// `join_on_drop`.
template <typename Job, typename Traits>
class WorkerOwner {
 public:
  using JobType = Job;
  using Body = std::function<void(WorkerInbox<Job>)>;

  WorkerOwner(const WorkerOwner&) = delete;
  WorkerOwner& operator=(const WorkerOwner&) = delete;
  ~WorkerOwner() {
    stop_->store(true, std::memory_order_release);
    jobs_->close();
    jobs_.reset();
    if (!thread_.joinable()) return;
    if (Traits::join_on_drop) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  // Starts the named thread running `body`; the system's text when the
  // thread cannot be started.
  [[nodiscard]] static std::expected<std::unique_ptr<WorkerOwner>, std::string> start(Body body) {
    auto jobs = std::make_shared<base::BoundedQueue<Job>>(1);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<WorkerOwner> owner(new WorkerOwner(jobs, stop));
    try {
      owner->thread_ = std::thread([inbox = WorkerInbox<Job>(jobs, stop), body = std::move(body)]() mutable {
        name_current_thread(Traits::thread_name);
        body(std::move(inbox));
      });
    } catch (const std::system_error& error) {
      return std::unexpected(thread_start_error(error));
    }
    return owner;
  }

  // Queues the job without waiting. Refused when `owner` is null or its
  // thread has ended (unavailable) or a job already waits (queue full).
  [[nodiscard]] static std::expected<void, RefusedJob<Job>> submit(WorkerOwner* owner, Job job) {
    if (owner == nullptr || !owner->jobs_) {
      return std::unexpected(RefusedJob<Job>{SubmitRefusal::Unavailable, std::move(job), Traits::unavailable});
    }
    auto pushed = owner->jobs_->try_push(std::move(job));
    if (pushed) return {};
    auto [why, back] = std::move(pushed.error());
    if (why == base::PushRefusal::Full) {
      return std::unexpected(RefusedJob<Job>{SubmitRefusal::QueueFull, std::move(back), Traits::queue_full});
    }
    return std::unexpected(RefusedJob<Job>{SubmitRefusal::Unavailable, std::move(back), Traits::unavailable});
  }

  [[nodiscard]] const std::shared_ptr<std::atomic<bool>>& stop_flag() const { return stop_; }

 private:
  WorkerOwner(std::shared_ptr<base::BoundedQueue<Job>> jobs, std::shared_ptr<std::atomic<bool>> stop)
      : jobs_(std::move(jobs)), stop_(std::move(stop)) {}

  std::shared_ptr<base::BoundedQueue<Job>> jobs_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::thread thread_;
};

}  // namespace florn::renderer::window
