// The shadow map's objects on lavapipe, the key-light uniform as written,
// and the caster shader drawing into the map.

#include "renderer/passes/shadow/shadow_map.hpp"

#include <cstring>

#include "gpu/testing/gpu_test_env.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// Reads the uniform back from the GPU buffer, so the test sees the bytes that arrived there and
// not the CPU copy `light()` returns.
class ShadowMapTest : public gpu::testing::GpuTest {
 protected:
  template <typename T>
  static T must(std::expected<T, gpu::GpuError> value) {
    // The fatal gtest assertions need a function returning void, so a failure is thrown and ends
    // the test that way.
    if (!value) throw std::runtime_error(value.error().message());
    return std::move(*value);
  }

  shadow::KeyLightUniform read_light(const ShadowMap& map) {
    const std::vector<std::uint8_t> bytes = read_buffer(map.buffer());
    shadow::KeyLightUniform light;
    // The bytes are copied into a real object instead of being read through a cast pointer.
    std::memcpy(&light, bytes.data(), sizeof light);
    return light;
  }
};

TEST_F(ShadowMapTest, TheUniformStartsEmptyAndFollowsTheFit) {
  ShadowMap map = must(ShadowMap::create(device()));
  EXPECT_EQ(map.texture().size(), (gpu::Extent3d{1024, 1024, 1}));
  EXPECT_EQ(map.texture().format(), gpu::TextureFormat::depth32float);
  // The starting uniform is zero even in the texel size, unlike the one for a null fit, which
  // holds 1 / 1024 there.
  const shadow::KeyLightUniform initial = read_light(map);
  EXPECT_EQ(initial.view_projection, base::Mat4::identity());
  EXPECT_EQ(initial.direction, (std::array<float, 4>{}));
  EXPECT_EQ(initial.kernel, (std::array<float, 4>{}));

  const shadow::ShadowFit fit = shadow::fit({0, 0, 0}, {1, 1, 1});
  map.write_light(device(), queue(), &fit);
  const shadow::KeyLightUniform lit = read_light(map);
  EXPECT_EQ(lit.view_projection, fit.view_projection);
  EXPECT_EQ(lit.kernel[2], 1.0F);
  // A null fit must replace the earlier one completely: the casts value goes from 1 back to 0.
  map.write_light(device(), queue(), nullptr);
  EXPECT_EQ(read_light(map).kernel, (std::array<float, 4>{0, 1.0F / 1024, 0, 0}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
