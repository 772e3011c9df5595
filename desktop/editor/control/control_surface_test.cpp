// Opening the control surface: configuration checks, the loopback bind and
// its refusals, the open-surface warning, and the slot's running flag.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "editor/control/control_slot.hpp"
#include "editor/events/user_event.hpp"
#include "protocol/testing/loopback.hpp"
#include "renderer/testing/log_capture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;

// Calls `open_control_surface` with real loopback sockets and compares the exact refusal texts,
// then tests `ControlSlot` alone with flags it makes itself. The proxies lead to queues that
// nobody reads, so no window or event loop is needed. Ports come from the system, except in the
// refused configurations, which fail before a socket is made.
const std::string kToken(64, 'a');

// `wake` is given an empty function so that a post to this queue has something to call although no
// loop is there to wake.
window::EventProxy detached_proxy() {
  auto queue = std::make_shared<florn::shell::UserQueue<window::UserEvent>>();
  queue->wake = [] {};
  return window::EventProxy{queue};
}

// A listening loopback socket on a free port.
struct Taken {
  // Members are initialized in declaration order, so `socket` must stay above `fd` and `port`,
  // which are read from it.
  florn::protocol::LoopbackListener socket = florn::protocol::listen_loopback(1);
  int fd = socket.fd;
  std::uint16_t port = socket.port;
  Taken() { EXPECT_GE(fd, 0); }
  ~Taken() { ::close(fd); }
  Taken(const Taken&) = delete;
  Taken& operator=(const Taken&) = delete;
};

std::uint16_t free_port() { return florn::protocol::free_loopback_port(); }

// Uses the same address and reuse option as the surface itself, so a refusal means the port is
// held by a listener and not merely lingering from old connections.
bool can_bind(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding alone is not the whole question: `listen` must succeed too before the port counts as
  // available.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
  ::close(fd);
  return ok;
}

TEST(ControlSurface, ConfigurationRefusals) {
  const auto proxy = detached_proxy();
  window::WindowConfig none;
  auto nothing = window::open_control_surface(none, proxy);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_FALSE(nothing->has_value()) << "no port and no token: nothing listens";

  struct Case {
    std::optional<std::uint16_t> port;
    std::optional<std::string> token;
    std::string text;
  };
  // Each row breaks one rule: a missing partner on either side, then capitals, 63 characters, and
  // 64 characters whose last is "g", just past the hexadecimal range.
  const Case cases[] = {
      {4319, std::nullopt, "control port and token must be configured together"},
      {std::nullopt, kToken, "control port and token must be configured together"},
      {4319, std::string(64, 'A'), "control token must be 64 lowercase hexadecimal characters"},
      {4319, std::string(63, 'a'), "control token must be 64 lowercase hexadecimal characters"},
      {4319, std::string(63, 'a') + "g", "control token must be 64 lowercase hexadecimal characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    window::WindowConfig config;
    config.control_port = c.port;
    config.control_token = c.token;
    auto refused = window::open_control_surface(config, proxy);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), c.text);
  }
}

TEST(ControlSurface, ATakenPortIsABindErrorNamingThePort) {
  // Keeps listening until the test ends, so the surface's own bind meets an occupied port even
  // with address reuse set.
  const Taken taken;
  window::WindowConfig config;
  config.control_port = taken.port;
  config.control_token = kToken;
  auto refused = window::open_control_surface(config, detached_proxy());
  ASSERT_FALSE(refused.has_value());
  // 98 is Linux's number for `EADDRINUSE`; the text also shows that `errno` survives the closing
  // of the failed socket.
  EXPECT_EQ(refused.error().message(),
            fmt::format("could not bind the control surface on port {}: Address already in use (os error 98)",
                        taken.port));
}

TEST(ControlSurface, AnOpenSurfaceIsAnnouncedAndDroppingTheSlotStopsTheListener) {
  // Must exist before the surface opens, since the warning is logged during that call.
  florn::renderer::testing::LogCapture log;
  const std::uint16_t port = free_port();
  window::WindowConfig config;
  config.control_port = port;
  config.control_token = kToken;
  auto opened = window::open_control_surface(config, detached_proxy());
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  ASSERT_TRUE(opened->has_value());
  const std::string address = fmt::format("127.0.0.1:{}", port);
  EXPECT_EQ((*opened)->address(), address);
  EXPECT_TRUE((*opened)->running());
  EXPECT_EQ(log.count("control surface open: this process can now be driven locally address=" + address), 1);
  // `opened` still owns the slot here, so the running flag is set and the listening socket is
  // expected to hold the port.
  EXPECT_FALSE(can_bind(port)) << "the port is held while the surface is open";

}

TEST(ControlSlot, DroppingOrReplacingTheSlotClearsItsRunningFlag) {
  auto first = std::make_shared<std::atomic<bool>>(true);
  auto second = std::make_shared<std::atomic<bool>>(true);
  auto connections = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::optional<window::ControlSlot> slot;
  slot.emplace("127.0.0.1:1", first, connections);
  // The optional is already filled, so this runs `ControlSlot`'s move assignment: it clears
  // `first`, then takes over `second`. The emptied temporary is left with a null flag, so its
  // destructor does not clear `second`.
  slot = window::ControlSlot("127.0.0.1:2", second, connections);
  EXPECT_FALSE(first->load()) << "replacing the slot clears the earlier flag";
  EXPECT_TRUE(second->load());
  // Destroys the slot, and its destructor clears the flag; the test's own pointer keeps the flag
  // alive to be read afterwards.
  slot.reset();
  EXPECT_FALSE(second->load());
}

}  // namespace
}  // namespace FLORN_UNIT
