#pragma once
// `HostJob`s and the host loop's job queue: unbounded, sent from the
// window's thread, received by one task on the agent's context. A send
// posts a wake to that context; once the receiver is gone sends fail, and
// once every sender is gone the receiver sees the end after the last job.

#include <asio/awaitable.hpp>
#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "application/agent/cancel/cancel_token.hpp"
#include "editor/agent/agent_port.hpp"
#include "protocol/control/in_process_control.hpp"

namespace florn::app::agent {

struct HostJob {
  struct Control {
    protocol::InProcessControl control;
  };
  struct Turn {
    renderer::window::NativeTurn turn;
    application::agent::cancel::CancelToken token;
  };
  struct Key {
    std::string key;  // as entered; never logged
  };
  std::variant<Control, Turn, Key> kind;

  // Names the job; a key shows only its length.
  [[nodiscard]] std::string debug_description() const;
};

namespace internal {
struct JobQueueState;
}

class JobSender {
 public:
  explicit JobSender(std::shared_ptr<internal::JobQueueState> state);
  JobSender(const JobSender& other);
  JobSender& operator=(const JobSender&) = delete;
  ~JobSender();
  // Queues the job; false (the job dropped) once the receiver is gone.
  bool send(HostJob job) const;

 private:
  std::shared_ptr<internal::JobQueueState> state_;
};

class JobReceiver {
 public:
  explicit JobReceiver(std::shared_ptr<internal::JobQueueState> state) : state_(std::move(state)) {}
  JobReceiver(JobReceiver&&) noexcept = default;
  JobReceiver(const JobReceiver&) = delete;
  ~JobReceiver();
  // The next job, or none once every sender is gone and nothing is queued.
  // Must be awaited on one context, by one task at a time.
  [[nodiscard]] asio::awaitable<std::optional<HostJob>> next();
  // Ends receiving: later sends fail, queued jobs are dropped.
  void close();

 private:
  std::shared_ptr<internal::JobQueueState> state_;
};

[[nodiscard]] std::pair<JobSender, JobReceiver> job_queue();

}  // namespace florn::app::agent
