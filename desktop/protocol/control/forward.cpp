/*
 * Turns a request line or envelope into one `ControlOutcome` by posting it to the window's event
 * loop and waiting for the answer. Each post carries a reply channel and a claim, and the claim
 * settles the race between a waiter that gives up and a window that starts work: whichever side
 * moves it first wins. If the waiter wins while the claim is still posted, the refusal is plain.
 * Once the window holds the claim, a second wait follows, and a failure there becomes the final
 * unknown-outcome refusal, because the request may already have had effects.
 */
#include "protocol/control/forward.hpp"

#include <algorithm>
#include <utility>

#include "base/system/watch.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol::control {
namespace {

using Clock = base::Receiver<ControlOutcome>::Clock;

ControlOutcome plain(std::string_view message) {
  return ControlOutcome{ControlOutcome::Plain{Reply::refused(std::string(message))}};
}

ControlOutcome unknown_outcome() {
  return ControlOutcome{ControlOutcome::Final{Reply::refused(std::string(kUnknownOutcome))}};
}

// Waits until now + `wait`, or without limit when that instant is beyond the
// clock's range; the first `watch` of it without sleeping.
std::expected<ControlOutcome, base::RecvError> wait_for(base::Receiver<ControlOutcome>& reply,
                                                        std::chrono::nanoseconds wait,
                                                        std::chrono::nanoseconds watch = {}) {
  const auto now = Clock::now();
  // Compares against the room left before the clock's maximum instead of adding first, since `now
  // + wait` would overflow for a wait such as `nanoseconds::max()`.
  const bool bounded = wait <= Clock::time_point::max() - now;
  const auto deadline = bounded ? now + std::chrono::duration_cast<Clock::duration>(wait) : Clock::time_point::max();
  // `min` keeps the watch from outlasting the wait: a watch of 250 us on a wait of 100 us ends
  // after 100 us.
  const auto watched = now + std::chrono::duration_cast<Clock::duration>(std::min(watch, wait));
  std::expected<ControlOutcome, base::RecvError> outcome = std::unexpected(base::RecvError::Timeout);
  // A value or a disconnect ends the watch early. An empty channel keeps it going, and if it is
  // still empty at the end, the sleeping receive below supplies the result.
  const bool seen = base::watch_until(watched, [&] {
    outcome = reply.try_recv();
    return outcome || outcome.error() == base::RecvError::Disconnected;
  });
  if (seen) return outcome;
  return bounded ? reply.recv_until(deadline) : reply.recv();
}

}  // namespace

ControlOutcome forward_request_line(std::string_view line, const EventLoopProxy& proxy,
                                    const ControlTimings& timings) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto envelope = decode_request_envelope(unescape_line(line));
  if (!envelope) return plain(kInvalidEnvelope);
  return forward_request(std::move(*envelope), proxy, timings);
}

ControlOutcome forward_request(RequestEnvelope envelope, const EventLoopProxy& proxy, const ControlTimings& timings,
                               std::shared_ptr<ReplySocket> socket) {
  auto [sender, receiver] = base::channel<ControlOutcome>();
  // The event and this function share one claim object, so a move made by either side is seen by
  // the other.
  auto claim = ControlClaim::posted();
  // A refused post drops the event and with it the only sender, so the wait
  // below ends at once as disconnected.
  (void)proxy.send_event(ControlRequestEvent{std::move(envelope), std::move(sender), claim, std::move(socket)});

  auto outcome = wait_for(receiver, timings.claim_wait, timings.watch);
  if (outcome) return std::move(*outcome);
  // Success here proves the window had not taken the request and stops it from taking it later, so
  // a plain refusal is accurate. This covers a timeout as well as a dropped event.
  if (claim->move(ClaimState::Posted, ClaimState::Withdrawn)) return plain(kNoAnswer);
  // The window took the request but is still working. With the default timings the caller has then
  // waited 10 s and waits up to 1 s more.
  if (outcome.error() == base::RecvError::Timeout) return await_claimed_reply(receiver, *claim, timings.claimed_wait);
  // The reply sender is gone after the request was taken, so no outcome can arrive. The result of
  // the move is ignored because the answer is the same either way.
  claim->move(ClaimState::Claimed, ClaimState::Abandoned);
  return unknown_outcome();
}

ControlOutcome await_claimed_reply(base::Receiver<ControlOutcome>& reply, ControlClaim& claim,
                                   std::chrono::nanoseconds wait) {
  auto outcome = wait_for(reply, wait);
  if (outcome) return std::move(*outcome);
  // Moved before the test, not inside it, so that a disconnect also marks the claim abandoned;
  // `||` would skip the move in that case.
  const bool abandoned = claim.move(ClaimState::Claimed, ClaimState::Abandoned);
  if (outcome.error() == base::RecvError::Disconnected || abandoned) return unknown_outcome();
  // The window moved on to done: its outcome is queued or on its way (a
  // window writing the answer itself marks the claim done first).
  auto late = reply.recv();
  // This receive has no time limit; it ends with the outcome or when the sender is dropped.
  if (late) return std::move(*late);
  return unknown_outcome();
}

void post_omnibar_release(const EventLoopProxy& proxy) {
  auto [sender, receiver] = base::channel<ControlOutcome>();
  { auto dropped = std::move(receiver); }
  (void)proxy.send_event(ControlRequestEvent{
      RequestEnvelope{Request{Request::AgentPoll{"codex", false}}, std::nullopt}, std::move(sender),
      ControlClaim::posted()});
}

bool is_agent_poll(std::string_view line) {
  // A line that does not decode yields false. Unlike `forward_request_line`, nothing is unescaped
  // here, so the caller must have done it.
  const auto envelope = decode_request_envelope(line);
  return envelope && std::holds_alternative<Request::AgentPoll>(envelope->request.value);
}

}  // namespace florn::protocol::control
