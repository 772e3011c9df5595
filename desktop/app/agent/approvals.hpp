#pragma once
// Turn approvals. `Approvals` is the host's bookkeeping, shared by the port
// (which resolves approvals on the window's thread) and every turn's
// `TurnApprover` (which asks on the agent's thread): the id counter, the
// approvals waiting for an answer, and the tools the person allowed always.
// An approval waits for the answer or its time limit; a waiter dropped
// before either leaves nothing behind and reports nothing.

#include <asio/awaitable.hpp>
#include <asio/any_io_executor.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/agent/event_sink.hpp"
#include "application/agent/ports/ports.hpp"

namespace florn::app::agent {

using renderer::window::NativeTurn;

inline constexpr std::chrono::milliseconds kApprovalLimit{120000};

// The one-shot answer of one approval, from the window's thread to the
// waiter on the agent's context.
struct ApprovalReply;

class Approvals {
 public:
  // Resolution: an unknown, answered, timed-out or abandoned id does nothing.
  // Always with allowed remembers the tool for the rest of the process.
  void resolve(std::string_view id, bool allowed, bool always);

  // Waiting approvals (for tests and debug descriptions).
  [[nodiscard]] std::size_t pending_count() const;
  [[nodiscard]] bool always_allows(std::string_view tool) const;

 private:
  friend class TurnApprover;
  struct Pending {
    std::string tool;
    std::shared_ptr<ApprovalReply> reply;
  };
  std::atomic<std::uint64_t> next_{1};
  mutable std::mutex pending_lock_;
  std::map<std::string, Pending, std::less<>> pending_;
  mutable std::mutex always_lock_;
  std::set<std::string, std::less<>> always_;
};

class TurnApprover final : public application::agent::ports::Approver {
 public:
  TurnApprover(std::shared_ptr<Approvals> state, EventSink events, NativeTurn turn,
               std::chrono::milliseconds limit = kApprovalLimit)
      : state_(std::move(state)), events_(std::move(events)), turn_(std::move(turn)), limit_(limit) {}

  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] asio::awaitable<bool> approve(const application::agent::ToolDescriptor& tool,
                                              const json::Value& arguments) const override;

 private:
  std::shared_ptr<Approvals> state_;
  EventSink events_;
  NativeTurn turn_;
  std::chrono::milliseconds limit_;
};

}  // namespace florn::app::agent
