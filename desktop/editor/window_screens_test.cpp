// The screens the window's loop asks, without a loop or a native window:
// which screen is up in which order, and how each answers a close request,
// a frame due and a new size.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor_areas.hpp"
#include "editor/testing/window_testing.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

std::unique_ptr<EditorWindow> untitled() {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  size_window(*window, 1200, 800);
  return window;
}

struct Answer {
  bool draw = false;
  bool end_loop = false;
  bool end_on_error = false;
};

Answer answer_of(const ScreenAnswer& a) { return {a.draw, a.end_loop, a.end_on_error}; }

bool operator==(const Answer& a, const Answer& b) {
  return a.draw == b.draw && a.end_loop == b.end_loop && a.end_on_error == b.end_on_error;
}

}  // namespace

// Each screen over the ones it covers: onboarding over settings over the
// fit over welcome over the editor.
TEST(WindowScreens, TheScreenUpAnswersACloseRequestAFrameAndANewSizeItsOwnWay) {
  const shell::WindowId id{};
  const shell::WindowEvent close = shell::events::CloseRequested{};
  const shell::WindowEvent redraw = shell::events::RedrawRequested{};
  const shell::WindowEvent resized = shell::events::Resized{shell::PhysicalSize{1100, 700}};
  struct Case {
    std::string name;
    std::function<void(EditorWindow&)> put;
    Answer on_close, on_redraw, on_resize;
  };
  const auto welcome = [](EditorWindow& w) { w.show_welcome(nullptr); };
  const auto settings = [=](EditorWindow& w) {
    welcome(w);
    w.areas().screens.open_settings();
  };
  const auto fit = [=](EditorWindow& w) {
    welcome(w);
    w.areas().screens.await_fit(WindowFit{});
  };
  const std::vector<Case> cases = {
      {"the editor", [](EditorWindow&) {}, {.end_loop = true}, {.draw = true}, {}},
      {"welcome", welcome, {.end_loop = true}, {.draw = true}, {}},
      {"settings over welcome", settings, {.end_loop = true}, {.draw = true}, {}},
      // Only the resize that completes the fit counts; nothing is drawn.
      {"the fit over welcome", fit, {.end_loop = true, .end_on_error = true}, {.end_on_error = true},
       {.end_on_error = true}},
      {"settings over the fit",
       [=](EditorWindow& w) {
         fit(w);
         w.areas().screens.open_settings();
       },
       {.end_loop = true}, {.draw = true}, {}},
      // Closing the window leaves the onboarding screen; the loop goes on.
      {"onboarding over settings",
       [=](EditorWindow& w) {
         settings(w);
         w.areas().onboarding.put_shown(true);
       },
       {}, {.draw = true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each event: a close may leave the screen.
    for (const auto& [event, want] : {std::pair{&redraw, c.on_redraw}, std::pair{&resized, c.on_resize},
                                      std::pair{&close, c.on_close}}) {
      auto w = untitled();
      c.put(*w);
      // No Present window is open: it passes every event on.
      EXPECT_TRUE(w->areas().window_screens.over().event(id, *event).pass_on);
      const ScreenAnswer got = w->areas().window_screens.up().event(id, *event);
      EXPECT_FALSE(got.pass_on);
      EXPECT_TRUE(answer_of(got) == want)
          << "draw " << got.draw << " end_loop " << got.end_loop << " end_on_error " << got.end_on_error;
    }
  }
}

// The settings screen takes the window's new size; the welcome screen
// leaves the window's size as it was.
TEST(WindowScreens, TheSettingsScreenFollowsTheWindowsSizeAndTheWelcomeScreenKeepsItsOwn) {
  auto w = untitled();
  w->show_welcome(nullptr);
  w->areas().screens.open_settings();
  (void)w->areas().window_screens.up().event(shell::WindowId{},
                                             shell::events::Resized{shell::PhysicalSize{1000, 640}});
  EXPECT_EQ(w->window_size(), (shell::PhysicalSize{1000, 640}));

  ASSERT_TRUE(w->areas().screens.close_settings());
  (void)w->areas().window_screens.up().event(shell::WindowId{},
                                             shell::events::Resized{shell::PhysicalSize{900, 600}});
  EXPECT_EQ(w->window_size(), (shell::PhysicalSize{1000, 640})) << "the welcome screen keeps the window's size";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
