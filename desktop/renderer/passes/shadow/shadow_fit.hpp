#pragma once
// The key light and `shadow::fit`: the light's fixed direction, the 96-byte
// key-light uniform every 3D shader reads, and the orthographic projection
// fitted around the casters and their footprints on the floor.

#include <array>
#include <bit>

#include "base/math/mat4.hpp"
#include "base/math/vec3.hpp"

namespace florn::renderer::shadow {

// The unit vector towards the key light, normalise(2, 4, 3), fixed to the
// bit so every shader and fit sees the same f32 values.
inline constexpr base::Vec3 key_direction{std::bit_cast<float>(0x3EBE26EBU), std::bit_cast<float>(0x3F3E26EBU),
                                          std::bit_cast<float>(0x3F0E9D30U)};
// Texels along each side of the shadow map.
inline constexpr int map_size = 1024;

struct ShadowFit {
  base::Mat4 view_projection;
  float depth_range = 1e-6F;  // far − near, at least 1e-6
  float texel = 0.0F;         // world size of one map texel
};

// The key-light uniform, 96 bytes as the shaders declare it.
struct KeyLightUniform {
  base::Mat4 view_projection;
  std::array<float, 4> direction{};  // xyz towards the light, w the depth bias
  std::array<float, 4> kernel{};     // normal offset, one texel in uv, casts (1 or 0), 0

  // The uniform for a frame with the fit, or with nothing casting.
  [[nodiscard]] static KeyLightUniform lit_by(const ShadowFit* fit);
};
static_assert(sizeof(KeyLightUniform) == 96);

// Fits the light's projection to the casters' bounds (two corners) and their
// shadows on the ground plane y = 0, with a margin; flat or empty bounds
// still give a usable projection.
[[nodiscard]] ShadowFit fit(base::Vec3 min, base::Vec3 max);

}  // namespace florn::renderer::shadow
