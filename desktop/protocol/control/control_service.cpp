#include "protocol/control/control_service.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/control/line_io.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol::control {
namespace {

constexpr std::string_view kOmnibarSuffix = "\x1fomnibar";
constexpr std::string_view kResolvedSuffix = "\x1fresolved=1";

// The system keeps 15 bytes of a thread's name; the full name is ours.
void name_thread(std::string_view name) {
  const std::string kept(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), kept.c_str());
}

// A poll not marked resolved gets its agent prompt without the prompt's
// resolved context.
bool write_outcome(int fd, ControlOutcome outcome, bool unresolved_poll) {
  if (unresolved_poll) std::visit([](auto& held) { drop_unresolved_context(held.reply); }, outcome.value);
  if (const auto* versioned = std::get_if<ControlOutcome::Versioned>(&outcome.value)) {
    std::string line = escape_line(encode_control_result(versioned->version, versioned->reply));
    line += '\n';
    return write_all(fd, line);
  }
  if (const auto* plain = std::get_if<ControlOutcome::Plain>(&outcome.value)) return write_reply_line(fd, plain->reply);
  return write_reply_line(fd, std::get<ControlOutcome::Final>(outcome.value).reply);
}

}  // namespace

ControlService::ControlService(std::string token, EventLoopProxy proxy, ControlTimings timings)
    : token_(std::move(token)), proxy_(std::move(proxy)), timings_(timings) {}

ControlService::~ControlService() { stop(); }

std::expected<std::uint16_t, int> ControlService::start(std::uint16_t port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return std::unexpected(errno);
  const int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const int error = errno;
    ::close(listener_);
    listener_ = -1;
    return std::unexpected(error);
  }
  running_ = true;
  acceptor_ = std::thread([this] { accept_loop(); });
  return ntohs(address.sin_port);
}

void ControlService::stop() {
  if (!running_.exchange(false)) return;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  listener_ = -1;
  std::list<Connection> open;
  {
    std::lock_guard lock(connections_mutex_);
    for (auto& connection : connections_) ::shutdown(connection.fd, SHUT_RDWR);
    open.swap(connections_);
  }
  for (auto& connection : open) connection.thread.join();
}

void ControlService::reap_finished() {
  std::list<Connection> done;
  {
    std::lock_guard lock(connections_mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      auto next = std::next(it);
      if (it->finished) done.splice(done.end(), connections_, it);
      it = next;
    }
  }
  for (auto& connection : done) connection.thread.join();
}

void ControlService::accept_loop() {
  name_thread("florn-control");
  while (running_) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (!running_) break;
      // Out of descriptors or a similar passing fault: back off briefly.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    reap_finished();
    std::lock_guard lock(connections_mutex_);
    if (!running_) {
      ::close(fd);
      break;
    }
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    connection.thread = std::thread([this, &connection] {
      converse(connection);
      // Closed here, under the lock, so stop() never shuts a reused number.
      std::lock_guard done(connections_mutex_);
      ::close(connection.fd);
      connection.finished = true;
    });
  }
}

void ControlService::converse(Connection& connection) {
  name_thread("florn-control-client");
  const int fd = connection.fd;
  const timeval auth_timeout{1, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &auth_timeout, sizeof auth_timeout) != 0) return;

  // The whole auth line has one deadline: a client cannot keep the
  // connection by trickling a byte at a time.
  LineReader reader(fd);
  reader.set_deadline(LineReader::Clock::now() + std::chrono::duration_cast<LineReader::Clock::duration>(timings_.auth_wait));
  auto auth = reader.read_line_limited(kAuthLineLimit);
  std::string line = std::holds_alternative<std::string>(auth) ? std::move(std::get<std::string>(auth)) : std::string();
  const bool omnibar = line.ends_with(kOmnibarSuffix);
  if (omnibar) line.resize(line.size() - kOmnibarSuffix.size());
  if (!authenticates(line, token_)) {
    (void)write_refusal(fd, "authentication failed");
    return;
  }
  reader.set_deadline(std::nullopt);
  const timeval no_timeout{0, 0};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &no_timeout, sizeof no_timeout) != 0) return;

  Slot& slot = omnibar ? omnibar_ : controller_;
  bool expected = false;
  if (!slot.held.compare_exchange_strong(expected, true)) {
    (void)write_refusal(fd, "another controller is active");
    return;
  }

  if (write_all(fd, "ok\n")) {
    while (running_) {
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
      const auto envelope = decode_request_envelope(text);
      const bool allowed = envelope ? envelope->request.is_agent_request() == omnibar : !omnibar;
      if (!allowed) {
        if (!write_refusal(fd, kNotAllowed)) break;
        continue;
      }
      const ControlOutcome outcome = forward_request_line(escape_line(text), proxy_, timings_);
      if (!write_outcome(fd, outcome, !resolved_poll && is_agent_poll(text))) break;
      if (std::holds_alternative<ControlOutcome::Final>(outcome.value)) break;
    }
  }

  // Release action first, then the slot is free again.
  if (omnibar) {
    post_omnibar_release(proxy_);
  } else {
    (void)proxy_.send_event(ControllerLeft{});
  }
  slot.held = false;
}

}  // namespace florn::protocol::control
