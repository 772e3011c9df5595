#pragma once
// Test helpers of the tile cache: a camera placed by its viewport's zoomed
// origin, and a headless renderer root on lavapipe.

#include <gtest/gtest.h>

#include <optional>

#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/core/gpu/testing/headless_gpu.hpp"

namespace florn::renderer::tiles_testing {

// A camera whose viewport's top-left corner sits at zoomed pixel (ox, oy).
inline camera::Camera2d camera_at(double ox, double oy, float width, float height, float zoom = 1.0F) {
  camera::Camera2d camera;
  camera.zoom = zoom;
  camera.viewport = {width, height};
  camera.center = {static_cast<float>((ox + width / 2.0) / zoom), static_cast<float>((oy + height / 2.0) / zoom)};
  return camera;
}

// Each test gets a `Gpu` without a window, in rgba8unorm-srgb.
class HeadlessGpuTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    auto made = headless_gpu(adapter(), device(), queue(), 64, 64);
    ASSERT_TRUE(made.has_value()) << made.error().message();
    gpu.emplace(std::move(*made));
  }

  void TearDown() override {
    wait_idle();
    GpuTest::TearDown();
  }

  std::optional<Gpu> gpu;
};

}  // namespace florn::renderer::tiles_testing
