// A control request's whole road over real loopback sockets: the listener
// and its connection threads post through the window's event-loop proxy,
// and the window's intake answers.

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

#include "editor/requests/intake.hpp"
#include "editor/control/listener.hpp"
#include "editor/control/testing/control_client.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "protocol/control/line_io.hpp"
#include "protocol/testing/loopback.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;
using protocol::ClaimState;
using protocol::Request;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kAuth = "auth\x1f" "1\x1f" + kToken + "\n";
const std::string kOmnibarAuth = "auth\x1f" "1\x1f" + kToken + "\x1fomnibar\n";

std::string refusal(std::string_view text) { return "no\x1f" + std::string(text); }

std::string observe_line(const Request& request) {
  return protocol::escape_line(*protocol::encode_control_request(request, std::nullopt)) + "\n";
}

const Request kLibraries{protocol::ReadRequest{protocol::ReadRequest::Libraries{}}};
const Request kAgentPoll{Request::AgentPoll{"codex", false}};

using Client = testing::ControlClient;

// A running listener on the window's loop; stopping clears its flag and
// wakes its accept, then waits for every connection to end.
class Listener {
 public:
  Listener(testing::WindowLoop& loop, protocol::control::ControlTimings timings)
      : running_(std::make_shared<std::atomic<bool>>(true)),
        connections_(std::make_shared<std::atomic<std::uint32_t>>(0)) {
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
  ~Listener() {
    running_->store(false);
    // A listener woken by a connection's time limit may have ended already.
    if (const int wake = protocol::connect_loopback(port_, 30s); wake >= 0) ::close(wake);
    EXPECT_TRUE(connections_reach(0));
  }

  std::uint16_t port() const { return port_; }
  // Waits (at most 30 s) until exactly `count` connections hold permits.
  bool connections_reach(std::uint32_t count) const {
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

std::unique_ptr<EditorWindow> make_window() { return EditorWindow::create(WindowConfig{}, domain::Document::untitled()); }

ControlEvent next_request(testing::WindowLoop& loop) { return testing::next_control_request(loop); }

// Hands the next posted event to the window, as the event loop would.
void deliver_next(testing::WindowLoop& loop, EditorWindow& window) {
  auto event = loop.next(30s);
  ASSERT_TRUE(event.has_value()) << "nothing reached the window";
  (void)window.handle_user_event(std::move(*event));
}

TEST(ControlListener, SilentConnectionsMakeWayOldestFirstAndNeverForAController) {
  testing::WindowLoop loop;
  // Silent clients would keep their places for the whole auth wait.
  Listener listener(loop, {.auth_wait = 60s});
  Client controller(listener.port());
  controller.send(kAuth);
  ASSERT_EQ(controller.line(), "ok");

  std::vector<std::unique_ptr<Client>> silent;
  for (std::size_t i = 0; i < control::kMaxGreetings; ++i) silent.push_back(std::make_unique<Client>(listener.port()));
  // Each newcomer past the room pushes out the one that has waited longest.
  for (std::size_t i = 0; i < 3; ++i) {
    silent.push_back(std::make_unique<Client>(listener.port()));
    EXPECT_EQ(silent[i]->line(), refusal("the editor is busy with other connections; try again"));
    EXPECT_EQ(silent[i]->line(), "<eof>");
  }
  // The rest are still heard: the oldest of them signs in.
  silent[3]->send(kOmnibarAuth);
  EXPECT_EQ(silent[3]->line(), "ok");

  // The controller kept its place through all of it.
  auto window = make_window();
  controller.send(observe_line(kLibraries));
  deliver_next(loop, *window);
  EXPECT_TRUE(controller.line().starts_with("result\x1f"));
}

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

TEST(ControlListener, AClientIsServedBesideAFloodOfSilentConnections) {
  testing::WindowLoop loop;
  Listener listener(loop, {});
  auto window = make_window();

  // Four threads keep opening connections that never speak, one about
  // every ten milliseconds each, keeping their last few open, until the
  // clients below are done (bounded anyway, and below what the system
  // queues for the listener). That keeps every greeting place taken (a
  // place is given up only after a second's silence or to a newcomer) while
  // a client that speaks at once is heard before six newcomers push it out,
  // even on a busy machine.
  std::atomic<bool> done = false;
  std::atomic<int> opened = 0;
  std::vector<std::thread> flood;
  for (int t = 0; t < 4; ++t) {
    flood.emplace_back([&] {
      std::vector<int> open;
      for (int i = 0; i < 800 && !done; ++i) {
        const int fd = protocol::connect_loopback(listener.port(), 5s);
        if (fd >= 0) open.push_back(fd), ++opened;
        if (open.size() > 16) {
          ::close(open.front());
          open.erase(open.begin());
        }
        std::this_thread::sleep_for(10ms);
      }
      for (const int fd : open) ::close(fd);
    });
  }
  // Enough silent connections to fill every place there is.
  while (opened < 64) std::this_thread::sleep_for(1ms);

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const auto start = std::chrono::steady_clock::now();
    Client client(listener.port());
    client.send(kAuth);
    ASSERT_EQ(client.line(), "ok");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    client.send(observe_line(kLibraries));
    deliver_next(loop, *window);
    EXPECT_TRUE(client.line().starts_with("result\x1f"));
    client.close();
    // Its leave notice.
    auto left = loop.next(30s);
    ASSERT_TRUE(left.has_value());
    EXPECT_TRUE(std::holds_alternative<ControllerLeftEvent>(*left));
  }
  done = true;
  for (auto& thread : flood) thread.join();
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

TEST(ControlListener, RolesAreCheckedAndGatedRequestsAnsweredByTheWindow) {
  testing::WindowLoop loop;
  Listener listener(loop, {});
  auto window = make_window();
  auto [jobs, receiver] = base::channel<WelcomeJob>();
  window->areas().screens.put_welcome(WelcomeScreen{std::move(jobs)});

  Client controller(listener.port());
  controller.send(kAuth);
  ASSERT_EQ(controller.line(), "ok");
  {
    Client second(listener.port());
    second.send(kAuth);
    EXPECT_EQ(second.line(), refusal("another controller is active"));
  }

  // A standard controller may not poll the agent, and stays connected.
  controller.send(observe_line(kAgentPoll));
  EXPECT_EQ(controller.line(), refusal("request is not allowed for this connection"));
  controller.send(observe_line(kLibraries));
  deliver_next(loop, *window);
  const std::string answer = controller.line();
  EXPECT_TRUE(answer.starts_with("result\x1f")) << answer;
  EXPECT_TRUE(answer.ends_with("\x1fno\x1f" + std::string(kChooseProjectFirst))) << answer;

  // An omnibar client may send only the agent's requests.
  Client omnibar(listener.port());
  omnibar.send(kOmnibarAuth);
  ASSERT_EQ(omnibar.line(), "ok");
  omnibar.send(observe_line(kLibraries));
  EXPECT_EQ(omnibar.line(), refusal("request is not allowed for this connection"));
  omnibar.send("not an envelope\n");
  EXPECT_EQ(omnibar.line(), refusal("request is not allowed for this connection"));

  // Leaving: the standard role's guard posts ControllerLeft; the omnibar
  // role's an agent poll that nobody waits for.
  controller.close();
  auto left = loop.next(30s);
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(std::holds_alternative<ControllerLeftEvent>(*left));
  omnibar.close();
  ControlEvent notice = next_request(loop);
  EXPECT_EQ(notice.envelope, (protocol::RequestEnvelope{kAgentPoll, std::nullopt}));
  EXPECT_FALSE(notice.reply.receiver_alive());
  // The window takes it like any poll; the answer goes nowhere.
  window->areas().request_dispatcher.handle_control_event(std::move(notice));
}

TEST(ControlListener, UnclaimedRequestIsWithdrawnAndNeverRun) {
  testing::WindowLoop loop;
  Listener listener(loop, {.claim_wait = 300ms});
  auto window = make_window();
  Client controller(listener.port());
  controller.send(kAuth);
  ASSERT_EQ(controller.line(), "ok");

  // The window is busy: nobody takes the request in time.
  controller.send(observe_line(kLibraries));
  EXPECT_EQ(controller.line(), refusal("the editor did not answer"));
  ControlEvent late = next_request(loop);
  EXPECT_EQ(late.claim->state(), ClaimState::Withdrawn);
  auto claim = late.claim;
  window->areas().request_dispatcher.handle_control_event(std::move(late));
  EXPECT_EQ(claim->state(), ClaimState::Withdrawn);

  // The connection goes on.
  controller.send(observe_line(kLibraries));
  deliver_next(loop, *window);
  EXPECT_TRUE(controller.line().starts_with("result\x1f"));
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
