#pragma once
// `RunningHost`: a real `Host` with its loop on a thread of its own (as
// "florn-agent" runs it), for the host's tests: events are gathered after
// each wake, and dropping the fixture drops the port and joins the thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/agent/host.hpp"

namespace florn::app::agent::testing {

class RunningHost {
 public:
  RunningHost(std::shared_ptr<const application::agent::ports::SecretStore> secrets,
              std::filesystem::path threads_root, ModelClientFactory factory, HostTimings timings = {}) {
    HostParts parts = make_host(std::move(secrets), std::move(threads_root), std::move(factory), timings);
    host = std::move(parts.host);
    cancellations = parts.inputs.cancellations;
    approvals = parts.inputs.approvals;
    host->set_wake(std::make_shared<const std::function<void()>>([this] {
      std::lock_guard guard(lock_);
      ++wakes_;
      woken_.notify_all();
    }));
    auto runtime = AgentRuntime::create();
    thread_ = std::thread([inputs = std::move(parts.inputs), runtime = std::move(*runtime)]() mutable {
      run_host_thread(std::move(inputs), std::move(runtime));
    });
  }
  ~RunningHost() {
    host.reset();
    if (thread_.joinable()) thread_.join();
  }
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  // Takes events after each wake until `done` holds for what was gathered
  // (or the limit passes); every event taken stays in `events`.
  bool wait_for(const std::function<bool(const std::vector<AgentEvent>&)>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
      for (auto& event : host->take_events()) events.push_back(std::move(event));
      if (done(events)) return true;
      std::unique_lock guard(lock_);
      if (woken_.wait_until(guard, give_up, [&] { return wakes_ != seen_wakes_; })) {
        seen_wakes_ = wakes_;
        continue;
      }
      guard.unlock();
      for (auto& event : host->take_events()) events.push_back(std::move(event));
      return done(events);
    }
  }
  // Waits for the count of events matching `match` to reach `count`.
  bool wait_count(const std::function<bool(const AgentEvent&)>& match, std::size_t count,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return wait_for(
        [&](const std::vector<AgentEvent>& all) {
          return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), match)) >= count;
        },
        limit);
  }
  int wakes() const {
    std::lock_guard guard(lock_);
    return wakes_;
  }
  std::shared_ptr<Host> host;
  std::shared_ptr<Cancellations> cancellations;
  std::shared_ptr<Approvals> approvals;
  std::vector<AgentEvent> events;

 private:
  mutable std::mutex lock_;
  std::condition_variable woken_;
  int wakes_ = 0;
  int seen_wakes_ = 0;
  std::thread thread_;
};

}  // namespace florn::app::agent::testing
