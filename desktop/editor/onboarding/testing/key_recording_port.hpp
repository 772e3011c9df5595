#pragma once
// `KeyRecordingPort`: a connected in-process agent that keeps the keys the
// onboarding screen hands it.

#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/agent/agent_port.hpp"

namespace florn::renderer::window {

// A connected in-process agent that records the keys it is given.
class KeyRecordingPort final : public AgentPort {
 public:
  std::string debug_description() const override { return "recording"; }
  void attach_control(protocol::InProcessControl) const override {}
  bool is_connected() const override { return true; }
  std::optional<std::string> unavailable_reason() const override { return std::nullopt; }
  void set_wake(protocol::AgentWake::Callback) const override {}
  const std::vector<NativeModel>& models() const override { return native_models(true); }
  std::expected<void, std::string> submit(NativeTurn) const override { return {}; }
  void cancel(std::string_view) const override {}
  void resolve_approval(std::string_view, bool, bool) const override {}
  void save_key(std::string key) const override {
    std::lock_guard lock(mutex_);
    keys_.push_back(std::move(key));
  }
  std::vector<AgentEvent> take_events() const override { return {}; }
  std::vector<std::string> keys() const {
    std::lock_guard lock(mutex_);
    return keys_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> keys_;
};

}  // namespace florn::renderer::window
