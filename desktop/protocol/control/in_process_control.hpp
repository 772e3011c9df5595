#pragma once
// The built-in agent's road to the window: `InProcessControl` posts a
// `Request` on an in-memory channel (no auth line, no line codec, no time
// limit) and returns a `PendingReply` the agent polls. `AgentWake` is the
// shared callback that wakes the window's event loop after something was
// queued for it.

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/channel/channel.hpp"
#include "protocol/control/control_claim.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::protocol {

// Copies share one slot. The callback runs outside the slot's lock, so it
// may itself call `set` or `wake`.
class AgentWake {
 public:
  using Callback = std::shared_ptr<const std::function<void()>>;

  AgentWake() : slot_(std::make_shared<Slot>()) {}

  // Installs `callback`, releasing any previous one.
  void set(Callback callback) const;
  // Calls the installed callback, if any.
  void wake() const;

 private:
  struct Slot {
    std::mutex mutex;
    Callback callback;
  };
  std::shared_ptr<Slot> slot_;
};

struct InProcessRequest {
  std::optional<ProjectVersion> version;  // always absent for observations
  base::Sender<ControlOutcome> reply;
  Request request;
  std::shared_ptr<ControlClaim> claim;
  std::optional<ProjectVersion> binding;
  std::optional<std::string> group;
};

// What a post returns: the reply channel's receiving end and the claim.
// Dropping it before the outcome arrived withdraws a request the window has
// not begun, so it never runs.
class PendingReply {
 public:
  PendingReply(base::Receiver<ControlOutcome> reply, std::shared_ptr<ControlClaim> claim)
      : reply_(std::move(reply)), claim_(std::move(claim)) {}
  PendingReply(PendingReply&&) noexcept = default;
  PendingReply& operator=(PendingReply&&) noexcept = default;
  ~PendingReply();

  // The outcome without waiting: Empty while the window works,
  // Disconnected when it dropped the request unanswered.
  [[nodiscard]] std::expected<ControlOutcome, base::RecvError> try_take();
  // Polls every 2 ms until the outcome arrives; the refusal "The editor is
  // closed" when the window dropped the request.
  [[nodiscard]] std::expected<ControlOutcome, std::string> wait();

  const ControlClaim& claim() const { return *claim_; }

 private:
  base::Receiver<ControlOutcome> reply_;
  std::shared_ptr<ControlClaim> claim_;
  bool answered_ = false;
};

inline constexpr std::string_view kEditorClosed = "The editor is closed";

class InProcessControl {
 public:
  struct Channel;

  // An unbound handle with a new channel and a new, empty wake, and the
  // channel's receiving end for the window.
  static Channel channel();

  // Posts the request. The four agent requests are refused with "request is
  // not allowed for this connection"; once the window's end is gone, "The
  // editor is closed" (and no wake). Observations travel without a version.
  [[nodiscard]] std::expected<PendingReply, std::string> post(Request request, std::optional<ProjectVersion> version,
                                                              std::optional<std::string> group) const;

  // A clone bound to `binding`.
  InProcessControl bound(std::optional<ProjectVersion> binding) const;
  const std::optional<ProjectVersion>& binding() const { return binding_; }
  const AgentWake& wake() const { return wake_; }

 private:
  InProcessControl(std::optional<ProjectVersion> binding, base::Sender<InProcessRequest> sender, AgentWake wake)
      : binding_(std::move(binding)), sender_(std::move(sender)), wake_(std::move(wake)) {}

  std::optional<ProjectVersion> binding_;
  base::Sender<InProcessRequest> sender_;
  AgentWake wake_;
};

struct InProcessControl::Channel {
  InProcessControl handle;
  base::Receiver<InProcessRequest> requests;
};

}  // namespace florn::protocol
