// A control request's road across the window's areas: over real loopback
// sockets through the listener into the window's intake; from the intake
// into the areas that answer it (the project storage, the image imports);
// and what a request does to the areas it reaches: the refresh after a
// client's change, the client's pointer following its steps, Enter on the
// omnibar's prompt, prototype playback under its token and the window's new
// size; and the window's own palette following a stored preference. What
// one component decides is tested on that component.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "editor/control/listener.hpp"
#include "editor/control/testing/control_client.hpp"
#include "editor/control/testing/running_listener.hpp"
#include "editor/control/testing/window_loop.hpp"
#include "editor/editor_areas.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/requests/intake.hpp"
#include "editor/testing/claimed_run_testing.hpp"
#include "editor/testing/window_testing.hpp"
#include "protocol/testing/loopback.hpp"
#include "renderer/testing/log_capture.hpp"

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

// ------------------------------------ what a request does to the areas

namespace across_the_areas {

using namespace claimed_run_testing;

// Each client change refreshes what derives from the document once: the
// scene list the refresh posts is posted one time per change.
TEST(ClaimedRun, AClientChangeRefreshesTheWindowOnce) {
  using protocol::Edit;
  struct Case {
    const char* what;
    std::function<Request(const Flow&)> request;
  };
  const Case cases[] = {
      {"a node edit", [](const Flow& f) { return Request{Edit{Edit::Opacity{f.home, 0.5F}}}; }},
      {"a scene edit", [](const Flow&) { return Request{Edit{Edit::NewScene{1, "Second"}}}; }},
      {"a batch edit",
       [](const Flow& f) {
         std::vector<Edit> members;
         members.push_back(Edit{Edit::Opacity{f.home, 0.25F}});
         members.push_back(Edit{Edit::Opacity{f.details, 0.75F}});
         return Request{Edit{Edit::Batch{std::move(members)}}};
       }},
      {"a property of the selection", [](const Flow&) { return opacity(0.5F); }},
      {"a key that nudges the selection", [](const Flow&) { return Request{Command{Command::Key{"arrowright", true}}}; }},
      {"a comment resolved", [](const Flow& f) { return Request{Request::CommentResolve{f.comment.uuid(), true}}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flow flow = flow_document();
    auto window = make_window(flow.document);
    window->areas().selection_operations.set_selection({flow.home});
    (void)window->context().outbox.take();
    const auto before = window->context().session.project_version();
    auto done = run(*window, c.request(flow), before);
    ASSERT_TRUE(done.has_value());
    ASSERT_EQ(refusal(done->reply), "");
    ASSERT_GT(done->version.revision, before.revision) << "the request changed nothing";
    std::size_t scene_lists = 0;
    for (const protocol::Event& event : window->context().outbox.take()) {
      scene_lists += std::holds_alternative<protocol::Event::Scenes>(event.value) ? 1 : 0;
    }
    EXPECT_EQ(scene_lists, 1U) << "the refresh posts the scene list";
  }
}

// The client's pointer follows the steps of a named client: an edit leaves
// it on the edited node, labelled with the client's name, and the next
// frame sends it to that node's spot; an undo follows too. An unnamed
// client's edit, and a step of the person's own, leave it on nothing.
TEST(ClaimedRun, ANamedClientsStepsMoveItsPointerOntoTheirNodes) {
  const Flow flow = flow_document();
  auto window = make_window(flow.document);
  ActivityCursor& pointer = window->areas().canvas_frame.activity_cursor();
  const auto version = [&] { return window->context().session.project_version(); };
  const auto fill = [](const domain::NodeId& node) {
    return Request{protocol::Edit{protocol::Edit::Fill{node, {domain::Rgba{1, 0, 0, 1}}}}};
  };
  ASSERT_EQ(answer(*window, fill(flow.home), version()), "");
  EXPECT_TRUE(pointer.targets.empty()) << "no client named itself";

  ASSERT_EQ(answer(*window, Request{Request::Client{"helper"}}), "");
  EXPECT_EQ(pointer.presence.caption, "helper");
  ASSERT_EQ(answer(*window, fill(flow.details), version()), "");
  EXPECT_EQ(pointer.targets, (std::vector<ActivityTarget>{{flow.scene, flow.details}}));
  const domain::Scene* open = window->context().session.open_scene_ptr();
  ASSERT_NE(open, nullptr);
  const auto spot = [&](const domain::NodeId& node) {
    const auto h = hit::hit_for(*open, node);
    EXPECT_TRUE(h.has_value());
    return canvas_chrome::pointer_click_point({h->bounds.x, h->bounds.y}, {h->bounds.width, h->bounds.height},
                                              h->transform, node);
  };
  pointer.advance(open, std::chrono::steady_clock::now());
  EXPECT_TRUE(pointer.moving()) << "the frame sends the pointer to the node";
  EXPECT_EQ(pointer.presence.motion.final, spot(flow.details));
  ASSERT_EQ(pointer.outlines.size(), 1U);

  ASSERT_EQ(answer(*window, Request{Command{Command::HistoryUndo{}}}, version()), "");
  EXPECT_EQ(pointer.targets, (std::vector<ActivityTarget>{{flow.scene, flow.details}})) << "the undo's node";

  // The person's own undo is no step of the client's.
  window->areas().history_steps.undo();
  EXPECT_TRUE(pointer.targets.empty()) << "a step of the person leaves it on nothing";
}

TEST(SynchronousControl, EnterWithTheOmnibarFocusedSendsItsPrompt) {
  auto window = make_window();
  renderer::testing::LogCapture log;
  window->areas().agent_state.set_omnibar_text("Make it blue");
  const Request enter{Command{Command::Key{"ENTER", true}}};
  window->areas().agent_state.set_omnibar_focus(true);
  ASSERT_EQ(answer(*window, enter, window->context().session.project_version()), "");
  // Without an agent provider the send is noted in the log, and the
  // prompt is kept.
  EXPECT_EQ(log.count("omnibar submitted, but no agent provider is configured yet prompt=Make it blue"), 1);
  EXPECT_EQ(window->areas().agent_state.composer().omnibar_text, "Make it blue");
}

// A client's playback in a window that takes a new size: the playing
// screen is fitted to the new size, the session and its revision unchanged.
TEST(PrototypeControl, ANewWindowSizeFitsThePlayingScreenAgain) {
  Flow flow = flow_document();
  auto window = make_window(flow.document);
  const Request start{protocol::PrototypeRequest{
      protocol::PrototypeRequest::Start{protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{flow.scene, flow.home}}}}};
  const Reply started = window->areas().request_dispatcher.control(start);
  ASSERT_EQ(refusal(started), "");
  const Playback& playback = window->areas().playback;
  ASSERT_NE(playback.screen, nullptr);
  const prototype::PrototypeVersion version = playback.runtime.version();
  ASSERT_NE(playback.screen->viewport, (base::Vec2{900, 700}));

  window->window_resized(900, 700);
  ASSERT_NE(playback.screen, nullptr);
  EXPECT_EQ(playback.screen->viewport, (base::Vec2{900, 700}));
  EXPECT_EQ(playback.runtime.version(), version);
}

TEST(PrototypeControl, TokensGuardEveryRequestAndStopRestoresTheView) {
  Flow flow = flow_document();
  auto window = make_window(flow.document);
  window->areas().selection_operations.set_selection({flow.details});
  const auto document_revision = window->context().session.revision();
  const Request start{protocol::PrototypeRequest{
      protocol::PrototypeRequest::Start{protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{flow.scene, flow.home}}}}};
  const Reply first = window->areas().request_dispatcher.control(start);
  ASSERT_EQ(refusal(first), "");
  const auto old_session = std::get<Reply::Prototype>(first.value).snapshot->session;
  EXPECT_EQ(std::get<Reply::Prototype>(first.value).snapshot->revision, 1U);
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(start)), "prototype is already running");

  const auto stop = [](base::Uuid session, std::uint64_t revision) {
    return Request{protocol::PrototypeRequest{protocol::PrototypeRequest::Stop{session, revision}}};
  };
  window->areas().selection_operations.set_selection({});
  ASSERT_EQ(refusal(window->areas().request_dispatcher.control(stop(old_session, 1))), "");
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{flow.details});
  const Reply second = window->areas().request_dispatcher.control(start);
  const auto session = std::get<Reply::Prototype>(second.value).snapshot->session;
  EXPECT_NE(session, old_session);
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(stop(old_session, 1))),
            fmt::format("prototype session mismatch: expected {}, found {}", session.to_string(),
                        old_session.to_string()));
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(stop(session, 0))), "stale prototype revision: expected 1, found 0");
  const Request click_end{protocol::PrototypeRequest{protocol::PrototypeRequest::Trigger{
      session, 1, domain::TriggerKind::Click, domain::PointerPhase::End,
      protocol::TriggerTarget{protocol::TriggerTarget::Node{flow.home}}}}};
  // Without a surface the screen is zero-sized, so nothing is hit.
  const std::string ended = refusal(window->areas().request_dispatcher.control(click_end));
  EXPECT_TRUE(ended == "a click trigger has no end phase; it happens once" ||
              ended == "no wired visual node in the current prototype screen")
      << ended;
  const Reply advanced = window->areas().request_dispatcher.control(
      Request{protocol::PrototypeRequest{protocol::PrototypeRequest::Advance{session, 1, 0}}});
  ASSERT_EQ(refusal(advanced), "");
  EXPECT_EQ(std::get<Reply::Prototype>(advanced.value).snapshot->revision, 2U);
  ASSERT_EQ(refusal(window->areas().request_dispatcher.control(
                Request{protocol::PrototypeRequest{protocol::PrototypeRequest::Advance{session, 2, 5}}})),
            "");
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(Request{protocol::PrototypeRequest{
                protocol::PrototypeRequest::Advance{session, 3, std::numeric_limits<std::uint64_t>::max()}}})),
            "prototype clock exhausted");
  EXPECT_EQ(refusal(window->areas().request_dispatcher.control(opacity(0.5F))), "authoring is disabled during prototype playback");
  ASSERT_EQ(refusal(window->areas().request_dispatcher.control(stop(session, 3))), "");
  EXPECT_EQ(window->context().session.selection(), std::vector<domain::NodeId>{flow.details});
  EXPECT_EQ(window->context().session.revision(), document_revision);
  EXPECT_FALSE(window->areas().playback.running);
}

}  // namespace across_the_areas

// ------------------------------------------------ the window's palette

namespace window_palette {

using application::preferences::ThemeChoice;

class StoredTheme final : public application::preferences::Preferences {
 public:
  explicit StoredTheme(base::Result<ThemeChoice, std::string> theme) : theme_(std::move(theme)) {}
  std::string debug_description() const override { return "stored theme"; }
  base::Result<ThemeChoice, std::string> theme() const override { return theme_; }
  base::Result<void, std::string> set_theme(ThemeChoice) const override { return {}; }

 private:
  base::Result<ThemeChoice, std::string> theme_;
};

TEST(ScreenUpkeep, ThePaletteFollowsThePreferenceAndTheSystemTheme) {
  struct Case {
    ThemeChoice preference;
    std::optional<shell::Theme> system;
    bool dark;
  };
  const Case cases[] = {
      {ThemeChoice::System, std::nullopt, true},  // X11 tells none: dark
      {ThemeChoice::System, shell::Theme::dark, true},
      {ThemeChoice::System, shell::Theme::light, false},
      {ThemeChoice::Light, shell::Theme::dark, false},
      {ThemeChoice::Dark, shell::Theme::light, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.preference) << " " << c.system.has_value());
    EXPECT_EQ(dark_theme(c.preference, c.system), c.dark);
  }

  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->set_preferences(std::make_shared<StoredTheme>(ThemeChoice::Light));
  EXPECT_FALSE(is_dark(window->palette()));
  EXPECT_EQ(window->palette(), ui::Palette::light());
  // A preference that cannot be read keeps the current one.
  window->set_preferences(std::make_shared<StoredTheme>(std::unexpected(std::string("Theme preference could not be read"))));
  EXPECT_FALSE(is_dark(window->palette()));
  window->set_preferences(std::make_shared<StoredTheme>(ThemeChoice::System));
  EXPECT_TRUE(is_dark(window->palette()));
  EXPECT_EQ(window->palette(), ui::Palette::dark());
  // The clients hear the appearance.
  const std::vector<protocol::Event> events = window->context().outbox.take();
  ASSERT_FALSE(events.empty());
  const auto* appearance = std::get_if<protocol::Event::Appearance>(&events.back().value);
  ASSERT_NE(appearance, nullptr);
  EXPECT_EQ(appearance->choice.value, application::ThemeChoice::Value::System);
  EXPECT_TRUE(appearance->dark);
}

}  // namespace window_palette

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
