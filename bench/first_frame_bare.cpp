// The least a program needs to show the welcome window's first frame: the
// same borderless 720 × 480 window at the same place, the renderer's root
// (`Gpu::create`) on it, and one frame cleared to a solid colour and
// presented. `first_frame_bench` starts it beside the editor and times both
// to their first picture on the screen. It then waits until it is closed.

#include <cstdio>
#include <optional>

#include "editor/lifecycle/window_fit.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "shell/shell.hpp"

namespace {

using namespace florn;

// What the bench looks for at the window's middle.
constexpr std::uint32_t kClearColour = 0x996633;  // red 0x33, green 0x66, blue 0x99

struct Bare : shell::ApplicationHandler<int> {
  std::shared_ptr<shell::Window> window;
  std::optional<renderer::Gpu> gpu;
  int status = 0;

  void fail(const std::string& what) {
    std::fprintf(stderr, "first frame bare: %s\n", what.c_str());
    status = 1;
  }

  void resumed(shell::ActiveEventLoop& loop) override {
    shell::WindowAttributes attributes;
    attributes.title = "florn";
    attributes.width = 720;
    attributes.height = 480;
    attributes.resizable = false;
    attributes.visible = false;
    attributes.centred = false;
    auto created = loop.create_window(attributes);
    if (!created) {
      fail(created.error().message());
      return loop.exit();
    }
    window = std::move(*created);
    window->set_borderless(true);
    const auto [x, y] = renderer::window::welcome_position(window->display_bounds(), 1.0);
    window->set_position(x, y);
    window->set_visible(true);
    auto made = renderer::Gpu::create(window, {20.0F, 1.0F, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}});
    if (!made) {
      fail(made.error().message());
      return loop.exit();
    }
    gpu.emplace(std::move(*made));
    auto frame = gpu->acquire_frame_target(std::nullopt);
    if (!frame || !frame->surface_texture) {
      fail("no surface texture");
      return loop.exit();
    }
    gpu::CommandEncoder encoder = gpu->device().create_command_encoder("frame");
    renderer::clear_target(encoder, frame->view, kClearColour);
    gpu->queue().submit({encoder.finish()});
    frame->surface_texture->present();
  }

  void user_event(shell::ActiveEventLoop&, int) override {}
  void window_event(shell::ActiveEventLoop& loop, shell::WindowId, const shell::WindowEvent& event) override {
    if (std::holds_alternative<shell::events::CloseRequested>(event)) loop.exit();
  }
  void about_to_wait(shell::ActiveEventLoop& loop) override { loop.set_control_flow_wait(); }
};

}  // namespace

int main() {
  auto loop = shell::EventLoop<int>::create();
  if (!loop) {
    std::fprintf(stderr, "first frame bare: %s\n", loop.error().message().c_str());
    return 1;
  }
  Bare bare;
  if (auto ran = loop->run_app(bare); !ran) {
    std::fprintf(stderr, "first frame bare: %s\n", ran.error().message().c_str());
    return 1;
  }
  return bare.status;
}
