#pragma once
// Editor-window frames on the test GPU: a window whose renderer draws an
// offscreen surface, and a texture the frames draw into for readback.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/offscreen_gpu.hpp"
#include "editor/testing/window_testing.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

class WindowGpuTest : public gpu::testing::GpuTest {
 protected:
  // The window over `document`, its renderer and capture texture
  // `width` × `height`.
  void open_window(domain::Document document, std::uint32_t width, std::uint32_t height) {
    platform::disable_memory_pressure_watcher_for_testing();
    window = EditorWindow::create(WindowConfig{}, std::move(document));
    auto made = testing::offscreen_gpu(adapter(), device(), queue(), width, height);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    window->install_gpu(std::make_unique<Gpu>(std::move(*made)));
    auto texture = device().create_texture({"window frame capture", {width, height, 1}, 1, 1,
                                            gpu::TextureFormat::rgba8unorm_srgb,
                                            gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src, {}});
    ASSERT_TRUE(texture.has_value());
    capture = std::move(*texture);
  }

  void TearDown() override {
    wait_idle();
    window.reset();
    GpuTest::TearDown();
  }

  std::unique_ptr<EditorWindow> window;
  std::optional<gpu::Texture> capture;
};

}  // namespace florn::renderer::window
