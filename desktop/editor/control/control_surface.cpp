// Opening the control surface when the window runs: the configuration is
// checked, the loopback port bound and the listener thread started.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "editor/control/control_slot.hpp"
#include "editor/control/listener.hpp"

namespace florn::renderer::window {

namespace {

// Turns a configured port and token into a listening loopback socket, then hands that socket to
// the listener thread. Both values are judged before any socket exists, and each later failure
// becomes a `ControlError` carrying the system's text. The running flag and the connection count
// are shared between the thread's inputs and the returned slot, which is how the window stops the
// listener and sees its load.
std::string os_error(int code) { return fmt::format("{} (os error {})", std::strerror(code), code); }

bool is_control_token(const std::string& token) {
  if (token.size() != 64) return false;
  for (const char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Closes the descriptor on every early return; after `release` it holds -1, so the destructor
// leaves the handed-over socket alone.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

std::expected<std::optional<ControlSlot>, ControlError> open_control_surface(const WindowConfig& config,
                                                                             const EventProxy& proxy) {
  // Neither value set is success with an empty optional, so callers must tell "nothing to open"
  // from an error; just one of them set is refused on the next line.
  if (!config.control_port && !config.control_token) return std::optional<ControlSlot>{};
  if (!config.control_port || !config.control_token) return std::unexpected(ControlError::Unpaired{});
  if (!is_control_token(*config.control_token)) return std::unexpected(ControlError::BadToken{});
  const std::uint16_t port = *config.control_port;

  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return std::unexpected(ControlError::Bind{port, os_error(errno)});
  const int reuse = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), control::kListenBacklog) != 0) {
    // The error is built before `listener` is destroyed, so its `close` cannot overwrite the
    // `errno` being reported.
    return std::unexpected(ControlError::Bind{port, os_error(errno)});
  }
  // The address is read back because port 0 passes the checks and lets the system pick: the slot
  // then shows the real port, not 0.
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return std::unexpected(ControlError::Address{os_error(errno)});
  }
  char host[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &bound.sin_addr, host, sizeof host);
  const std::string text = fmt::format("{}:{}", host, ntohs(bound.sin_port));

  ListenerInputs inputs;
  inputs.running = std::make_shared<std::atomic<bool>>(true);
  inputs.connections = std::make_shared<std::atomic<std::uint32_t>>(0);
  inputs.standard_slot = std::make_shared<protocol::control::ControllerSlot>();
  inputs.omnibar_slot = std::make_shared<protocol::control::ControllerSlot>();
  inputs.requests = proxy;
  inputs.leaves = proxy;
  inputs.token = std::make_shared<const std::string>(*config.control_token);
  // Copied before `inputs` is moved away, so the slot shares the very flag and counter the
  // listener uses.
  auto running = inputs.running;
  auto connections = inputs.connections;

  spdlog::warn("control surface open: this process can now be driven locally address={}", text);
  // Ownership passes here: `start_control_listener` closes the socket itself when the thread
  // cannot start, so keeping it in `listener` would close it twice.
  inputs.socket = listener.release();
  auto started = start_control_listener(std::move(inputs));
  if (!started) return std::unexpected(ControlError::Thread{started.error()});
  return std::optional<ControlSlot>(ControlSlot(text, std::move(running), std::move(connections)));
}

}  // namespace florn::renderer::window
