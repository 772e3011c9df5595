// The renderer on a real window under Xvfb: a window of no size still gets
// a 1 x 1 surface, and a cleared frame acquires and presents.

#include <gtest/gtest.h>

#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/gpu/clear_target.hpp"
#include "renderer/gpu/gpu.hpp"
#include "shell/shell.hpp"
#include "shell/testing/xvfb.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// Runs inside the event loop and stores what it saw, leaving the expectations to the test body
// once the loop has ended.
struct Scenario : shell::ApplicationHandler<int> {
  std::vector<std::string> failures;
  std::optional<shell::PhysicalSize> inner;
  std::optional<gpu::SurfaceConfiguration> configured;
  bool presented = false;
  // Negative until measured, so it cannot be mistaken for a real wait.
  double waited = -1.0;

  void fail(std::string what) { failures.push_back(std::move(what)); }

  void resumed(shell::ActiveEventLoop& loop) override {
    // `run` may return early after a failure; the exit follows either way, so the loop does not go
    // on without a result.
    run(loop);
    loop.exit();
  }

  void run(shell::ActiveEventLoop& loop) {
    auto window = loop.create_window({"renderer surface test", 0, 0, true, true, false, std::nullopt});
    if (!window) return fail("window: " + window.error().message());
    inner = (*window)->inner_size();
    auto made = Gpu::create(*window, {20.0f, 1.0f, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}});
    if (!made) return fail("gpu: " + made.error().message());
    Gpu& gpu = *made;
    configured = gpu.configuration();
    double clock = 0.0;
    // Each reading moves this clock by 0.25, which makes the measured wait depend on the number of
    // readings and not on real time.
    gpu.set_drawable_clock([&clock] { return clock += 0.25; });
    // No offscreen texture is passed, so the target has to come from the window's surface.
    auto frame = gpu.acquire_frame_target(std::nullopt);
    if (!frame) return fail("frame: " + frame.error().message());
    waited = gpu.drawable_wait();
    if (!frame->surface_texture) return fail("no surface texture");
    gpu::CommandEncoder encoder = gpu.device().create_command_encoder("frame");
    clear_target(encoder, frame->view, 0x336699);
    // The clear is submitted before the present that shows it.
    gpu.queue().submit({encoder.finish()});
    frame->surface_texture->present();
    presented = true;
    (void)gpu.device().poll(gpu::Maintain::wait());
  }

  void user_event(shell::ActiveEventLoop&, int) override {}
  void window_event(shell::ActiveEventLoop&, shell::WindowId, const shell::WindowEvent&) override {}
  void about_to_wait(shell::ActiveEventLoop& loop) override { loop.exit(); }
};

TEST(GpuSurface, AWindowOfNoSizeGetsAOneByOneSurfaceAndPresents) {
  bool missing = false;
  // `missing` tells an absent Xvfb, which skips the test, from one that failed to start, which
  // fails it.
  auto server = shell::testing::Xvfb::start(missing);
  if (missing) GTEST_SKIP() << "Xvfb is not installed, so no window can be opened: " << server.error();
  ASSERT_TRUE(server.has_value()) << server.error();
  // Chosen before the loop runs, since the scenario creates its GPU in there.
  gpu::testing::use_lavapipe();
  auto loop = shell::EventLoop<int>::create();
  ASSERT_TRUE(loop.has_value()) << loop.error().message();
  Scenario scenario;
  ASSERT_TRUE(loop->run_app(scenario).has_value());
  // Reported ahead of the assertions below, which would end the test before the cause was printed.
  for (const std::string& f : scenario.failures) ADD_FAILURE() << f;
  ASSERT_TRUE(scenario.inner.has_value());
  ASSERT_TRUE(scenario.configured.has_value());
  // Compared with the size the window really got, raised to 1, because the window system may not
  // grant the requested 0 by 0.
  EXPECT_EQ(scenario.configured->width, std::max<std::uint32_t>(scenario.inner->width, 1));
  EXPECT_EQ(scenario.configured->height, std::max<std::uint32_t>(scenario.inner->height, 1));
  EXPECT_TRUE(gpu::is_srgb(scenario.configured->format)) << "an sRGB format comes first where offered";
  EXPECT_TRUE(scenario.presented);
  // Readings of 0.25 and 0.5 differ by exactly 0.25 in binary floating point, so plain equality
  // holds.
  EXPECT_EQ(scenario.waited, 0.25) << "one clock step between the readings around the acquisition";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
