#pragma once
// What control threads hand to the window's event loop: a request with its
// reply channel and claim, or word that the controller has left. The loop's
// proxy (`EventLoopProxy`) queues an event and wakes the main thread; once
// the loop has ended it hands the event back and the caller drops it.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "base/channel/channel.hpp"
#include "protocol/control/control_claim.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::protocol {

// A control connection's socket, lent to the window for one request. The
// window that finishes the request writes the answer's line itself, as far
// as the socket takes it without waiting, so the client does not wait for
// the connection thread to wake; that thread writes whatever is left. The
// window writes only once its claim is done (the connection no longer gives
// up on it then) and before it hands the outcome over: the reply channel
// orders the two threads' use of this record.
class ReplySocket {
 public:
  explicit ReplySocket(int fd) : fd_(fd) {}

  // The window's side: writes the outcome's line without blocking.
  void write_at_once(const ControlOutcome& outcome);
  // The connection's side, with the outcome it was handed: the rest of the
  // line the window began, else the whole line. False when the socket
  // failed.
  [[nodiscard]] bool finish(const ControlOutcome& outcome);

 private:
  int fd_;
  bool begun_ = false;
  bool failed_ = false;
  std::string rest_;
};

// The line an outcome is written as: a versioned one in its "result"
// envelope, the others plain; line-escaped, with its LF.
[[nodiscard]] std::string outcome_line(const ControlOutcome& outcome);

struct ControlRequestEvent {
  RequestEnvelope envelope;
  base::Sender<ControlOutcome> reply;
  std::shared_ptr<ControlClaim> claim;
  // The connection's socket when its answer may be written by the window;
  // none for every other requester.
  std::shared_ptr<ReplySocket> socket{};
};

// Answers a request the window has claimed: hands the outcome over and
// marks the claim done, writing its line first when the event lends the
// socket. False when the requester has left.
bool answer_claimed(ControlRequestEvent& event, ControlOutcome outcome);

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
