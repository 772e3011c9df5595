#include "editor/control/listener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "protocol/control/conversation.hpp"
#include "protocol/control/line_io.hpp"

namespace florn::renderer::control {
namespace {

namespace wire = protocol::control;
using Clock = std::chrono::steady_clock;

// One unit of the connection count and the accepted socket; releasing it
// gives both back.
class Permit {
 public:
  Permit(int fd, std::shared_ptr<std::atomic<std::uint32_t>> connections)
      : fd_(fd), connections_(std::move(connections)) {}
  Permit(Permit&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), connections_(std::move(other.connections_)) {}
  Permit(const Permit&) = delete;
  Permit& operator=(const Permit&) = delete;
  Permit& operator=(Permit&&) = delete;
  ~Permit() {
    if (fd_ < 0) return;
    ::close(fd_);
    connections_->fetch_sub(1);
  }

  int fd() const { return fd_; }

 private:
  int fd_;
  std::shared_ptr<std::atomic<std::uint32_t>> connections_;
};

// Raises the count unless it has reached the limit.
bool take_permit(std::atomic<std::uint32_t>& connections) {
  std::uint32_t seen = connections.load();
  while (seen < kMaxConnections) {
    if (connections.compare_exchange_weak(seen, seen + 1)) return true;
  }
  return false;
}

// Body of "florn-control-client": a connection whose greeting passed.
void serve_connection(Permit permit, wire::Greeting role, const ListenerState& state) {
  ::pthread_setname_np(::pthread_self(), "florn-control-c");
  wire::LineReader reader(permit.fd());
  wire::serve_greeted(permit.fd(), reader, role,
                      wire::ConnectionContext{*state.token, *state.running, *state.standard_slot,
                                              *state.omnibar_slot, state.requests, state.leaves, state.timings});
}

// A connection that has not signed in yet. The listener reads its greeting
// as it arrives, so a crowd of silent connections costs no threads, and a
// client that has spoken is judged before newcomers can push it out.
struct Pending {
  int fd = -1;
  Clock::time_point accepted;
  Clock::time_point deadline;
  std::string bytes;
  // When the first of `bytes` was read.
  std::optional<Clock::time_point> first_byte;
};

// Whether `bytes`, a line not finished yet, can still grow into a greeting
// of either role: "auth" US "1" US, 64 lower-case hexadecimal digits, then
// optionally US "omnibar", then an optional CR and the LF. Only the form is
// checked, never the token.
bool could_begin_greeting(std::string_view bytes) {
  constexpr std::string_view head = "auth\x1f" "1\x1f";
  constexpr std::size_t digits = 64;
  const std::size_t head_seen = std::min(bytes.size(), head.size());
  if (bytes.substr(0, head_seen) != head.substr(0, head_seen)) return false;
  for (std::size_t i = head.size(); i < std::min(bytes.size(), head.size() + digits); ++i) {
    const char c = bytes[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  if (bytes.size() <= head.size() + digits) return true;
  const std::string_view tail = bytes.substr(head.size() + digits);
  for (const std::string_view ending : {"\n", "\r\n", "\x1f" "omnibar\n", "\x1f" "omnibar\r\n"}) {
    if (ending.starts_with(tail)) return true;
  }
  return false;
}

// Reads what has arrived of the greeting, never past its line: what follows
// is the connection's first request. The read outcome once the line is
// complete, the stream has ended, the bound has passed or the bytes cannot
// become a greeting (then they are given as the line, which no check
// passes); none while more is to come.
std::optional<wire::LineOutcome> read_greeting(Pending& pending) {
  char chunk[wire::kAuthLineLimit + 2];
  const std::size_t room = sizeof chunk - pending.bytes.size();
  const long seen = ::recv(pending.fd, chunk, room, MSG_PEEK | MSG_DONTWAIT);
  if (seen < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return std::nullopt;
    return wire::IoError{errno};
  }
  if (seen == 0) return wire::finish_line(std::move(pending.bytes), false, wire::kAuthLineLimit);
  const std::string_view peeked(chunk, static_cast<std::size_t>(seen));
  const std::size_t lf = peeked.find('\n');
  const std::size_t take = lf == std::string_view::npos ? peeked.size() : lf + 1;
  if (::recv(pending.fd, chunk, take, MSG_DONTWAIT) != static_cast<long>(take)) return wire::IoError{errno};
  pending.bytes.append(chunk, take);
  if (!pending.first_byte) pending.first_byte = Clock::now();
  if (lf != std::string_view::npos) return wire::finish_line(std::move(pending.bytes), true, wire::kAuthLineLimit);
  if (pending.bytes.size() >= sizeof chunk) return wire::TooLarge{};
  if (!could_begin_greeting(pending.bytes)) return wire::LineOutcome{std::move(pending.bytes)};
  return std::nullopt;
}

// The place a newcomer may take when the room is full: first a connection
// trickling its greeting, then the one that has waited longest; never one
// in its shelter. `pending` is oldest first.
std::optional<std::size_t> place_to_free(const std::vector<Pending>& pending, Clock::time_point now) {
  std::optional<std::size_t> oldest;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const Pending& connection = pending[i];
    if (now - connection.accepted < kGreetingShelter) break;
    if (connection.first_byte && now - *connection.first_byte >= kGreetingSpan) return i;
    if (!oldest) oldest = i;
  }
  return oldest;
}

// Refuses the connection with `text` and closes it.
void turn_away(int fd, std::string_view text) {
  (void)wire::write_refusal(fd, text);
  ::close(fd);
}

// A greeting that was read: a refused one is answered and closed; a good
// one gets its own thread, unless every thread is in use.
void settle(int fd, const wire::LineOutcome& greeting, const ListenerState& state) {
  const wire::Greeting role = wire::judge_greeting(greeting, *state.token);
  if (role == wire::Greeting::Refused) return turn_away(fd, wire::kAuthFailed);
  if (!take_permit(*state.connections)) return turn_away(fd, wire::kBusy);
  Permit permit(fd, state.connections);
  try {
    std::thread([permit = std::move(permit), role, state]() mutable {
      serve_connection(std::move(permit), role, state);
    }).detach();
  } catch (const std::system_error& error) {
    // The permit went into the failed thread's closure and is released
    // with it.
    spdlog::warn("could not serve a control connection error={}", error.what());
  }
}

// Milliseconds until `when`, at least 0 and at most a minute.
int milliseconds_until(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 60'000));
}

}  // namespace

void accept_connections(ListenerState state) {
  // The accept after a poll must not wait for a connection that was
  // reset in between.
  (void)::fcntl(state.socket, F_SETFL, ::fcntl(state.socket, F_GETFL) | O_NONBLOCK);
  // Oldest first; every connection has the same wait, so also by deadline.
  std::vector<Pending> pending;
  std::vector<pollfd> looks;
  for (;;) {
    // With every place sheltered, newcomers wait in the system's queue
    // (its greeting may well have arrived by the time one is accepted)
    // until the oldest place leaves its shelter.
    const auto now = Clock::now();
    const bool room = pending.size() < kMaxGreetings || place_to_free(pending, now).has_value();
    looks.assign(1, pollfd{state.socket, static_cast<short>(room ? POLLIN : 0), 0});
    for (const Pending& connection : pending) looks.push_back(pollfd{connection.fd, POLLIN, 0});
    int timeout = -1;
    if (!pending.empty()) {
      timeout = milliseconds_until(pending.front().deadline);
      if (!room) timeout = std::min(timeout, milliseconds_until(pending.front().accepted + kGreetingShelter));
    }
    const int ready = ::poll(looks.data(), looks.size(), timeout);
    if (!state.running->load()) break;
    if (ready < 0 && errno != EINTR) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }

    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (looks[i + 1].revents == 0) continue;
      auto greeting = read_greeting(pending[i]);
      if (!greeting) continue;
      settle(std::exchange(pending[i].fd, -1), *greeting, state);
    }
    const auto later = Clock::now();
    for (Pending& connection : pending) {
      if (connection.fd >= 0 && later >= connection.deadline) {
        turn_away(std::exchange(connection.fd, -1), wire::kAuthFailed);
      }
    }
    std::erase_if(pending, [](const Pending& connection) { return connection.fd < 0; });

    if ((looks[0].revents & POLLIN) == 0) continue;
    // The place is chosen before the accept: a newcomer is never taken in
    // only to be turned away.
    std::optional<std::size_t> freed;
    if (pending.size() >= kMaxGreetings) {
      freed = place_to_free(pending, later);
      if (!freed) continue;
    }
    const int fd = ::accept4(state.socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Dropped without a word; a lasting fault (out of descriptors) must
      // not spin the thread.
      if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      continue;
    }
    const auto accepted = Clock::now();
    Pending arrived{fd, accepted, accepted + state.timings.auth_wait, {}, std::nullopt};
    // A client that sent its greeting with its connection is judged at
    // once, and needs no place.
    if (auto greeting = read_greeting(arrived)) {
      settle(fd, *greeting, state);
      continue;
    }
    // A signed-in controller never makes way: only greetings have places.
    if (freed) {
      turn_away(pending[*freed].fd, wire::kBusy);
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(*freed));
    }
    pending.push_back(std::move(arrived));
  }
  for (const Pending& connection : pending) ::close(connection.fd);
  ::close(state.socket);
}

std::expected<void, std::system_error> start_listener(ListenerState state) {
  const int socket = state.socket;
  try {
    std::thread([state = std::move(state)]() mutable {
      ::pthread_setname_np(::pthread_self(), "florn-control");
      accept_connections(std::move(state));
    }).detach();
  } catch (const std::system_error& error) {
    ::close(socket);
    return std::unexpected(error);
  }
  return {};
}

}  // namespace florn::renderer::control
