#include "protocol/control/controller_slot.hpp"

#include <poll.h>

#include <thread>

namespace florn::protocol::control {
namespace {

// Whether the client of the connection on `fd` has closed (or reset) its end.
bool peer_closed(int fd) {
  pollfd look{fd, POLLRDHUP, 0};
  if (::poll(&look, 1, 0) <= 0) return false;
  return (look.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

bool ControllerSlot::take(int fd, Clock::time_point until) {
  for (;;) {
    int holder = -1;
    if (holder_.compare_exchange_strong(holder, fd)) return true;
    if (!peer_closed(holder)) {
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
