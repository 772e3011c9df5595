#pragma once
// Handing one request to the window and waiting, within fixed bounds, for
// its outcome. The window and the waiter meet only through the request's
// claim and its reply channel.

#include <chrono>
#include <memory>
#include <string_view>

#include "base/channel/channel.hpp"
#include "protocol/control/control_claim.hpp"
#include "protocol/control/user_event.hpp"

namespace florn::protocol::control {

// How long a connection waits for the window to take a request, and then
// for a taken one to finish.
struct ControlTimings {
  std::chrono::nanoseconds claim_wait = std::chrono::seconds(10);
  std::chrono::nanoseconds claimed_wait = std::chrono::seconds(1);
  // For the whole auth line.
  std::chrono::nanoseconds auth_wait = std::chrono::seconds(1);
  // How long a connection thread looks for what comes next without
  // sleeping, before it sleeps for it: the window's answer to a request it
  // posted, and the next request line of an authenticated client
  // (`LineReader::set_watch`). A quick edit is answered, and a client
  // working through a plan sends its next line, within a few tens of
  // microseconds, less than waking a sleeping thread takes here.
  std::chrono::nanoseconds watch = std::chrono::microseconds(250);
};

inline constexpr std::string_view kNoAnswer = "the editor did not answer";
inline constexpr std::string_view kUnknownOutcome =
    "the editor began the request but did not finish; its outcome is unknown";
inline constexpr std::string_view kInvalidEnvelope = "invalid request envelope";
inline constexpr std::string_view kNotAllowed = "request is not allowed for this connection";

// The line as received (line-escaped, no LF): decodes its envelope, posts it
// to the window and waits `claim_wait` for the outcome, then `claimed_wait`
// more for a request the window has taken.
ControlOutcome forward_request_line(std::string_view line, const EventLoopProxy& proxy,
                                    const ControlTimings& timings = {});

// The same for an envelope already read from its line, so a connection
// that has decoded it to check it does not decode it again. With `socket`
// the window may write the answer's line itself (`ReplySocket`).
ControlOutcome forward_request(RequestEnvelope envelope, const EventLoopProxy& proxy,
                               const ControlTimings& timings = {}, std::shared_ptr<ReplySocket> socket = nullptr);

// Waits `wait` for a claimed request's outcome; gives up with the final
// unknown-outcome refusal unless the window has already finished.
ControlOutcome await_claimed_reply(base::Receiver<ControlOutcome>& reply, ControlClaim& claim,
                                   std::chrono::nanoseconds wait);

// Tells the window an omnibar connection has ended: an "agentpoll" for
// "codex" with its flag off, whose answer nobody waits for. A failure to
// post is ignored.
void post_omnibar_release(const EventLoopProxy& proxy);

// True when the unescaped line is an envelope holding an "agentpoll".
bool is_agent_poll(std::string_view line);

}  // namespace florn::protocol::control
