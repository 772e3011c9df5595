#include "editor/control/listener.hpp"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <spdlog/spdlog.h>

#include "protocol/control/conversation.hpp"
#include "protocol/control/line_io.hpp"

namespace florn::renderer::control {
namespace {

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

// Body of "florn-control-client".
void serve_connection(Permit permit, const ListenerState& state) {
  ::pthread_setname_np(::pthread_self(), "florn-control-c");
  protocol::control::converse(
      permit.fd(), protocol::control::ConnectionContext{*state.token, *state.running, *state.standard_slot,
                                                        *state.omnibar_slot, state.requests, state.leaves,
                                                        state.timings});
}

}  // namespace

void accept_connections(ListenerState state) {
  for (;;) {
    const int fd = ::accept4(state.socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (!state.running->load()) {
      if (fd >= 0) ::close(fd);
      break;
    }
    if (fd < 0) {
      // Dropped without a word; a lasting fault (out of descriptors) must
      // not spin the thread.
      if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (!take_permit(*state.connections)) {
      (void)protocol::control::write_refusal(fd, protocol::control::kAuthFailed);
      ::close(fd);
      continue;
    }
    Permit permit(fd, state.connections);
    try {
      std::thread([permit = std::move(permit), state]() mutable { serve_connection(std::move(permit), state); })
          .detach();
    } catch (const std::system_error& error) {
      // The permit went into the failed thread's closure and is released
      // with it.
      spdlog::warn("could not serve a control connection error={}", error.what());
    }
  }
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
