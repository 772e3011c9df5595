/*
 * Carries requests from an in-process agent to the window over a channel and hands back a reply
 * that is polled. `post` filters the request, queues it with a new reply channel and claim, and
 * then wakes the window's loop. The claim is shared by the queued request and the `PendingReply`,
 * which lets a dropped reply cancel work that has not begun.
 */
#include "protocol/control/in_process_control.hpp"

#include <chrono>
#include <thread>

#include "protocol/control/forward.hpp"

namespace florn::protocol {

void AgentWake::set(Callback callback) const {
  Callback previous;
  {
    std::lock_guard lock(slot_->mutex);
    // Releasing a callback can run destructors of what it captured, and those might call `set` or
    // `wake`. The mutex is not recursive, so doing that under the lock would deadlock.
    previous = std::exchange(slot_->callback, std::move(callback));
  }
  // `previous` is released here, outside the lock.
}

void AgentWake::wake() const {
  Callback callback;
  {
    std::lock_guard lock(slot_->mutex);
    // The copy keeps the callback alive while it runs, even if the callback or another thread
    // replaces it in the slot meanwhile.
    callback = slot_->callback;
  }
  // Checks both the pointer and the function it holds, because calling an empty `std::function`
  // throws.
  if (callback && *callback) (*callback)();
}

PendingReply::~PendingReply() {
  // `claim_` is null after a move, so a moved-from reply withdraws nothing. If the window has
  // already claimed the request, the move from `Posted` does not apply and the work goes on.
  if (claim_ && !answered_) claim_->move(ClaimState::Posted, ClaimState::Withdrawn);
}

std::expected<ControlOutcome, base::RecvError> PendingReply::try_take() {
  auto outcome = reply_.try_recv();
  if (outcome) answered_ = true;
  return outcome;
}

std::expected<ControlOutcome, std::string> PendingReply::wait() {
  for (;;) {
    auto outcome = try_take();
    if (outcome) return std::move(*outcome);
    // Without this exit the loop would poll forever, as there is no time limit; an empty channel
    // is the one case that goes on to sleep.
    if (outcome.error() == base::RecvError::Disconnected) return std::unexpected(std::string(kEditorClosed));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

InProcessControl::Channel InProcessControl::channel() {
  auto [sender, receiver] = base::channel<InProcessRequest>();
  return Channel{InProcessControl(std::nullopt, std::move(sender), AgentWake()), std::move(receiver)};
}

InProcessControl InProcessControl::bound(std::optional<ProjectVersion> binding) const {
  return InProcessControl(std::move(binding), sender_, wake_);
}

std::expected<PendingReply, std::string> InProcessControl::post(Request request,
                                                                std::optional<ProjectVersion> version,
                                                                std::optional<std::string> group) const {
  if (request.is_agent_request()) return std::unexpected(std::string(control::kNotAllowed));
  if (!request.is_mutation()) version.reset();
  auto [reply_sender, reply_receiver] = base::channel<ControlOutcome>();
  auto claim = ControlClaim::posted();
  // The claim is copied rather than moved because the `PendingReply` below needs the same object.
  auto sent = sender_.send(InProcessRequest{std::move(version), std::move(reply_sender), std::move(request), claim,
                                            binding_, std::move(group)});
  if (!sent) return std::unexpected(std::string(kEditorClosed));
  // Woken after the send, so the loop finds the request already queued when it looks.
  wake_.wake();
  return PendingReply(std::move(reply_receiver), std::move(claim));
}

}  // namespace florn::protocol
