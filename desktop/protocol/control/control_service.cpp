/*
 * Binds a loopback listener and runs one accepting thread, plus one thread per connection that
 * carries on the conversation. The conversations share the token, the running flag, two role slots
 * and the event loop proxy. A mutex guards the connection list, from which finished entries are
 * joined after a later accept or by stopping.
 */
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

#include "protocol/control/conversation.hpp"

namespace florn::protocol::control {
namespace {

// The system keeps 15 bytes of a thread's name; the full name is ours.
void name_thread(std::string_view name) {
  // The copy supplies the terminating NUL a view may lack; "florn-control-client" becomes
  // "florn-control-c".
  const std::string kept(name.substr(0, 15));
  ::pthread_setname_np(::pthread_self(), kept.c_str());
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
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(listener_);
    listener_ = -1;
    return std::unexpected(error);
  }
  // Set before the thread starts, or the accept loop could see false and end at once.
  running_ = true;
  acceptor_ = std::thread([this] { accept_loop(); });
  return ntohs(address.sin_port);
}

void ControlService::stop() {
  // Only the call that flips the flag goes on, so a second stop, or one before a successful start,
  // does nothing.
  if (!running_.exchange(false)) return;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  listener_ = -1;
  std::list<Connection> open;
  {
    std::lock_guard lock(connections_mutex_);
    for (auto& connection : connections_) ::shutdown(connection.fd, SHUT_RDWR);
    // Swapping keeps the list nodes in place, so references held by the threads stay valid. The
    // joins wait until the lock is released, because each thread needs it to finish.
    open.swap(connections_);
  }
  for (auto& connection : open) connection.thread.join();
}

void ControlService::reap_finished() {
  std::list<Connection> done;
  {
    std::lock_guard lock(connections_mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      // Taken before the splice, after which `it` walks the other list.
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
    // The lock is still held here, so a short conversation cannot mark itself finished before its
    // thread handle is stored.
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
  control::converse(connection.fd,
                    ConnectionContext{token_, running_, controller_, omnibar_, proxy_, proxy_, timings_});
}

}  // namespace florn::protocol::control
