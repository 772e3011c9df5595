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

#include "editor/control/intake.hpp"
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
    { Client wake(port_); }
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
  window->areas().screens.welcome() = WelcomeScreen{std::move(jobs)};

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
  window->areas().control_road.handle_control_event(std::move(notice));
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
  window->areas().control_road.handle_control_event(std::move(late));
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
