#include "protocol/control/controller_slot.hpp"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

namespace florn::protocol::control {
namespace {

// Whether the connection's own socket has seen its client close (or reset)
// its end.
bool close_arrived(int fd) {
  pollfd look{fd, POLLRDHUP, 0};
  if (::poll(&look, 1, 0) <= 0) return false;
  return (look.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The kernel socket table's first answer to `request`, a lookup of one
// socket or a listing: the state of the (first) socket found, -1 when
// there is none, none when the table could not be read.
std::optional<int> ask_table(const inet_diag_req_v2& request, bool listing) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST | (listing ? NLM_F_DUMP : 0);
  message.request = request;
  const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (link < 0) return std::nullopt;
  std::optional<int> state;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(link, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<long>(sizeof message)) {
    // The kernel answers before the request returns.
    alignas(nlmsghdr) char reply[512];
    const long got = ::recv(link, reply, sizeof reply, MSG_DONTWAIT);
    const auto* answer = reinterpret_cast<const nlmsghdr*>(reply);
    if (got > 0 && NLMSG_OK(answer, static_cast<unsigned long>(got))) {
      if (answer->nlmsg_type == SOCK_DIAG_BY_FAMILY && answer->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        state = static_cast<const inet_diag_msg*>(NLMSG_DATA(answer))->idiag_state;
      } else if (answer->nlmsg_type == NLMSG_DONE) {
        state = -1;
      } else if (answer->nlmsg_type == NLMSG_ERROR && answer->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) &&
                 static_cast<const nlmsgerr*>(NLMSG_DATA(answer))->error == -ENOENT && !listing) {
        // No such socket; also what a table without TCP's part answers.
        state = -1;
      }
    }
  }
  ::close(link);
  return state;
}

// Whether the kernel's socket table lists TCP sockets: only then does
// finding no socket mean that the socket is gone. Asked with a listing of
// no state at all, which finds nothing and is cheap.
bool table_lists_tcp() {
  static std::atomic<bool> lists{false};
  if (lists.load()) return true;
  inet_diag_req_v2 nothing{};
  nothing.sdiag_family = AF_INET;
  nothing.sdiag_protocol = IPPROTO_TCP;
  if (ask_table(nothing, true).has_value()) lists.store(true);
  return lists.load();
}

// Whether the client of the connection on `fd` has closed (or reset) its
// end. Its own socket leaves the established state in the close call
// itself, while the close may still be on its way to the connection's
// socket: behind bytes the editor has not read yet, or while the
// connection's thread holds that socket. So the kernel's socket table is
// asked about the client's socket when the connection's has seen nothing.
bool client_closed(int fd) {
  if (close_arrived(fd)) return true;
  sockaddr_in local{};
  sockaddr_in peer{};
  socklen_t local_length = sizeof local;
  socklen_t peer_length = sizeof peer;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0 || local.sin_family != AF_INET ||
      peer.sin_family != AF_INET) {
    // A connection reset since the first look has no peer any more.
    return close_arrived(fd);
  }
  inet_diag_req_v2 client{};
  client.sdiag_family = AF_INET;
  client.sdiag_protocol = IPPROTO_TCP;
  client.idiag_states = ~0u;
  client.id.idiag_sport = peer.sin_port;
  client.id.idiag_dport = local.sin_port;
  std::memcpy(client.id.idiag_src, &peer.sin_addr, sizeof peer.sin_addr);
  std::memcpy(client.id.idiag_dst, &local.sin_addr, sizeof local.sin_addr);
  client.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  client.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  const std::optional<int> state = ask_table(client, false);
  // Without the table the connection's socket has the last word.
  if (!state) return close_arrived(fd);
  if (*state >= 0) return *state != TCP_ESTABLISHED && *state != TCP_CLOSE_WAIT;
  return table_lists_tcp();
}

}  // namespace

bool ControllerSlot::take(int fd, Clock::time_point until) {
  for (;;) {
    int holder = -1;
    if (holder_.compare_exchange_strong(holder, fd)) return true;
    if (!client_closed(holder)) {
      // The holder may have let go between the two looks.
      if (holder_.load() == holder) return false;
      continue;
    }
    // The holder's client is gone: its thread is finishing and releases
    // the slot when it has run its leave notice.
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace florn::protocol::control
