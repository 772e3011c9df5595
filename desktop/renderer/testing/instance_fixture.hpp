#pragma once
// A GPU test fixture with a scene texture cache and an instance renderer
// (sRGB, 4 samples), for tests of the scene instance and layer composite
// draws on lavapipe.

#include <expected>
#include <optional>
#include <stdexcept>
#include <utility>

#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/canvas/instances/instance_renderer.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"

namespace florn::renderer::testing {

class InstanceFixture : public gpu::testing::GpuTest {
 protected:
  static void SetUpTestSuite() {
    platform::disable_memory_pressure_watcher_for_testing();
    GpuTest::SetUpTestSuite();
  }

  template <typename T>
  static T must(std::expected<T, gpu::GpuError> value) {
    if (!value) throw std::runtime_error(value.error().message());
    return std::move(*value);
  }

  void SetUp() override {
    GpuTest::SetUp();
    cache_.emplace(must(SceneTextureCache::create(device(), gpu::TextureFormat::rgba8unorm, 4)));
    instances_.emplace(
        must(InstanceRenderer::create(device(), gpu::TextureFormat::rgba8unorm, 4, cache_->texture_layout())));
    cache_->tick();
  }

  std::optional<SceneTextureCache> cache_;
  std::optional<InstanceRenderer> instances_;
};

}  // namespace florn::renderer::testing
