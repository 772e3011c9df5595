#include "protocol/control/conversation.hpp"

#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "protocol/control/line_io.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol::control {
namespace {

constexpr std::string_view kOmnibarSuffix = "\x1fomnibar";
constexpr std::string_view kResolvedSuffix = "\x1fresolved=1";

// A poll not marked resolved gets its agent prompt without the prompt's
// resolved context.
bool write_outcome(int fd, ControlOutcome outcome, bool unresolved_poll) {
  if (unresolved_poll) std::visit([](auto& held) { drop_unresolved_context(held.reply); }, outcome.value);
  return write_all(fd, outcome_line(outcome));
}

}  // namespace

Greeting judge_greeting(const LineOutcome& auth, std::string_view token) {
  const auto* read = std::get_if<std::string>(&auth);
  std::string_view line = read ? std::string_view(*read) : std::string_view();
  const bool omnibar = line.ends_with(kOmnibarSuffix);
  if (omnibar) line.remove_suffix(kOmnibarSuffix.size());
  if (!authenticates(line, token)) return Greeting::Refused;
  return omnibar ? Greeting::Omnibar : Greeting::Standard;
}

void converse(int fd, const ConnectionContext& context) {
  const timeval auth_timeout{1, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &auth_timeout, sizeof auth_timeout) != 0) return;

  // The whole auth line has one deadline: a client cannot keep the
  // connection by trickling a byte at a time.
  LineReader reader(fd);
  reader.set_deadline(LineReader::Clock::now() + std::chrono::duration_cast<LineReader::Clock::duration>(context.timings.auth_wait));
  const Greeting role = judge_greeting(reader.read_line_limited(kAuthLineLimit), context.token);
  if (role == Greeting::Refused) {
    (void)write_refusal(fd, kAuthFailed);
    return;
  }
  reader.set_deadline(std::nullopt);
  const timeval no_timeout{0, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &no_timeout, sizeof no_timeout) != 0) return;
  serve_greeted(fd, reader, role, context);
}

void serve_greeted(int fd, LineReader& reader, Greeting role, const ConnectionContext& context) {
  if (role == Greeting::Refused) return;
  const bool omnibar = role == Greeting::Omnibar;
  reader.set_watch(context.timings.watch);
  ControllerSlot& slot = omnibar ? context.omnibar_slot : context.standard_slot;
  // A holder whose client has gone is still finishing a request at worst:
  // it lets go within the waits of that request.
  const auto until = ControllerSlot::Clock::now() +
                     std::chrono::duration_cast<ControllerSlot::Clock::duration>(
                         context.timings.claim_wait + context.timings.claimed_wait + std::chrono::seconds(1));
  if (!slot.take(fd, until)) {
    (void)write_refusal(fd, kAnotherController);
    return;
  }

  if (write_all(fd, "ok\n")) {
    while (context.running) {
      auto read = reader.read_line_limited(kRequestLineLimit);
      if (std::holds_alternative<EndOfStream>(read) || std::holds_alternative<IoError>(read)) break;
      if (std::holds_alternative<TooLarge>(read)) {
        (void)write_refusal(fd, "request too large");
        break;
      }
      if (std::holds_alternative<NotUtf8>(read)) {
        if (!write_refusal(fd, "unrecognised request")) break;
        continue;
      }
      std::string raw = std::move(std::get<std::string>(read));
      // Several CRs before the LF read like one.
      while (!raw.empty() && raw.back() == '\r') raw.pop_back();
      std::string text = unescape_line(raw);
      bool resolved_poll = false;
      if (text.ends_with(kResolvedSuffix) &&
          is_agent_poll(std::string_view(text).substr(0, text.size() - kResolvedSuffix.size()))) {
        // A resolved poll also receives the prompt's resolution record,
        // which the agent prompt reply carries.
        text.resize(text.size() - kResolvedSuffix.size());
        resolved_poll = true;
      }
      auto envelope = decode_request_envelope(text);
      const bool allowed = envelope ? envelope->request.is_agent_request() == omnibar : !omnibar;
      if (!allowed) {
        if (!write_refusal(fd, kNotAllowed)) break;
        continue;
      }
      const bool agent_poll = envelope && std::holds_alternative<Request::AgentPoll>(envelope->request.value);
      // Read once: a line whose envelope does not read goes the whole way,
      // to be answered as such. The window may write an edit's answer
      // itself; a read's answer, which may be large, is encoded here, off
      // the window's thread, as is a poll's, which may lose part of its
      // prompt on the way.
      const bool edit = envelope && envelope->version && !agent_poll;
      const auto socket = edit ? std::make_shared<ReplySocket>(fd) : nullptr;
      const ControlOutcome outcome =
          envelope ? forward_request(std::move(*envelope), context.requests, context.timings, socket)
                   : forward_request_line(escape_line(text), context.requests, context.timings);
      if (!(socket ? socket->finish(outcome) : write_outcome(fd, outcome, !resolved_poll && agent_poll))) break;
      if (std::holds_alternative<ControlOutcome::Final>(outcome.value)) break;
    }
  }

  // Release action first, then the slot is free again.
  if (omnibar) {
    post_omnibar_release(context.requests);
  } else {
    (void)context.leaves.send_event(ControllerLeft{});
  }
  slot.release();
}

}  // namespace florn::protocol::control
