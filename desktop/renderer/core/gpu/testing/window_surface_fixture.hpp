#pragma once
// Test fixture: the window's surface document (one scene with its root
// alone) seen one to one by a camera the size of a `Width` × `Height`
// target, on the test's GPU device.

#include <gtest/gtest.h>

#include <cstdint>

#include "domain/document/document.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::testing {

template <std::uint32_t Width, std::uint32_t Height>
class WindowSurfaceTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    platform::disable_memory_pressure_watcher_for_testing();
    scene_ = document_.add_scene(
        domain::Scene::new_with_root("Window surface", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    camera_.viewport = {float(Width), float(Height)};
    camera_.center = {float(Width) / 2, float(Height) / 2};
  }

  void TearDown() override {
    wait_idle();
    GpuTest::TearDown();
  }

  domain::Document document_ = domain::Document::untitled();
  domain::SceneId scene_;
  camera::Camera2d camera_;
  import::ImportedMeshes meshes_;
};

}  // namespace florn::renderer::testing
