/*
 * Plays the agent's side of the port from lists in memory. A test pushes events through
 * `queue_from_thread`, which stores them and then wakes the window, and `take_events` drains them.
 * The other way, turns, cancellations and approval answers pile up in lists the test reads back as
 * copies. One mutex guards the queue, those lists, the control and the connection flag, since
 * calls come from more than one thread.
 */
#pragma once
// `ScriptedPort`: an agent port whose events a test queues from a thread of
// its own, recording what it was asked.

#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "editor/agent/agent_port.hpp"

namespace florn::renderer::window::testing {

// An agent port whose events a test queues from a thread of its own, as
// the agent thread does; it records what the window asked of it.
class ScriptedPort final : public AgentPort {
 public:
  [[nodiscard]] std::string debug_description() const override { return "ScriptedPort"; }
  void attach_control(protocol::InProcessControl control) const override {
    std::lock_guard lock(lock_);
    control_.emplace(std::move(control));
  }
  [[nodiscard]] bool is_connected() const override {
    std::lock_guard lock(lock_);
    return connected_;
  }
  [[nodiscard]] std::optional<std::string> unavailable_reason() const override { return std::nullopt; }
  void set_wake(protocol::AgentWake::Callback callback) const override { wake_.set(std::move(callback)); }
  [[nodiscard]] const std::vector<NativeModel>& models() const override { return native_models(is_connected()); }
  [[nodiscard]] std::expected<void, std::string> submit(NativeTurn turn) const override {
    std::lock_guard lock(lock_);
    // Recorded before the connection check, so a turn refused while disconnected still shows up in
    // `submitted`.
    submitted_.push_back(turn);
    if (!connected_) return std::unexpected(std::string("Anthropic is not connected"));
    return {};
  }
  void cancel(std::string_view id) const override {
    std::lock_guard lock(lock_);
    cancelled_.emplace_back(id);
  }
  void resolve_approval(std::string_view id, bool allowed, bool always) const override {
    std::lock_guard lock(lock_);
    resolved_.emplace_back(std::string(id), allowed, always);
  }
  void save_key(std::string) const override {}
  [[nodiscard]] std::vector<AgentEvent> take_events() const override {
    std::lock_guard lock(lock_);
    // Takes the whole queue and leaves it empty under one lock, so an event is handed out once and
    // a call with nothing queued returns an empty list.
    return std::exchange(events_, {});
  }

  // Queues `events` from another thread and waits for it to finish.
  void queue_from_thread(std::vector<AgentEvent> events) const {
    std::thread agent([this, events = std::move(events)]() mutable {
      for (AgentEvent& event : events) {
        // Locked per event, so a reader may drain the queue partway through a batch.
        std::lock_guard lock(lock_);
        events_.push_back(std::move(event));
      }
      // Wakes with `lock_` released, since a callback that called `take_events` from here would
      // otherwise deadlock.
      wake_.wake();
    });
    agent.join();
  }
  void set_connected(bool connected) {
    std::lock_guard lock(lock_);
    connected_ = connected;
  }
  [[nodiscard]] protocol::InProcessControl control() const {
    std::lock_guard lock(lock_);
    // `attach_control` must have run first: the optional is empty until then.
    return *control_;
  }
  [[nodiscard]] std::vector<NativeTurn> submitted() const {
    std::lock_guard lock(lock_);
    return submitted_;
  }
  [[nodiscard]] std::vector<std::string> cancelled() const {
    std::lock_guard lock(lock_);
    return cancelled_;
  }
  [[nodiscard]] std::vector<std::tuple<std::string, bool, bool>> resolved() const {
    std::lock_guard lock(lock_);
    return resolved_;
  }

 private:
  // Mutable, like the fields it guards, because the port's const methods lock and record.
  mutable std::mutex lock_;
  mutable std::vector<AgentEvent> events_;
  mutable std::optional<protocol::InProcessControl> control_;
  mutable std::vector<NativeTurn> submitted_;
  mutable std::vector<std::string> cancelled_;
  mutable std::vector<std::tuple<std::string, bool, bool>> resolved_;
  bool connected_ = true;
  protocol::AgentWake wake_;
};

}  // namespace florn::renderer::window::testing
