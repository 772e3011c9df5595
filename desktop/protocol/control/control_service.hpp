#pragma once
// `ControlService`: the editor's loopback control port. A "florn-control"
// thread accepts connections on 127.0.0.1; each gets a
// "florn-control-client" thread that authenticates it, gives it the
// controller or omnibar role (one connection per role), and forwards each
// request line to the window through the event loop proxy, writing one reply
// line per request. Stopping shuts every open socket down so no read stays
// blocked, then joins the threads.

#include <atomic>
#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "protocol/control/conversation.hpp"
#include "protocol/control/forward.hpp"
#include "protocol/control/user_event.hpp"

namespace florn::protocol::control {

class ControlService {
 public:
  // `token`: the 64 hex digits clients must present. It is never logged.
  ControlService(std::string token, EventLoopProxy proxy, ControlTimings timings = {});
  ControlService(const ControlService&) = delete;
  ControlService& operator=(const ControlService&) = delete;
  ~ControlService();

  // Listens on 127.0.0.1 at `port` (0: any free port); returns the bound
  // port or the errno of the failing call.
  [[nodiscard]] std::expected<std::uint16_t, int> start(std::uint16_t port);
  // Stops accepting, shuts open connections down and joins every thread.
  void stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> finished = false;
  };

  void accept_loop();
  void converse(Connection& connection);
  void reap_finished();

  std::string token_;
  EventLoopProxy proxy_;
  ControlTimings timings_;
  int listener_ = -1;
  std::atomic<bool> running_ = false;
  std::thread acceptor_;
  std::mutex connections_mutex_;
  std::list<Connection> connections_;
  ControllerSlot controller_;
  ControllerSlot omnibar_;
};

}  // namespace florn::protocol::control
