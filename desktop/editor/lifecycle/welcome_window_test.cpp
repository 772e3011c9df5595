// The welcome window on a real X server (Xvfb on a 1280 × 720 screen) with
// lavapipe: where it opens, what it shows, a theme change, and how an
// `Opened` outcome turns it into the editor window. The process may create
// one event loop only, so one test walks through the phases, in a process
// of its own when another test took the loop. A client's read handed in
// while the window grows waits for it and finds the project open.

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/testing/log_capture.hpp"
#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

class UnusedAccess final : public application::welcome::WelcomeAccess {
 public:
  std::string debug_description() const override { return "unused"; }
  base::Result<std::vector<application::welcome::RecentProject>, std::string> recents() const override {
    return std::unexpected(std::string("unused"));
  }
  base::Result<application::documents::ProjectRoot, std::string> grant(const std::filesystem::path&) const override {
    return std::unexpected(std::string("unused"));
  }
  base::Result<application::welcome::OpenedProject, application::documents::DocumentStoreError> open(
      const std::filesystem::path&) const override {
    std::abort();
  }
  base::Result<application::welcome::OpenedProject, std::string> create(const std::filesystem::path&,
                                                                      std::string_view) const override {
    return std::unexpected(std::string("unused"));
  }
};

bool near(std::array<std::uint8_t, 3> seen, ui::Rgb want) {
  return std::abs(int(seen[0]) - int(want.red)) <= 2 && std::abs(int(seen[1]) - int(want.green)) <= 2 &&
         std::abs(int(seen[2]) - int(want.blue)) <= 2;
}

struct Walk : shell::ApplicationHandler<UserEvent> {
  EditorWindow& window;
  std::string display;
  renderer::testing::LogCapture& log;
  enum class Phase { placed, themed, fitting, done } phase = Phase::placed;
  std::chrono::steady_clock::time_point give_up = std::chrono::steady_clock::now() + 60s;
  std::vector<std::string> failures;
  std::optional<std::pair<int, int>> welcome_at;
  std::optional<std::pair<int, int>> minimum;
  bool was_borderless = false;
  bool dark_seen = false;
  bool light_seen = false;
  // A client's read handed in right after the open, while the window grows.
  std::optional<base::Receiver<protocol::ControlOutcome>> asked;
  bool waited_for_fit = false;

  Walk(EditorWindow& w, std::string d, renderer::testing::LogCapture& l) : window(w), display(std::move(d)), log(l) {}

  void resumed(shell::ActiveEventLoop& loop) override { window.resumed(loop); }
  void user_event(shell::ActiveEventLoop& loop, UserEvent event) override { window.user_event(loop, std::move(event)); }
  void window_event(shell::ActiveEventLoop& loop, shell::WindowId id, const shell::WindowEvent& event) override {
    window.window_event(loop, id, event);
  }

  // Asks for frames until the window's bare well shows `want`.
  bool shows(ui::Rgb want) {
    const auto& native = window.native_window();
    auto shot = shell::testing::capture_window(display, native->x11_window());
    if (!shot) return false;
    // Right of the actions column, below the list: nothing is drawn there.
    return near(shot->at(700, 470), want);
  }

  void about_to_wait(shell::ActiveEventLoop& loop) override {
    window.about_to_wait(loop);
    loop.set_control_flow_wait_until(std::chrono::steady_clock::now() + 20ms);
    if (std::chrono::steady_clock::now() > give_up) {
      failures.push_back("timed out");
      loop.exit();
      return;
    }
    const auto& native = window.native_window();
    if (!native) return;
    switch (phase) {
      case Phase::placed: {
        SDL_Window* sdl = SDL_GetWindowFromID(native->id());
        int x = 0, y = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        welcome_at = std::pair{x, y};
        was_borderless = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS) != 0;
        native->request_redraw();
        // X11 gives no system theme: "system" shows the dark palette.
        if (!shows(ui::Palette::dark().rgb(ui::Token::Background))) return;
        dark_seen = true;
        window.window_event(loop, native->id(), shell::events::ThemeChanged{shell::Theme::light});
        phase = Phase::themed;
        return;
      }
      case Phase::themed: {
        native->request_redraw();
        if (!shows(ui::Palette::light().rgb(ui::Token::Background))) return;
        light_seen = true;
        domain::Document opened = domain::Document::untitled();
        opened.add_scene(domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
        application::welcome::OpenedProject project{
            application::documents::OpenedDocument{std::move(opened), nullptr},
            PackageLocator{*application::documents::ProjectRootId::from_value(1), "Site.florn"}};
        window.areas().welcome.apply_outcome(WelcomeOutcome{WelcomeOutcome::Opened{std::move(project)}});
        // The window has asked for its new size; the loop has not yet read
        // that it has it.
        auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
        window.areas().request_dispatcher.handle_control_event(
            ControlEvent{protocol::RequestEnvelope{protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Scenes{}}},
                                                   std::nullopt},
                         std::move(sender), protocol::ControlClaim::posted()});
        waited_for_fit = window.areas().screens.window_fit_pending() && !receiver.try_recv();
        asked.emplace(std::move(receiver));
        phase = Phase::fitting;
        return;
      }
      case Phase::fitting: {
        if (window.areas().screens.window_fit_pending() || log.count("editor window ready") == 0) return;
        SDL_Window* sdl = SDL_GetWindowFromID(native->id());
        int w = 0, h = 0;
        SDL_GetWindowMinimumSize(sdl, &w, &h);
        minimum = std::pair{w, h};
        phase = Phase::done;
        loop.exit();
        return;
      }
      case Phase::done: return;
    }
  }
};

TEST(WelcomeWindow, OpensCentredAndAnOpenedProjectMakesItTheEditorWindow) {
  if (!shell::testing::own_process()) return;
  bool missing = false;
  auto server = shell::testing::Xvfb::start(missing, "1280x720x24");
  if (missing) GTEST_SKIP() << server.error();
  ASSERT_TRUE(server) << server.error();
  gpu::testing::use_lavapipe();
  renderer::testing::LogCapture log;

  auto created = shell::EventLoop<UserEvent>::create();
  ASSERT_TRUE(created) << created.error().message();
  shell::EventLoop<UserEvent> loop = std::move(*created);
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->show_welcome(std::make_shared<UnusedAccess>());

  Walk walk(*window, (*server)->display(), log);
  ASSERT_TRUE(loop.run_app(walk));
  for (const auto& failure : walk.failures) ADD_FAILURE() << failure;
  ASSERT_FALSE(window->pending_error()) << window->pending_error()->message();

  EXPECT_EQ(walk.welcome_at, (std::pair{280, 120}));
  EXPECT_TRUE(walk.was_borderless);
  EXPECT_TRUE(walk.dark_seen);
  EXPECT_TRUE(walk.light_seen);
  // The read that came while the window grew waited and then found the
  // project open.
  EXPECT_TRUE(walk.waited_for_fit);
  ASSERT_TRUE(walk.asked.has_value());
  const auto answer = walk.asked->try_recv();
  ASSERT_TRUE(answer.has_value());
  const auto* versioned = std::get_if<protocol::ControlOutcome::Versioned>(&answer->value);
  ASSERT_NE(versioned, nullptr);
  const auto* scenes = std::get_if<protocol::Reply::SceneList>(&versioned->reply.value);
  ASSERT_NE(scenes, nullptr) << versioned->reply.encode();
  EXPECT_EQ(scenes->rows.size(), 1u);
  EXPECT_EQ(walk.minimum, (std::pair{1064, 640}));
  EXPECT_FALSE(window->areas().screens.welcome());
  EXPECT_EQ(window->context().session.document().scenes().size(), 1u);
  // The welcome worker was never there (its queue end went), so the first
  // refresh found it unavailable.
  EXPECT_EQ(log.count("editor window ready"), 1);
  const std::vector<std::string> messages = log.messages();
  const auto ready = std::find_if(messages.begin(), messages.end(),
                                  [](const std::string& m) { return m.starts_with("editor window ready"); });
  ASSERT_NE(ready, messages.end());
  EXPECT_NE(ready->find("scene=Page"), std::string::npos) << *ready;
  EXPECT_NE(ready->find("theme=none"), std::string::npos) << *ready;
  // On a 1280 × 720 screen without panels the editor fills it.
  EXPECT_EQ(window->native_window()->inner_size(), (shell::PhysicalSize{1280, 720}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
