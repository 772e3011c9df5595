// The renderer on a real window under Xvfb: a window of no size still gets
// a 1 x 1 surface, a cleared frame acquires and presents, and a window
// resized behind the renderer's back answers an outdated surface until the
// surface is configured at the new size, without stranding staged bytes.
// Frames that resolve only what changed into the swapchain's images leave
// each image with the whole picture of the frame it last showed.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/readback/readback.hpp"
#include "shell/shell.hpp"
#include "shell/testing/xvfb.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// One X server and one event loop serve every test here: a process may
// create only one loop. `run_app` calls `resumed` each time, where the
// scenarios do their work.
struct XSession {
  std::unique_ptr<shell::testing::Xvfb> server;
  std::optional<shell::EventLoop<int>> loop;
  std::string why;
  bool missing = false;
};

XSession& x_session() {
  // Ends with the process: the loop first, then the server.
  static XSession session = [] {
    XSession s;
    auto server = shell::testing::Xvfb::start(s.missing);
    if (!server) {
      s.why = server.error();
      return s;
    }
    s.server = std::move(*server);
    gpu::testing::use_lavapipe();
    auto loop = shell::EventLoop<int>::create();
    if (!loop) {
      s.why = loop.error().message();
      return s;
    }
    s.loop.emplace(std::move(*loop));
    return s;
  }();
  return session;
}

struct Scenario : shell::ApplicationHandler<int> {
  std::vector<std::string> failures;
  std::optional<shell::PhysicalSize> inner;
  std::optional<gpu::SurfaceConfiguration> configured;
  bool presented = false;
  double waited = -1.0;

  void fail(std::string what) { failures.push_back(std::move(what)); }

  void resumed(shell::ActiveEventLoop& loop) override {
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
    gpu.set_drawable_clock([&clock] { return clock += 0.25; });
    auto frame = gpu.acquire_frame_target(std::nullopt);
    if (!frame) return fail("frame: " + frame.error().message());
    waited = gpu.drawable_wait();
    if (!frame->surface_texture) return fail("no surface texture");
    gpu::CommandEncoder encoder = gpu.device().create_command_encoder("frame");
    clear_target(encoder, frame->view, 0x336699);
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
  XSession& x = x_session();
  if (x.missing) GTEST_SKIP() << "Xvfb is not installed, so no window can be opened: " << x.why;
  ASSERT_TRUE(x.loop.has_value()) << x.why;
  Scenario scenario;
  ASSERT_TRUE(x.loop->run_app(scenario).has_value());
  for (const std::string& f : scenario.failures) ADD_FAILURE() << f;
  ASSERT_TRUE(scenario.inner.has_value());
  ASSERT_TRUE(scenario.configured.has_value());
  EXPECT_EQ(scenario.configured->width, std::max<std::uint32_t>(scenario.inner->width, 1));
  EXPECT_EQ(scenario.configured->height, std::max<std::uint32_t>(scenario.inner->height, 1));
  EXPECT_FALSE(gpu::is_srgb(scenario.configured->format))
      << "the plain twin of the first sRGB format, which every surface here offers beside it";
  EXPECT_TRUE(scenario.presented);
  EXPECT_EQ(scenario.waited, 0.25) << "one clock step between the readings around the acquisition";
}

// A window resized between two frames: the frame answers the outdated
// surface (and its staging chunks still go back to the belt), and once the
// renderer takes the new size the next frame presents.
struct ResizedBetweenFrames : shell::ApplicationHandler<int> {
  std::vector<std::string> failures;
  bool first_presented = false;
  bool outdated = false;
  bool belt_closed = false;
  bool presented_after_resize = false;
  bool presented_after_reconfigure = false;
  std::uint32_t configured_width = 0;

  void fail(std::string what) { failures.push_back(std::move(what)); }

  static std::expected<FrameStats, GpuError> frame(Gpu& gpu) {
    const auto& c = gpu.configuration();
    const camera::Camera2d view{{float(c.width) / 2, float(c.height) / 2}, {float(c.width), float(c.height)}, 1.0F};
    return gpu.render_empty_canvas(view, selection::OverlayStack{}, std::nullopt);
  }

  static bool is_outdated(const std::expected<FrameStats, GpuError>& result) {
    if (result) return false;
    const auto* acquire = result.error().get_if<GpuErrorCases::AcquireFrame>();
    return acquire != nullptr && acquire->surface.is<gpu::SurfaceErrorCases::Outdated>();
  }

  void resumed(shell::ActiveEventLoop& loop) override {
    run(loop);
    loop.exit();
  }

  void run(shell::ActiveEventLoop& loop) {
    auto window = loop.create_window({"renderer resize test", 64, 48, true, true, false, std::nullopt});
    if (!window) return fail("window: " + window.error().message());
    auto made = Gpu::create(*window, {20.0f, 1.0f, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}});
    if (!made) return fail("gpu: " + made.error().message());
    Gpu& gpu = *made;
    auto first = frame(gpu);
    if (!first) return fail("first frame: " + first.error().message());
    first_presented = true;

    // A configured surface configured again at the same size keeps presenting.
    gpu.reconfigure();
    presented_after_reconfigure = frame(gpu).has_value();

    const std::uint32_t width = gpu.configuration().width + 40;
    const std::uint32_t height = gpu.configuration().height + 30;
    (*window)->request_inner_size({width, height});
    // The server applies the size in its own time: frames before that still
    // present. The bound only keeps a broken server from hanging the test.
    std::expected<FrameStats, GpuError> after;
    for (int attempt = 0; attempt < 500; ++attempt) {
      after = frame(gpu);
      if (!after) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    outdated = is_outdated(after);
    if (!after && !outdated) return fail("after the resize: " + after.error().message());
    belt_closed = gpu.canvas_staging().active().empty();

    // The window's size event: the renderer takes the new size.
    gpu.resize(width, height);
    configured_width = gpu.configuration().width;
    auto resized = frame(gpu);
    if (!resized) return fail("after taking the new size: " + resized.error().message());
    presented_after_resize = true;
    (void)gpu.device().poll(gpu::Maintain::wait());
  }

  void user_event(shell::ActiveEventLoop&, int) override {}
  void window_event(shell::ActiveEventLoop&, shell::WindowId, const shell::WindowEvent&) override {}
  void about_to_wait(shell::ActiveEventLoop& loop) override { loop.exit(); }
};

TEST(GpuSurface, AWindowResizedBetweenFramesIsOutdatedUntilTheRendererTakesItsSize) {
  XSession& x = x_session();
  if (x.missing) GTEST_SKIP() << "Xvfb is not installed, so no window can be opened: " << x.why;
  ASSERT_TRUE(x.loop.has_value()) << x.why;
  ResizedBetweenFrames scenario;
  ASSERT_TRUE(x.loop->run_app(scenario).has_value());
  for (const std::string& f : scenario.failures) ADD_FAILURE() << f;
  EXPECT_TRUE(scenario.first_presented);
  EXPECT_TRUE(scenario.presented_after_reconfigure);
  EXPECT_TRUE(scenario.outdated) << "the swapchain no longer fits the window";
  EXPECT_TRUE(scenario.belt_closed) << "the failed frame's staging chunks are closed, not left active";
  EXPECT_EQ(scenario.configured_width, 104U);
  EXPECT_TRUE(scenario.presented_after_resize);
}

// Canvas frames whose overlay moves, presented through the swapchain: after
// the first turn of its images each frame resolves only what changed since
// the frame its image last showed. Each frame is also resolved whole into a
// texture of its own; the image the swapchain hands out next holds exactly
// one of the recent whole pictures.
struct PartlyResolvedImages : shell::ApplicationHandler<int> {
  std::vector<std::string> failures;
  std::uint64_t partial = 0;
  bool matched = false;
  int frames = 0;

  void fail(std::string what) { failures.push_back(std::move(what)); }

  void resumed(shell::ActiveEventLoop& loop) override {
    run(loop);
    loop.exit();
  }

  void run(shell::ActiveEventLoop& loop) {
    auto window = loop.create_window({"renderer partial resolve test", 96, 64, true, true, false, std::nullopt});
    if (!window) return fail("window: " + window.error().message());
    // As `Gpu::create` does, with images that can be read back.
    auto instance = gpu::Instance::create();
    if (!instance) return fail("instance: " + instance.error().message());
    auto surface = instance->create_surface(
        [w = window->get()](void* vk_instance) { return w->create_vulkan_surface(vk_instance); });
    if (!surface) return fail("surface: " + surface.error().message());
    auto adapter = instance->request_adapter({gpu::PowerPreference::high_performance, false, &*surface});
    if (!adapter) return fail("adapter: " + adapter.error().message());
    auto device = adapter->request_device({"partial resolve device", {}});
    if (!device) return fail("device: " + device.error().message());
    const gpu::SurfaceCapabilities capabilities = surface->capabilities(*adapter);
    if (capabilities.formats.empty()) return fail("no surface format");
    gpu::SurfaceConfiguration configuration;
    configuration.format = capabilities.formats.front();
    configuration.usage = gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src;
    const shell::PhysicalSize size = (*window)->inner_size();
    configuration.width = std::max<std::uint32_t>(size.width, 1);
    configuration.height = std::max<std::uint32_t>(size.height, 1);
    if (auto configured = surface->configure(*device, configuration); !configured) {
      return fail("configure: " + configured.error().message());
    }
    auto made = Gpu::assemble(*surface, *adapter, *device, device->queue(), configuration,
                              {20.0f, 1.0f, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}});
    if (!made) return fail("gpu: " + made.error().message());
    Gpu& gpu = *made;
    const std::uint32_t width = gpu.configuration().width;
    const std::uint32_t height = gpu.configuration().height;

    scene_draw::testing::SceneFixture fixture;
    fixture.add(scene_draw::testing::at(scene_draw::testing::frame(30, 20, {0.8F, 0.3F, 0.2F, 1.0F}), 10, 10));
    fixture.add(scene_draw::testing::at(scene_draw::testing::frame(20, 30, {0.2F, 0.6F, 0.9F, 0.7F}), 40, 20));
    domain::Document document = domain::Document::untitled();
    const domain::SceneId scene = document.add_scene(fixture.scene);
    const camera::Camera2d camera{{float(width) / 2, float(height) / 2}, {float(width), float(height)}, 1.0F};
    import::ImportedMeshes meshes;
    const auto stack_at = [](float x) {
      selection::OverlayStack stack;
      scene_draw::QuadDraw q;
      q.axes = {1, 0, 0, 1};
      q.place = {x, 8.5F, 9.0F, 7.5F};
      q.color = {0.1F, 0.9F, 0.4F, 1.0F};
      q.stroke_width = 1.5F;
      stack.layers[0].quads.push_back(q);
      return stack;
    };
    std::vector<std::vector<std::uint8_t>> pictures;
    const std::uint64_t partial_before = gpu.partial_resolves();
    for (frames = 0; frames < 9; ++frames) {
      const selection::OverlayStack stack = stack_at(4.0F + float(frames) * 6.5F);
      if (auto shown = gpu.render(document, scene, camera, stack, meshes, std::nullopt); !shown) {
        return fail("frame: " + shown.error().message());
      }
      // The same frame resolved whole into a texture never used before.
      gpu::TextureDescriptor d;
      d.label = "whole picture";
      d.size = {width, height, 1};
      d.format = configuration.format;
      d.usage = gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src;
      auto whole = device->create_texture(d);
      if (!whole) return fail("texture: " + whole.error().message());
      if (auto drawn = gpu.render(document, scene, camera, stack, meshes, *whole); !drawn) {
        return fail("whole frame: " + drawn.error().message());
      }
      auto pixels = read_back_texture(*device, device->queue(), *whole);
      if (!pixels) return fail("read back: " + pixels.error().message());
      pictures.push_back(std::move(*pixels));
    }
    partial = gpu.partial_resolves() - partial_before;

    auto next = gpu.acquire_frame_target(std::nullopt);
    if (!next || !next->surface_texture) return fail("acquire");
    auto held = read_back_texture(*device, device->queue(), next->surface_texture->texture);
    next->surface_texture->present();
    if (!held) return fail("read back the image: " + held.error().message());
    for (std::size_t back = 1; back <= 3 && back <= pictures.size(); ++back) {
      matched = matched || *held == pictures[pictures.size() - back];
    }
    (void)device->poll(gpu::Maintain::wait());
  }

  void user_event(shell::ActiveEventLoop&, int) override {}
  void window_event(shell::ActiveEventLoop&, shell::WindowId, const shell::WindowEvent&) override {}
  void about_to_wait(shell::ActiveEventLoop& loop) override { loop.exit(); }
};

TEST(GpuSurface, ImagesResolvedOnlyWhereFramesChangedHoldTheWholePictureTheyShowed) {
  XSession& x = x_session();
  if (x.missing) GTEST_SKIP() << "Xvfb is not installed, so no window can be opened: " << x.why;
  ASSERT_TRUE(x.loop.has_value()) << x.why;
  PartlyResolvedImages scenario;
  ASSERT_TRUE(x.loop->run_app(scenario).has_value());
  for (const std::string& f : scenario.failures) ADD_FAILURE() << f;
  EXPECT_EQ(scenario.frames, 9);
  EXPECT_GT(scenario.partial, 0U) << "images that came back took only what changed";
  EXPECT_TRUE(scenario.matched) << "the next image holds one of the last pictures whole";
}

// A window presenting frame after frame, with nobody but the frames
// themselves polling the device: once the first frames have made their
// share, what the device holds for its submissions stops growing (pools,
// acquisition semaphores, submissions in flight, pending mappings, and the
// staging belt's chunks, which come back once re-mapped).
struct ManyPresentedFrames : shell::ApplicationHandler<int> {
  std::vector<std::string> failures;
  gpu::DeviceObjectCounts warm;
  gpu::DeviceObjectCounts last;
  std::uint64_t warm_chunks = 0;
  std::uint64_t last_chunks = 0;
  static constexpr int kWarmFrames = 12;
  static constexpr int kFrames = 72;

  void fail(std::string what) { failures.push_back(std::move(what)); }

  void resumed(shell::ActiveEventLoop& loop) override {
    run(loop);
    loop.exit();
  }

  void run(shell::ActiveEventLoop& loop) {
    auto window = loop.create_window({"renderer many frames test", 96, 64, true, true, false, std::nullopt});
    if (!window) return fail("window: " + window.error().message());
    auto made = Gpu::create(*window, {20.0f, 1.0f, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}});
    if (!made) return fail("gpu: " + made.error().message());
    Gpu& gpu = *made;
    const float width = float(gpu.configuration().width);
    const float height = float(gpu.configuration().height);
    scene_draw::testing::SceneFixture fixture;
    fixture.add(scene_draw::testing::at(scene_draw::testing::frame(30, 20, {0.8F, 0.3F, 0.2F, 1.0F}), 10, 10));
    domain::Document document = domain::Document::untitled();
    const domain::SceneId scene = document.add_scene(fixture.scene);
    import::ImportedMeshes meshes;
    for (int frame = 0; frame < kFrames; ++frame) {
      // A pan every frame: the scene is drawn again, its lists uploaded
      // through the staging belt, and an overlay moves over it.
      const camera::Camera2d camera{{width / 2 + float(frame % 7), height / 2}, {width, height}, 1.0F};
      selection::OverlayStack stack;
      scene_draw::QuadDraw q;
      q.axes = {1, 0, 0, 1};
      q.place = {4.0F + float(frame % 9) * 5.0F, 8.5F, 9.0F, 7.5F};
      q.color = {0.1F, 0.9F, 0.4F, 1.0F};
      stack.layers[0].quads.push_back(q);
      if (auto shown = gpu.render(document, scene, camera, stack, meshes, std::nullopt); !shown) {
        return fail("frame: " + shown.error().message());
      }
      if (frame + 1 == kWarmFrames) {
        warm = gpu.device().object_counts();
        warm_chunks = gpu.canvas_staging().chunks_made();
      }
    }
    last = gpu.device().object_counts();
    last_chunks = gpu.canvas_staging().chunks_made();
    (void)gpu.device().poll(gpu::Maintain::wait());
  }

  void user_event(shell::ActiveEventLoop&, int) override {}
  void window_event(shell::ActiveEventLoop&, shell::WindowId, const shell::WindowEvent&) override {}
  void about_to_wait(shell::ActiveEventLoop& loop) override { loop.exit(); }
};

TEST(GpuSurface, PresentedFramesKeepWhatTheDeviceHoldsForThemFlat) {
  XSession& x = x_session();
  if (x.missing) GTEST_SKIP() << "Xvfb is not installed, so no window can be opened: " << x.why;
  ASSERT_TRUE(x.loop.has_value()) << x.why;
  ManyPresentedFrames scenario;
  ASSERT_TRUE(x.loop->run_app(scenario).has_value());
  for (const std::string& f : scenario.failures) ADD_FAILURE() << f;
  const gpu::DeviceObjectCounts& warm = scenario.warm;
  const gpu::DeviceObjectCounts& last = scenario.last;
  const int later = ManyPresentedFrames::kFrames - ManyPresentedFrames::kWarmFrames;
  // A few spares may still be made while the queue runs behind; one a
  // frame (or more) is what keeping every frame's share looks like.
  EXPECT_LE(last.command_pools, warm.command_pools + 4) << "pools made over " << later << " more frames";
  EXPECT_LE(last.semaphores, warm.semaphores + 4) << "acquisition semaphores made over " << later << " more frames";
  EXPECT_LE(last.in_flight, 8u) << "submissions still held after " << ManyPresentedFrames::kFrames << " frames";
  EXPECT_LE(last.pending_maps, 8u) << "mappings still pending after " << ManyPresentedFrames::kFrames << " frames";
  EXPECT_LE(scenario.last_chunks, scenario.warm_chunks + 2)
      << "staging chunks made over " << later << " more frames: the belt's chunks come back";
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
