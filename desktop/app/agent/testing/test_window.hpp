#pragma once
// `TestWindow`: a window stand-in for the agent host's tests. A thread of
// its own takes the requests posted on an in-process control channel and
// answers each from a script (a function of the request), with a fixed
// project version, the way the window's loop would. `close` drops the
// window's end, so later posts find the editor closed.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/shared/shared.hpp"
#include "protocol/control/in_process_control.hpp"

namespace florn::app::agent::testing {

// The least answer to a status read ("get_state"): a status, no layers
// and the tool.
inline protocol::Reply state_reply() {
  protocol::Status status;
  status.scene = -1;
  return protocol::Reply{protocol::Reply::State{{protocol::Event{protocol::Event::StatusChanged{base::Shared<protocol::Status>(status)}},
                                                 protocol::Event{protocol::Event::Layers{{}, 0}},
                                                 protocol::Event{protocol::Event::ToolChanged{}}}}};
}

class TestWindow {
 public:
  // Nothing answers a request the script gives none for: the window drops
  // it unanswered.
  using Script = std::function<std::optional<protocol::Reply>(const protocol::Request&)>;

  TestWindow(protocol::ProjectVersion version, Script script) : version_(version), script_(std::move(script)) {
    auto channel = protocol::InProcessControl::channel();
    control_.emplace(channel.handle);
    thread_ = std::thread([this, requests = std::move(channel.requests)]() mutable { serve(requests); });
  }
  ~TestWindow() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // The handle the window gives the agent (unbound).
  const protocol::InProcessControl& control() const { return *control_; }
  // Ends serving and drops the window's end of the channel.
  void close() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  struct Seen {
    protocol::Request request;
    std::optional<protocol::ProjectVersion> version;
    std::optional<protocol::ProjectVersion> binding;
    std::optional<std::string> group;
  };
  std::vector<Seen> seen() const {
    std::lock_guard guard(lock_);
    return seen_;
  }

 private:
  void serve(base::Receiver<protocol::InProcessRequest>& requests) {
    while (!stop_) {
      auto next = requests.recv_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
      if (!next) continue;
      {
        std::lock_guard guard(lock_);
        seen_.push_back({next->request, next->version, next->binding, next->group});
      }
      if (!next->claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Claimed)) continue;
      auto reply = script_(next->request);
      if (!reply) continue;  // dropped unanswered
      next->claim->move(protocol::ClaimState::Claimed, protocol::ClaimState::Done);
      (void)next->reply.send(protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(*reply), version_}});
    }
  }

  protocol::ProjectVersion version_;
  Script script_;
  std::optional<protocol::InProcessControl> control_;
  mutable std::mutex lock_;
  std::vector<Seen> seen_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace florn::app::agent::testing
