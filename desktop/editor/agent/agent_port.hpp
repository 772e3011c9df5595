#pragma once
// `AgentPort`: the window's handle on the built-in design agent. Every
// operation answers at once; what the agent does later arrives as
// `AgentEvent`s, taken with `take_events` after the agent called the wake
// callback. `NativeTurn` is one submitted turn, `NativeModel` one entry of
// the model catalogue. `UnavailableAgent` is the port installed when the
// agent cannot start: it answers as an agent that is permanently offline.

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "application/agent/thread_item.hpp"
#include "application/agent/turn_event.hpp"
#include "protocol/control/in_process_control.hpp"

namespace florn::renderer::window {

struct NativeTurn {
  std::string id;
  protocol::ProjectVersion project;
  std::string model;
  std::string conversation;
  std::string effort;
  application::agent::TurnInput input;
  bool operator==(const NativeTurn&) const = default;
};

struct NativeModel {
  std::string id;
  std::string display_name;
  std::string note;
  bool available = false;
  bool operator==(const NativeModel&) const = default;
};

struct AgentEvent {
  struct Turn {
    std::string id;
    protocol::ProjectVersion project;
    application::agent::types::TurnEvent event;
    bool operator==(const Turn&) const = default;
  };
  // A tool call waits for the person's decision.
  struct Approval {
    std::string turn;
    protocol::ProjectVersion project;
    std::string id;
    std::string tool;
    bool operator==(const Approval&) const = default;
  };
  // The outcome of storing the provider key: none, or why it failed.
  struct KeySaved {
    std::optional<std::string> error;
    bool operator==(const KeySaved&) const = default;
  };
  struct ConnectionChanged {
    bool operator==(const ConnectionChanged&) const = default;
  };
  struct ApprovalResolved {
    std::string id;
    bool allowed = false;
    bool timed_out = false;
    bool operator==(const ApprovalResolved&) const = default;
  };
  std::variant<Turn, Approval, KeySaved, ConnectionChanged, ApprovalResolved> kind;
  bool operator==(const AgentEvent&) const = default;
};

// The four native models in catalogue order, all with `available`: one
// table for each, made once.
[[nodiscard]] const std::vector<NativeModel>& native_models(bool available);

class AgentPort {
 public:
  virtual ~AgentPort() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // Hands the agent its road to the window; the latest one is used.
  virtual void attach_control(protocol::InProcessControl control) const = 0;
  // Whether a provider key is stored, as the agent last saw it.
  [[nodiscard]] virtual bool is_connected() const = 0;
  // What the panel shows when the agent cannot serve; none while it can.
  [[nodiscard]] virtual std::optional<std::string> unavailable_reason() const = 0;
  // Replaces the callback the agent calls after queuing each event.
  virtual void set_wake(protocol::AgentWake::Callback callback) const = 0;
  [[nodiscard]] virtual const std::vector<NativeModel>& models() const = 0;
  // Queues the turn, or the text of why it cannot run.
  [[nodiscard]] virtual std::expected<void, std::string> submit(NativeTurn turn) const = 0;
  // Cancels a running turn; an unknown id does nothing.
  virtual void cancel(std::string_view turn_id) const = 0;
  // Answers a waiting approval; an unknown or finished id does nothing.
  virtual void resolve_approval(std::string_view approval_id, bool allowed, bool always) const = 0;
  // Stores the key; the outcome arrives as `KeySaved`.
  virtual void save_key(std::string key) const = 0;
  // Every event queued so far, oldest first.
  [[nodiscard]] virtual std::vector<AgentEvent> take_events() const = 0;
};

inline constexpr std::string_view kAgentUnavailable = "Native agent unavailable. The editor works offline.";

class UnavailableAgent final : public AgentPort {
 public:
  [[nodiscard]] std::string debug_description() const override;
  void attach_control(protocol::InProcessControl) const override {}
  [[nodiscard]] bool is_connected() const override { return false; }
  [[nodiscard]] std::optional<std::string> unavailable_reason() const override {
    return std::string(kAgentUnavailable);
  }
  void set_wake(protocol::AgentWake::Callback callback) const override { wake_.set(std::move(callback)); }
  [[nodiscard]] const std::vector<NativeModel>& models() const override { return native_models(false); }
  [[nodiscard]] std::expected<void, std::string> submit(NativeTurn) const override {
    return std::unexpected(std::string(kAgentUnavailable));
  }
  void cancel(std::string_view) const override {}
  void resolve_approval(std::string_view, bool, bool) const override {}
  // Queues `KeySaved` with the offline text, then wakes; the key is kept
  // nowhere.
  void save_key(std::string key) const override;
  [[nodiscard]] std::vector<AgentEvent> take_events() const override;

 private:
  mutable std::mutex lock_;
  mutable std::vector<AgentEvent> events_;
  protocol::AgentWake wake_;
};

}  // namespace florn::renderer::window
