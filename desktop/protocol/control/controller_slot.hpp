#pragma once
// `ControllerSlot`: the one place a control role has for its authenticated
// connection. It names the holder's socket, so a newcomer can tell a holder
// whose client is still there from one whose client has already closed its
// end and is only about to let go: the newcomer waits for that release
// instead of being refused, so a client that closes and reconnects at once
// always finds its role free. The client's close is read from its own
// socket in the kernel's table as well, since it may not have reached the
// holder's socket yet when the newcomer looks.

#include <atomic>
#include <chrono>

namespace florn::protocol::control {

class ControllerSlot {
 public:
  using Clock = std::chrono::steady_clock;

  [[nodiscard]] bool held() const { return holder_.load() >= 0; }

  // Takes the slot for the connection on `fd`. When another connection
  // holds it whose client has closed its end, waits until `until` for the
  // holder to release it. False when a live holder keeps it, or the wait
  // ran out.
  [[nodiscard]] bool take(int fd, Clock::time_point until);
  // Frees the slot; only the holder calls it.
  void release() { holder_.store(-1); }

 private:
  // The holder's socket, -1 when free. The holder closes its socket only
  // after releasing, so a number read here is the holder's own or, after a
  // release, one that the next look finds changed.
  std::atomic<int> holder_{-1};
};

}  // namespace florn::protocol::control
