/*
 * Joins senders on other threads to one receiving coroutine through a shared, locked state. The
 * receiver sleeps on a timer set to the end of time, and a send wakes it by posting a cancel of
 * that timer to its executor. After each wake next looks at the queue again, so a surplus wake
 * does no harm. The last sender's destructor posts a wake as well, so that a waiting receiver can
 * see the end.
 */
#include "app/agent/job_queue.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"

namespace florn::app::agent {

namespace internal {

// The lock guards the queue, the counts and the waiter's registration; a
// wake is posted only under it and only while the receiver is open, so
// nothing is posted after the receiver (and its context) went away.
struct JobQueueState {
  std::mutex lock;
  std::deque<HostJob> jobs;
  // Starts at one for the sender that job_queue builds; the constructor taking a state does not
  // count itself, so more senders must come from copying.
  std::size_t senders = 1;
  bool receiver_open = true;
  std::optional<asio::any_io_executor> executor;
  std::weak_ptr<asio::steady_timer> waiter;

  void wake_locked() {
    // Nothing has waited yet, or the receiver is closed. In the first case next finds the job in
    // the queue before it sleeps.
    if (!executor) return;
    // The timer is not thread-safe, so it is cancelled on its own executor. The weak pointer
    // covers a next that has finished by the time this runs.
    asio::post(*executor, [weak = waiter] {
      if (auto alive = weak.lock()) alive->cancel();
    });
  }
};

}  // namespace internal

std::string HostJob::debug_description() const {
  return std::visit(base::Overloaded{
                        [](const Control&) { return std::string("HostJob::Control"); },
                        [](const Turn& t) { return fmt::format("HostJob::Turn {{ id: \"{}\" }}", t.turn.id); },
                        [](const Key& k) { return fmt::format("HostJob::Key {{ bytes: {} }}", k.key.size()); },
                    },
                    kind);
}

JobSender::JobSender(std::shared_ptr<internal::JobQueueState> state) : state_(std::move(state)) {}

JobSender::JobSender(const JobSender& other) : state_(other.state_) {
  std::lock_guard guard(state_->lock);
  ++state_->senders;
}

JobSender::~JobSender() {
  if (!state_) return;
  std::lock_guard guard(state_->lock);
  if (--state_->senders == 0 && state_->receiver_open) state_->wake_locked();
}

bool JobSender::send(HostJob job) const {
  std::lock_guard guard(state_->lock);
  if (!state_->receiver_open) return false;
  state_->jobs.push_back(std::move(job));
  state_->wake_locked();
  return true;
}

JobReceiver::~JobReceiver() { close(); }

void JobReceiver::close() {
  if (!state_) return;
  // Declared outside the locked block so that the jobs are destroyed after the mutex is released.
  std::deque<HostJob> dropped;
  {
    std::lock_guard guard(state_->lock);
    state_->receiver_open = false;
    state_->executor.reset();
    dropped.swap(state_->jobs);
  }
}

asio::awaitable<std::optional<HostJob>> JobReceiver::next() {
  auto executor = co_await asio::this_coro::executor;
  auto timer = std::make_shared<asio::steady_timer>(executor, asio::steady_timer::time_point::max());
  for (;;) {
    {
      std::lock_guard guard(state_->lock);
      if (!state_->jobs.empty()) {
        HostJob job = std::move(state_->jobs.front());
        state_->jobs.pop_front();
        co_return std::move(job);
      }
      // Tested after the queue, so jobs already sent are delivered before the end is reported.
      if (state_->senders == 0) co_return std::nullopt;
      state_->executor = executor;
      state_->waiter = timer;
    }
    timer->expires_at(asio::steady_timer::time_point::max());
    (void)co_await timer->async_wait(asio::experimental::as_tuple(asio::use_awaitable));
  }
}

std::pair<JobSender, JobReceiver> job_queue() {
  auto state = std::make_shared<internal::JobQueueState>();
  // JobSender has no move, so the pair copies the temporary: the count goes from 1 to 2 and back
  // to 1.
  return {JobSender(state), JobReceiver(state)};
}

}  // namespace florn::app::agent
