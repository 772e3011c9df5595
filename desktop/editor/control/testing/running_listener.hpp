#pragma once
// What the listener's tests share: a running listener on a `WindowLoop`
// over a real loopback socket, the greetings a client signs in with, the
// line a request goes out as and the refusal line a connection reads.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "editor/control/listener.hpp"
#include "editor/control/testing/control_client.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::renderer::window::listener_testing {

inline const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
inline const std::string kAuth = "auth\x1f" "1\x1f" + kToken + "\n";
inline const std::string kOmnibarAuth = "auth\x1f" "1\x1f" + kToken + "\x1fomnibar\n";

inline std::string refusal(std::string_view text) { return "no\x1f" + std::string(text); }

inline std::string observe_line(const protocol::Request& request) {
  return protocol::escape_line(*protocol::encode_control_request(request, std::nullopt)) + "\n";
}

inline const protocol::Request kLibraries{protocol::ReadRequest{protocol::ReadRequest::Libraries{}}};
inline const protocol::Request kAgentPoll{protocol::Request::AgentPoll{"codex", false}};

using Client = testing::ControlClient;

// A running listener on the window's loop; stopping clears its flag and
// wakes its accept, then waits for every connection to end.
class Listener {
 public:
  Listener(testing::WindowLoop& loop, protocol::control::ControlTimings timings)
      : running_(std::make_shared<std::atomic<bool>>(true)),
        connections_(std::make_shared<std::atomic<std::uint32_t>>(0)) {
    using namespace std::chrono_literals;
    const protocol::LoopbackListener socket = protocol::listen_loopback(control::kListenBacklog);
    EXPECT_GE(socket.fd, 0);
    port_ = socket.port;
    control::ListenerState state{socket.fd,
                                 running_,
                                 connections_,
                                 std::make_shared<protocol::control::ControllerSlot>(),
                                 std::make_shared<protocol::control::ControllerSlot>(),
                                 control_proxy(loop.proxy()),
                                 control_proxy(loop.proxy()),
                                 std::make_shared<const std::string>(kToken),
                                 timings};
    EXPECT_TRUE(control::start_listener(std::move(state)).has_value());
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    using namespace std::chrono_literals;
    running_->store(false);
    // A listener woken by a connection's time limit may have ended already.
    if (const int wake = protocol::connect_loopback(port_, 30s); wake >= 0) ::close(wake);
    EXPECT_TRUE(connections_reach(0));
  }

  std::uint16_t port() const { return port_; }
  // Waits (at most 30 s) until exactly `count` connections hold permits.
  bool connections_reach(std::uint32_t count) const {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (connections_->load() != count) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

 private:
  std::shared_ptr<std::atomic<bool>> running_;
  std::shared_ptr<std::atomic<std::uint32_t>> connections_;
  std::uint16_t port_ = 0;
};

inline ControlEvent next_request(testing::WindowLoop& loop) { return testing::next_control_request(loop); }

}  // namespace florn::renderer::window::listener_testing
