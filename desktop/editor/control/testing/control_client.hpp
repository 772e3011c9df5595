#pragma once
// Test helpers for `RequestDispatcher` over loopback: `ControlClient`, a
// connection whose reads give up after 30 s (so a broken test fails rather
// than hangs), and `next_control_request`, the next request a listener
// posted to the window's loop.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "editor/control/testing/window_loop.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"

namespace florn::renderer::window::testing {

class ControlClient {
 public:
  explicit ControlClient(std::uint16_t port) : fd_(protocol::connect_loopback(port, std::chrono::seconds(30))) {
    EXPECT_GE(fd_, 0);
  }
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;
  ~ControlClient() { close(); }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }
  void send(std::string_view bytes) { ASSERT_TRUE(protocol::control::write_all(fd_, bytes)); }
  // One line without its LF; "<eof>" when the editor closed the connection.
  std::string line() {
    auto read = reader_.read_line_limited(std::size_t{1} << 26);
    if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
    return "<eof>";
  }

 private:
  int fd_;
  protocol::control::LineReader reader_{fd_};
};

// Waits at most 30 s; a test that gets none fails and ends there.
inline ControlEvent next_control_request(WindowLoop& loop) {
  for (;;) {
    auto event = loop.next(std::chrono::seconds(30));
    if (!event) {
      ADD_FAILURE() << "no request reached the window";
      std::abort();
    }
    if (auto* request = std::get_if<ControlEvent>(&*event)) return std::move(*request);
  }
}

}  // namespace florn::renderer::window::testing
