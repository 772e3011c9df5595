#pragma once
// What control threads hand to the window's event loop: a request with its
// reply channel and claim, or word that the controller has left. The loop's
// proxy (`EventLoopProxy`) queues an event and wakes the main thread; once
// the loop has ended it hands the event back and the caller drops it.

#include <expected>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "base/channel/channel.hpp"
#include "protocol/control/control_claim.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::protocol {

struct ControlRequestEvent {
  RequestEnvelope envelope;
  base::Sender<ControlOutcome> reply;
  std::shared_ptr<ControlClaim> claim;
};

// The controller connection has ended: the window abandons any open gesture.
struct ControllerLeft {};

using UserEvent = std::variant<ControlRequestEvent, ControllerLeft>;

class EventLoopProxy {
 public:
  using Send = std::function<std::expected<void, UserEvent>(UserEvent)>;

  explicit EventLoopProxy(Send send) : send_(std::move(send)) {}

  // Queues the event for the main thread; the event comes back when the
  // loop has ended.
  std::expected<void, UserEvent> send_event(UserEvent event) const;

 private:
  Send send_;
};

}  // namespace florn::protocol
