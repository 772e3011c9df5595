// The listener over real loopback sockets: the greetings it waits for and
// refuses, the places connections take and give up, and the waits a
// request's connection keeps for the loop (window_requests_test.cpp hands
// what it posts to the window).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editor/control/listener.hpp"
#include "editor/control/testing/control_client.hpp"
#include "editor/control/testing/running_listener.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using protocol::ClaimState;
using protocol::Request;

using namespace listener_testing;

// Bytes that cannot begin a greeting are refused as soon as they are read,
// not after the auth wait; every beginning of a true greeting is waited for.
TEST(ControlListener, BytesThatCannotBeginAGreetingAreRefusedAtOnce) {
  testing::WindowLoop loop;
  Listener listener(loop, {.auth_wait = 60s});
  const std::string head = "auth\x1f" "1\x1f";
  const std::string hopeless[] = {
      "x",
      "AUTH",
      "auth\x1f" "2",
      head + "0123ABCD",
      head + kToken + "\x1fomnibax",
      head + kToken + "\r\r",
      head + kToken + "0",
      "GET / HTTP/1.1",
  };
  for (const std::string& bytes : hopeless) {
    SCOPED_TRACE(protocol::escape_line(bytes));
    Client client(listener.port());
    client.send(bytes);
    EXPECT_EQ(client.line(), refusal("authentication failed"));
    EXPECT_EQ(client.line(), "<eof>");
  }
  // Each beginning is sent, waited on, then finished.
  const std::pair<std::string, std::string> beginnings[] = {
      {"a", kAuth.substr(1)},
      {head, kAuth.substr(head.size())},
      {head + kToken.substr(0, 10), kAuth.substr(head.size() + 10)},
      {head + kToken, "\n"},
      {head + kToken + "\r", "\n"},
      {head + kToken + "\x1fomni", "bar\r\n"},
  };
  for (const auto& [begun, rest] : beginnings) {
    SCOPED_TRACE(protocol::escape_line(begun));
    Client client(listener.port());
    client.send(begun);
    std::this_thread::sleep_for(50ms);
    client.send(rest);
    EXPECT_EQ(client.line(), "ok");
  }
}

// A connection that has trickled part of a greeting for longer than a
// client takes makes way first, before older silent ones; a newcomer never
// pushes out a connection still in its shelter, it waits for a place.
TEST(ControlListener, ATricklingGreetingMakesWayFirstAndAYoungConnectionKeepsItsPlace) {
  testing::WindowLoop loop;
  Listener listener(loop, {.auth_wait = 60s});
  std::vector<std::unique_ptr<Client>> silent;
  for (std::size_t i = 0; i + 1 < control::kMaxGreetings; ++i) {
    silent.push_back(std::make_unique<Client>(listener.port()));
  }
  Client trickling(listener.port());
  trickling.send("auth");
  // Out of every shelter.
  std::this_thread::sleep_for(control::kGreetingShelter * 2);
  Client first(listener.port());
  EXPECT_EQ(trickling.line(), refusal("the editor is busy with other connections; try again"));
  // The next goes to the silent one that has waited longest.
  Client second(listener.port());
  EXPECT_EQ(silent[0]->line(), refusal("the editor is busy with other connections; try again"));

  // Every place is taken again by connections in their shelter: a newcomer
  // that greets late waits for a place and still gets in, having pushed out
  // at most the oldest of them, once out of its shelter.
  silent.clear();
  first.close();
  second.close();
  for (std::size_t i = 0; i < control::kMaxGreetings; ++i) silent.push_back(std::make_unique<Client>(listener.port()));
  Client late(listener.port());
  std::this_thread::sleep_for(50ms);
  late.send(kAuth);
  EXPECT_EQ(late.line(), "ok");
  late.close();
  for (std::size_t i = 1; i < silent.size(); ++i) {
    char nothing = 0;
    EXPECT_EQ(::recv(silent[i]->fd(), &nothing, 1, MSG_DONTWAIT), -1) << i << " was pushed out";
  }
  silent.back()->send(kOmnibarAuth);
  EXPECT_EQ(silent.back()->line(), "ok");
}

// Three hundred connections that trickle a greeting one byte every 0.3 s,
// coming back as soon as they are turned away, beside twenty clients that
// greet, half of them 50 ms after connecting.
TEST(ControlListener, ClientsGetInBesideAFloodOfTricklingGreetings) {
  testing::WindowLoop loop;
  Listener listener(loop, {});
  constexpr int kFlooders = 300;
  constexpr int kThreads = 6;
  std::atomic<bool> done = false;
  std::atomic<int> opened = 0;
  std::atomic<int> crowded_out = 0;
  std::vector<std::thread> flood;
  for (int t = 0; t < kThreads; ++t) {
    flood.emplace_back([&] {
      struct Trickler {
        int fd = -1;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point next{};
      };
      std::vector<Trickler> mine(kFlooders / kThreads);
      // Bounded in time and in connections, whatever the clients do.
      const auto until = std::chrono::steady_clock::now() + 60s;
      while (!done && std::chrono::steady_clock::now() < until && opened < 1000000) {
        const auto now = std::chrono::steady_clock::now();
        for (Trickler& one : mine) {
          if (one.fd >= 0) {
            char answer[128];
            const long got = ::recv(one.fd, answer, sizeof answer, MSG_DONTWAIT);
            const std::string_view said(answer, got > 0 ? static_cast<std::size_t>(got) : 0);
            if (said.find("busy") != std::string_view::npos) ++crowded_out;
            if (got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
              ::close(one.fd);
              one.fd = -1;
            }
          }
          if (one.fd < 0) {
            one = Trickler{protocol::connect_loopback(listener.port(), 5s), 0, now};
            if (one.fd < 0) continue;
            ++opened;
          }
          if (now >= one.next && one.sent + 1 < kAuth.size()) {
            (void)::send(one.fd, kAuth.data() + one.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ++one.sent;
            one.next = now + 300ms;
          }
        }
        std::this_thread::sleep_for(5ms);
      }
      for (const Trickler& one : mine) {
        if (one.fd >= 0) ::close(one.fd);
      }
    });
  }
  // The whole flood is there and has filled every place.
  const auto flooded_by = std::chrono::steady_clock::now() + 30s;
  const int flooded = kFlooders + static_cast<int>(control::kMaxGreetings);
  while (opened < flooded && std::chrono::steady_clock::now() < flooded_by) {
    std::this_thread::sleep_for(5ms);
  }
  std::this_thread::sleep_for(1s);

  int signed_in = 0;
  for (int round = 0; round < 20; ++round) {
    Client client(listener.port());
    if (round % 2 == 1) std::this_thread::sleep_for(50ms);
    client.send(kAuth);
    const std::string answer = client.line();
    if (answer == "ok") {
      ++signed_in;
    } else {
      ADD_FAILURE() << "greeting " << round << ": " << answer;
    }
    client.close();
    if (answer != "ok") continue;
    // Its leave notice.
    auto left = loop.next(30s);
    ASSERT_TRUE(left.has_value());
    EXPECT_TRUE(std::holds_alternative<ControllerLeftEvent>(*left));
  }
  done = true;
  for (auto& thread : flood) thread.join();
  EXPECT_GT(crowded_out, 0) << "the flood never filled the room";
  EXPECT_GE(signed_in, 19);
}

TEST(ControlListener, AControllerThatClosesAndReconnectsAtOnceIsNeverRefused) {
  testing::WindowLoop loop;
  Listener listener(loop, {});
  for (int i = 0; i < 5000; ++i) {
    Client client(listener.port());
    client.send(kAuth);
    const std::string answer = client.line();
    if (answer != "ok") {
      ADD_FAILURE() << "reconnection " << i << ": " << answer;
      break;
    }
  }
}

// A controller that closes while the editor is busy with its request and
// has not read what it sent after it: its close waits behind those bytes,
// so the old connection's socket shows nothing of it. Reconnecting at once
// still gets the role, once the old connection has given up and ended.
TEST(ControlListener, AControllerThatClosesBehindBytesTheEditorHasNotReadIsNotRefused) {
  testing::WindowLoop loop;
  Listener listener(loop, {.claim_wait = 2s, .claimed_wait = 10s});
  std::optional<ControlEvent> held;
  {
    Client controller(listener.port());
    controller.send(kAuth);
    ASSERT_EQ(controller.line(), "ok");
    controller.send(observe_line(kLibraries));
    // Kept unanswered: the connection waits for the window, reading
    // nothing, and gives up on it only after the claim wait, long after
    // the newcomer below is judged.
    held = next_request(loop);
    // Bytes until the client's socket takes no more: its close is queued
    // behind those still unsent.
    const std::string filler(std::size_t{1} << 16, 'x');
    ASSERT_EQ(::fcntl(controller.fd(), F_SETFL, O_NONBLOCK), 0);
    while (::send(controller.fd(), filler.data(), filler.size(), MSG_NOSIGNAL) > 0) {
    }
    ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
  }
  Client again(listener.port());
  again.send(kAuth);
  EXPECT_EQ(again.line(), "ok");
  EXPECT_EQ(held->claim->state(), ClaimState::Withdrawn);
}

TEST(ControlListener, ClaimedButUnfinishedRequestEndsTheConnection) {
  testing::WindowLoop loop;
  // The two waits stand for the 10 s and the extra second.
  Listener listener(loop, {.claim_wait = 2s, .claimed_wait = 300ms});
  Client controller(listener.port());
  controller.send(kAuth);
  ASSERT_EQ(controller.line(), "ok");

  controller.send(observe_line(kLibraries));
  // The window claims the request and never answers it.
  ControlEvent taken = next_request(loop);
  ASSERT_TRUE(taken.claim->move(ClaimState::Posted, ClaimState::Claimed));
  EXPECT_EQ(controller.line(),
            refusal("the editor began the request but did not finish; its outcome is unknown"));
  EXPECT_EQ(controller.line(), "<eof>");
  EXPECT_EQ(taken.claim->state(), ClaimState::Abandoned);
  auto left = loop.next(30s);
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(std::holds_alternative<ControllerLeftEvent>(*left));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
