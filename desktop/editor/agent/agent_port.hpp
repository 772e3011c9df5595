#pragma once
// `AgentPort`: the window's side of the design agent: the window installs
// a wake callback (called after the agent queued something for it) and
// hands the agent an in-process control channel. `UnavailableAgent` is the
// port installed when the agent cannot start.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/control/in_process_control.hpp"

namespace florn::renderer::window {

class AgentPort {
 public:
  virtual ~AgentPort() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // Replaces the callback the agent calls after queuing events.
  virtual void set_wake(protocol::AgentWake::Callback callback) const = 0;
  // Hands the agent its road to the window.
  virtual void attach_control(protocol::InProcessControl control) const = 0;
  // What the panel shows when the agent cannot serve; none while it can.
  [[nodiscard]] virtual std::optional<std::string> unavailable_reason() const = 0;
};

inline constexpr std::string_view kAgentUnavailable = "Native agent unavailable. The editor works offline.";

class UnavailableAgent final : public AgentPort {
 public:
  [[nodiscard]] std::string debug_description() const override { return "UnavailableAgent"; }
  void set_wake(protocol::AgentWake::Callback callback) const override { wake_.set(std::move(callback)); }
  void attach_control(protocol::InProcessControl) const override {}
  [[nodiscard]] std::optional<std::string> unavailable_reason() const override {
    return std::string(kAgentUnavailable);
  }

 private:
  protocol::AgentWake wake_;
};

}  // namespace florn::renderer::window
