#pragma once
// `effect_targets`: where a drop shadow's mask and a layer's content are
// rendered offscreen: a region in scene units, a size in texels (at most
// 2048 a side) and the texels per scene unit, with the shadow's resolution
// stepped by powers of √2 and lowered for wide blurs.

#include <array>
#include <cstdint>
#include <optional>

#include "base/math/vec2.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::effect_targets {

inline constexpr std::uint32_t max_side = 2048;

struct EffectTarget {
  base::Vec2 origin;  // top-left corner, scene units
  base::Vec2 far;     // origin + size / scale
  std::array<std::uint32_t, 2> size{};
  float scale = 1.0F;  // texels per scene unit
};

// The zoom rounded up to the next power of √2.
[[nodiscard]] float stepped_scale(float zoom);

// The mask target of a drop shadow of content within (min, max); none
// without a usable zoom or when nothing of it can become visible.
[[nodiscard]] std::optional<EffectTarget> shadow_mask(base::Vec2 min, base::Vec2 max, const camera::Camera2d& view,
                                                      float blur, float spread, base::Vec2 offset,
                                                      float minimum_scale);
// The target of a layer's content, texels on screen pixels when it fits.
[[nodiscard]] std::optional<EffectTarget> content_layer(base::Vec2 min, base::Vec2 max,
                                                        const camera::Camera2d& view, float margin);

}  // namespace florn::renderer::effect_targets
