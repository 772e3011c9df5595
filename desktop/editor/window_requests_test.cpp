// A control request's road across the window's areas: over real loopback
// sockets through the listener into the window's intake, and from the
// intake into the areas that answer it (the project storage, the image
// imports). What one component decides is tested on that component.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "editor/control/listener.hpp"
#include "editor/control/testing/control_client.hpp"
#include "editor/control/testing/running_listener.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "editor/editor_areas.hpp"
#include "editor/requests/intake.hpp"
#include "editor/testing/claimed_run_testing.hpp"
#include "editor/testing/window_testing.hpp"
#include "protocol/testing/loopback.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

// ------------------------------------------------- over the listener

namespace over_the_listener {

using protocol::ClaimState;
using protocol::Request;
using namespace listener_testing;

std::unique_ptr<EditorWindow> make_window() { return EditorWindow::create(WindowConfig{}, domain::Document::untitled()); }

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

}  // namespace over_the_listener

// ------------------------------------------------ into the worker roads

namespace worker_roads {

using namespace claimed_run_testing;

TEST(ControlIntake, WorkerRoadsReachTheirDispatchPoints) {
  auto window = make_window(domain::Document::untitled());
  const Request save{protocol::Project{protocol::Project::Save{false, *protocol::RootId::from_value(1), "a.florn"}}};
  // The roads' own refusals come back unclaimed-then-answered: a window
  // without workers has no persistence worker and no image workspace.
  EXPECT_EQ(answer(*window, save, window->context().session.project_version()),
            "the persistence worker is unavailable");
  EXPECT_EQ(answer(*window, Request{Request::PngImport{}}, window->context().session.project_version()),
            "the image asset workspace is not ready");
}

}  // namespace worker_roads

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
