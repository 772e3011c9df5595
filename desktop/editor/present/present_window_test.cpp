// The Present window on a real X server (Xvfb) with lavapipe: it opens as a
// second window with its own renderer, shows the playing screen, keeps the
// editor window to resizes while it is open, and its bar and device menu
// act. The process may create one event loop only, so one test walks
// through the phases, in a process of its own when another test took the
// loop.

#include <chrono>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/frame.hpp"
#include "editor/editor_areas.hpp"
#include "editor/present/present_window.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/testing/log_capture.hpp"
#include "shell/testing/child_process.hpp"
#include "shell/testing/xvfb.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using namespace std::chrono_literals;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
constexpr shell::PhysicalSize kEditorSize{1100, 800};

bool near(std::array<std::uint8_t, 3> seen, std::array<int, 3> want) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(int(seen[i]) - want[i]) > 2) return false;
  }
  return true;
}

// A flow of two screens: a green "Home" 390 × 844 at the origin and
// "Details" beside it.
domain::Document flow_document() {
  domain::Scene scene = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  for (const auto& [name, x] : {std::pair{"Home", 0.0F}, std::pair{"Details", 500.0F}}) {
    domain::Frame frame = domain::Frame::with_size(390, 844);
    frame.fill = domain::Paint::one(domain::Rgba{0, 1, 0, 1});
    domain::Node node = scene_draw::new_node_owned_name(name, domain::NodeData{std::move(frame)});
    node.transform.translation = {x, 0, 0};
    (void)scene.insert(scene.root(), std::move(node), kEnd);
  }
  domain::Document document = domain::Document::untitled();
  document.add_scene(std::move(scene));
  return document;
}

struct Walk : shell::ApplicationHandler<UserEvent> {
  EditorWindow& window;
  std::string display;
  enum class Phase { ready, opening, shown, resizing, done } phase = Phase::ready;
  std::chrono::steady_clock::time_point give_up = std::chrono::steady_clock::now() + 90s;
  std::vector<std::string> failures;

  Walk(EditorWindow& w, std::string d) : window(w), display(std::move(d)) {}

  void resumed(shell::ActiveEventLoop& loop) override { window.resumed(loop); }
  void user_event(shell::ActiveEventLoop& loop, UserEvent event) override { window.user_event(loop, std::move(event)); }
  void window_event(shell::ActiveEventLoop& loop, shell::WindowId id, const shell::WindowEvent& event) override {
    window.window_event(loop, id, event);
  }

  void check(bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  }

  // Feeds the Present window a press at `point` (points), as its own
  // cursor move and left press.
  void press(shell::ActiveEventLoop& loop, base::Vec2 point) {
    shell::Window* present = window.areas().present.native_window();
    const double scale = present->scale_factor();
    window.window_event(loop, present->id(), shell::events::CursorMoved{point.x * scale, point.y * scale});
    window.window_event(loop, present->id(), shell::events::MouseInput{true, shell::MouseButton::left});
    if (window.areas().present.native_window() != nullptr) {
      window.window_event(loop, present->id(), shell::events::MouseInput{false, shell::MouseButton::left});
    }
  }

  // Ctrl+S in the editor window: refused without a package when it is
  // handled, so the refusals tell whether the editor saw the key.
  std::size_t save_key_answers(shell::ActiveEventLoop& loop) {
    window.window_event(loop, window.native_window()->id(),
                        shell::events::KeyboardInput{std::string("s"), std::nullopt, true, false,
                                                     shell::Modifier::command});
    return window.areas().persistence.take_project_replies().size();
  }

  void about_to_wait(shell::ActiveEventLoop& loop) override {
    window.about_to_wait(loop);
    loop.set_control_flow_wait_until(std::chrono::steady_clock::now() + 20ms);
    if (std::chrono::steady_clock::now() > give_up) {
      failures.push_back("timed out");
      loop.exit();
      return;
    }
    if (!window.native_window() || window.gpu() == nullptr) return;
    switch (phase) {
      case Phase::ready:
        window.areas().present.request();
        phase = Phase::opening;
        return;
      case Phase::opening: {
        const PresentWindow* present = window.areas().screens.present().get();
        if (present == nullptr) return;
        check(present->window->id() != window.native_window()->id(), "Present is a window of its own");
        check(present->gpu != nullptr && present->gpu.get() != window.gpu(), "Present has its own renderer");
        check(window.areas().playback.running && window.areas().playback.screen.get() != nullptr,
              "playback started");
        phase = Phase::shown;
        return;
      }
      case Phase::shown: {
        const PresentWindow* present = window.areas().screens.present().get();
        if (present == nullptr || !present->composition) return;
        // The middle of "Home" as the composition places it.
        const base::Vec2 middle = present->composition->content.to_window({195, 422});
        auto shot = shell::testing::capture_window(display, present->window->x11_window());
        if (!shot || !near(shot->at(std::uint32_t(middle.x), std::uint32_t(middle.y)), {0, 255, 0})) {
          present->window->request_redraw();
          return;
        }
        const ui::Rgb canvas = window.palette().rgb(ui::Token::Canvas);
        check(near(shot->at(40, std::uint32_t(middle.y)), {canvas.red, canvas.green, canvas.blue}),
              "the canvas around the screen");
        const ui::Rgb bar = window.palette().rgb(ui::Token::Background);
        check(near(shot->at(40, 30), {bar.red, bar.green, bar.blue}), "the bar along the top");

        // The editor window ignores its own keys while Present is open, but
        // follows a resize.
        check(save_key_answers(loop) == 0, "a key in the editor window is ignored");
        window.native_window()->request_inner_size(kEditorSize);
        phase = Phase::resizing;
        return;
      }
      case Phase::resizing: {
        if (window.window_size() != kEditorSize) return;
        check(window.areas().screens.present().get() != nullptr, "Present stays open through the resize");
        bar_presses(loop);
        phase = Phase::done;
        loop.exit();
        return;
      }
      case Phase::done:
        return;
    }
  }

  void bar_presses(shell::ActiveEventLoop& loop) {
    const PresentWindow& present = *window.areas().screens.present().get();
    const double scale = present.window->scale_factor();
    const float width = float(present.gpu->configuration().width / scale);

    // Over the screen the prototype's pointer follows, in the screen's own
    // view; the device menu keeps it where it was.
    const base::Vec2 middle = present.composition->content.to_window({195, 422}) / float(scale);
    press(loop, middle);
    check(window.areas().playback.pointer.position.has_value(), "the prototype saw the pointer");
    const PrototypePointer before = window.areas().playback.pointer;

    // The device chooser opens the menu; its fourth row picks that preset.
    press(loop, {width - 200, 24});
    check(present.controls.picker_open, "the chooser opens the device menu");
    press(loop, {width - 300, 52 + 28 * 3 + 10});
    check(!present.controls.picker_open, "a pick closes the menu");
    check(present.controls.device.model == std::optional<std::string>("iphone-16-pro-max"), "the fourth preset");
    check(present.controls.device.show == domain::DeviceShow::DeviceFrame, "the device is shown");
    check(window.areas().playback.pointer == before, "the menu's presses stay away from the prototype");

    // Rotate toggles, fit only turns on.
    press(loop, {width - 132, 24});
    check(present.controls.device.orientation == domain::DeviceOrientation::Landscape, "rotated");
    press(loop, {width - 132, 24});
    check(present.controls.device.orientation == domain::DeviceOrientation::Portrait, "rotated back");
    press(loop, {width - 60, 24});
    press(loop, {width - 60, 24});
    check(present.controls.fit, "fit stays on");

    // Off the screen below the bar: the clickable areas flash. The presses
    // above dropped the composition; a frame builds the next one.
    check(!present.flash_until.has_value(), "no flash yet");
    window.window_event(loop, present.window->id(), shell::events::RedrawRequested{});
    check(present.composition.has_value(), "a frame composes the screen");
    // "Home" does not scroll: the wheel holds its offset at 0.
    window.window_event(loop, present.window->id(), shell::events::MouseWheelLines{0, -3});
    check(present.controls.scroll == 0.0F, "a screen that does not scroll stays put");
    window.window_event(loop, present.window->id(), shell::events::RedrawRequested{});
    press(loop, {8, 200});
    check(present.flash_until.has_value(), "a press off the screen flashes");

    // The close button ends Present and playback; the editor window takes
    // its keys again.
    press(loop, {width - 24, 24});
    check(window.areas().screens.present().get() == nullptr, "the close button closes Present");
    check(!window.areas().playback.running, "closing stops playback");
    check(save_key_answers(loop) == 1, "the editor window has its keys back");
  }
};

TEST(PresentWindow, OpensBesideTheEditorShowsThePlaybackAndItsBarActs) {
  if (!shell::testing::own_process()) return;
  bool missing = false;
  auto server = shell::testing::Xvfb::start(missing, "1280x1024x24");
  if (missing) GTEST_SKIP() << server.error();
  ASSERT_TRUE(server) << server.error();
  gpu::testing::use_lavapipe();
  renderer::testing::LogCapture log;

  auto created = shell::EventLoop<UserEvent>::create();
  ASSERT_TRUE(created) << created.error().message();
  shell::EventLoop<UserEvent> loop = std::move(*created);
  auto window = EditorWindow::create(WindowConfig{}, flow_document());

  Walk walk(*window, (*server)->display());
  ASSERT_TRUE(loop.run_app(walk));
  for (const auto& failure : walk.failures) ADD_FAILURE() << failure;
  EXPECT_EQ(walk.phase, Walk::Phase::done);
  EXPECT_EQ(log.count("Present refused"), 0);
  EXPECT_EQ(log.count("could not open Present"), 0);
  EXPECT_EQ(log.count("Present draw failed"), 0);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
