// Frames of the editor window on lavapipe, drawn into a screenshot target:
// the frame statistics, the full-window screens and their report, the
// canvas frame's pixels, and what a dropped or outdated surface does.

#include <gtest/gtest.h>

#include "editor/editor_window.hpp"
#include "editor/testing/window_gpu_test.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "renderer/testing/offscreen.hpp"

namespace florn::renderer::window {

// As a nested type, this has the same access to the window's members as the window's own methods,
// so tests can set state directly and hand `settle_frame` an outcome of their choice.
struct EditorWindow::FrameTesting {
  static void install(EditorWindow& w, Gpu gpu) { w.gpu_ = std::make_unique<Gpu>(std::move(gpu)); }
  static void set_screen(EditorWindow& w, ScreenKind kind, bool onboarding) {
    w.screen_kind_ = kind;
    w.onboarding_open_ = onboarding;
  }
  static void set_view(EditorWindow& w, const camera::Camera2d& view, double scale) {
    w.camera_ = view;
    w.scale_factor_ = scale;
  }
  // Skips drawing: the outcome is passed in as if a frame had just ended, so a test can produce
  // surface errors that a frame drawn into the capture target need not run into. `busy` stands for
  // a capture holding the surface; the other arguments are fixed.
  static FrameResult settle(EditorWindow& w, std::expected<FrameStats, GpuError> outcome, bool busy) {
    return w.settle_frame(std::move(outcome), 0, busy, 1.0F, {}, std::chrono::steady_clock::now());
  }
};

namespace FLORN_UNIT {

using Testing = EditorWindow::FrameTesting;
// Serves as the window's width and height, the view's size and the row width for reading pixels
// back, so these must stay equal for `pixel_at` to find the right pixel.
constexpr std::uint32_t kSize = 640;  // the canvas between the panels, and the omnibar strip below the centre

// Opens a window on a document with one red square around the scene's origin. The test body runs
// after the view is set, so a test that needs another scale or screen overrides it before calling
// `frame`.
class WindowFrames : public WindowGpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    domain::Document document = domain::Document::untitled();
    scene_draw::testing::SceneFixture fixture;
    // A 20 by 20 frame placed at (-10, -10) spans -10 to 10 on both axes, which puts its middle on
    // the origin.
    fixture.add(scene_draw::testing::at(scene_draw::testing::frame(20, 20, {1, 0, 0, 1}), -10, -10));
    document.add_scene(fixture.scene);
    open_window(std::move(document), kSize, kSize);
    // A fatal assertion inside `open_window` only returns from that function, so without this
    // check the next line could use a window that was not made.
    if (HasFatalFailure()) return;
    Testing::set_view(*window, {{0, 0}, {float(kSize), float(kSize)}, 1.0F}, 1.0);
  }

  // The result comes back through the out parameter, and the pixels land in `capture`, where a
  // test can read them afterwards.
  EditorWindow::FrameResult frame() {
    EditorWindow::FrameResult result;
    window->render_frame_timed(result, capture);
    return result;
  }

};

TEST_F(WindowFrames, OneFrameGivesItsTimeForBothPercentilesAndTheRingKeeps120) {
  const auto first = frame();
  ASSERT_TRUE(first.has_value()) << first.error().message();
  // Bound by reference, so the checks after the loop see the later frames too.
  const FrameTimes& times = window->frame_times();
  EXPECT_EQ(times.frames, 1u);
  ASSERT_EQ(times.ring.size(), 1u);
  // With one sample both ranks are 1: (50 + 99) / 100 and (99 + 99) / 100 each give 1 in integers,
  // so both percentiles are that very sample and exact equality holds.
  EXPECT_EQ(times.cpu_p50_ms, times.cpu_ms);
  EXPECT_EQ(times.cpu_p99_ms, times.cpu_ms);
  EXPECT_GE(times.cpu_ms, 0.0);
  EXPECT_EQ(times.last.frames, 1u);
  EXPECT_EQ(first->included,
            (std::vector<std::string>{"canvas", "top-bar", "left-panel", "inspector", "native-overlays"}));
  // Each frame is awaited: back-to-back frames with the panels' lists trip
  // a renderer fault on lavapipe (see the band frames' disabled reproducer).
  for (int i = 0; i < 120; ++i) {
    ASSERT_TRUE(frame().has_value());
    wait_idle();
  }
  // The first frame plus the 120 of the loop. The count goes on growing while the ring has already
  // dropped its oldest sample.
  EXPECT_EQ(times.frames, 121u);
  EXPECT_EQ(times.ring.size(), 120u);
  EXPECT_LE(times.cpu_p50_ms, times.cpu_p99_ms);
}

TEST_F(WindowFrames, ARedFrameCentredOnTheOriginShowsAtTheCanvasCentre) {
  ASSERT_TRUE(window->open_scene().has_value());
  const auto result = frame();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  auto pixels = read_back_texture(device(), queue(), *capture);
  ASSERT_TRUE(pixels.has_value()) << pixels.error().message();
  const renderer::testing::Rgba centre = renderer::testing::pixel_at(*pixels, kSize, kSize / 2, kSize / 2);
  EXPECT_TRUE(renderer::testing::near(centre, {255, 0, 0, 255})) << centre.r << " " << centre.g << " " << centre.b << " "
                                                       << centre.a;
  // The square reaches only 10 units from the centre at this view, so a pixel near the corner must
  // show something else. This rules out a target that is red all over.
  const renderer::testing::Rgba corner = renderer::testing::pixel_at(*pixels, kSize, 2, 2);
  EXPECT_FALSE(renderer::testing::near(corner, {255, 0, 0, 255})) << "the canvas around it";
}

TEST_F(WindowFrames, FullWindowScreensDrawAloneOnboardingFirst) {
  struct Case {
    ScreenKind screen;
    bool onboarding;
    protocol::SurfaceKind want;
  };
  // The first two cases show that open onboarding wins over either screen kind, the last two that
  // the screen kind decides once it is closed.
  for (const Case& c : {Case{ScreenKind::Settings, true, protocol::SurfaceKind::Onboarding},
                        Case{ScreenKind::Welcome, true, protocol::SurfaceKind::Onboarding},
                        Case{ScreenKind::Settings, false, protocol::SurfaceKind::Settings},
                        Case{ScreenKind::Welcome, false, protocol::SurfaceKind::Welcome}}) {
    SCOPED_TRACE(protocol::surface_kind_word(c.want));
    Testing::set_screen(*window, c.screen, c.onboarding);
    const auto result = frame();
    ASSERT_TRUE(result.has_value()) << result.error().message();
    ASSERT_EQ(result->surfaces.size(), 1u);
    EXPECT_EQ(result->surfaces[0].kind, c.want);
    EXPECT_EQ(result->source, "canvas-render");
    // The same window runs through all four cases and never draws the canvas frame, so the count
    // has to stay at zero throughout.
    EXPECT_EQ(window->frame_times().frames, 0u) << "screens are not counted";
  }
}

TEST_F(WindowFrames, AWelcomeFrameReportsItsSurfaceAtTheDisplayScale) {
  // Replaces the scale of 1.0 from `SetUp`; it has to be in place before the frame is drawn.
  Testing::set_view(*window, {{0, 0}, {float(kSize), float(kSize)}, 1.0F}, 2.0);
  Testing::set_screen(*window, ScreenKind::Welcome, false);
  const auto result = frame();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  ASSERT_EQ(result->surfaces.size(), 1u);
  EXPECT_EQ(result->surfaces[0].kind, protocol::SurfaceKind::Welcome);
  // The reported rect is larger than the 640 by 640 target, so it is not cut to what the capture
  // can hold.
  EXPECT_EQ(result->surfaces[0].rect, (std::array<float, 4>{0, 0, 1440, 960}));
}

TEST_F(WindowFrames, ADroppedOrOutdatedSurfaceCountsNothing) {
  // One counted frame first gives the statistics something to lose: the comparisons below then
  // catch a reset as well as an added sample.
  ASSERT_TRUE(frame().has_value());
  // A copy, unlike a reference, keeps the old figures to compare with after each settled outcome.
  const FrameTimes before = window->frame_times();
  const auto timed_out = Testing::settle(
      *window, std::unexpected(GpuError(GpuErrorCases::AcquireFrame{gpu::SurfaceErrorCases::Timeout{}})), false);
  EXPECT_TRUE(timed_out.has_value()) << "the report comes back";
  EXPECT_EQ(window->frame_times().frames, before.frames);
  EXPECT_EQ(window->frame_times().ring, before.ring);
  EXPECT_EQ(window->frame_times().cpu_ms, before.cpu_ms);

  // While a capture holds the surface, the reconfigure waits.
  const auto outdated = Testing::settle(
      *window, std::unexpected(GpuError(GpuErrorCases::AcquireFrame{gpu::SurfaceErrorCases::Outdated{}})), true);
  // An outdated surface is no error to the caller either. Because `busy` was true, the refresh is
  // still pending afterwards.
  EXPECT_TRUE(outdated.has_value());
  EXPECT_TRUE(window->surface_refresh_pending());
  EXPECT_EQ(window->frame_times().frames, before.frames);

  // Anything else is the frame's error.
  const auto other = Testing::settle(*window, std::unexpected(GpuError(GpuErrorCases::NoSurface{})), false);
  EXPECT_FALSE(other.has_value());
}

TEST_F(WindowFrames, FlashesAskForFramesWhileTheyShow) {
  const domain::SceneId scene = *window->open_scene();
  window->queue_target_highlight(FlashTarget{scene, std::nullopt});
  // The highlight is only queued until now; the flash is looked for after a frame has been drawn.
  ASSERT_TRUE(frame().has_value());
  ASSERT_TRUE(window->activity_flash().current.has_value());
  // Checked straight after the frame, while the flash still shows.
  EXPECT_TRUE(window->activity_flash().active());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
