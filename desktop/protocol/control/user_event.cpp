/*
 * Turns a control outcome into one escaped line and brings it to the requester. When a socket is
 * lent, answer_claimed has write_at_once send what fits and keep the tail in rest_. The outcome
 * then also goes through the reply channel, and finish sends that tail, or the whole line if none
 * was begun.
 */
#include "protocol/control/user_event.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <string_view>

#include "protocol/control/line_io.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol {

std::expected<void, UserEvent> EventLoopProxy::send_event(UserEvent event) const { return send_(std::move(event)); }

std::string outcome_line(const ControlOutcome& outcome) {
  std::string line;
  if (const auto* versioned = std::get_if<ControlOutcome::Versioned>(&outcome.value)) {
    line = escape_line(encode_control_result(versioned->version, versioned->reply));
  } else if (const auto* plain = std::get_if<ControlOutcome::Plain>(&outcome.value)) {
    line = escape_line(plain->reply.encode());
  } else {
    line = escape_line(std::get<ControlOutcome::Final>(outcome.value).reply.encode());
  }
  line += '\n';
  return line;
}

void ReplySocket::write_at_once(const ControlOutcome& outcome) {
  begun_ = true;
  rest_ = outcome_line(outcome);
  std::size_t sent = 0;
  while (sent < rest_.size()) {
    // MSG_DONTWAIT makes this one call non-blocking and leaves the descriptor's mode alone;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE.
    const long wrote = ::send(fd_, rest_.data() + sent, rest_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      // A full socket leaves the rest to the connection; a failed one ends it.
      failed_ = wrote == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
  }
  // If 4 bytes of a 10-byte line were taken, the last 6 stay for finish.
  rest_.erase(0, sent);
}

bool ReplySocket::finish(const ControlOutcome& outcome) {
  if (!begun_) return control::write_all(fd_, outcome_line(outcome));
  return !failed_ && control::write_all(fd_, rest_);
}

bool answer_claimed(ControlRequestEvent& event, ControlOutcome outcome) {
  // The outcome is moved into the reply last, because write_at_once still has to read it.
  if (event.socket && event.claim->move(ClaimState::Claimed, ClaimState::Done)) {
    event.socket->write_at_once(outcome);
    return event.reply.send(std::move(outcome)).has_value();
  }
  // Without a socket, or when the move above fails, nothing is written here and the outcome goes
  // over before the claim is marked.
  const bool sent = event.reply.send(std::move(outcome)).has_value();
  event.claim->move(ClaimState::Claimed, ClaimState::Done);
  return sent;
}

}  // namespace florn::protocol
