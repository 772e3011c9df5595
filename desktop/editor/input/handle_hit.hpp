#pragma once
// `HandleHit`: which handle of the selected node's box lies under the
// pointer, as the tools and the pointer's cursor (pointer_cursor.hpp) read
// it, and the geometry that finds it.

#include <cstdint>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {

struct HandleHit {
  enum class Kind : std::uint8_t { None, Resize, Rotate };
  Kind kind = Kind::None;
  // The handle's place on the box: 0, 0.5 or 1 on each axis; for the
  // rotation zone, the corner it lies beyond.
  float u = 0.0F, v = 0.0F;
  bool operator==(const HandleHit&) const = default;
};

// The handle under `pointer` (physical pixels) of the box `bounds` in node
// space, `to_pixels` taking node space to physical pixels. Corners first,
// then edges, within 3.5 × scale; then the rotation zone, beyond both edges
// of a corner by more than 0 and at most 20 × scale. Nothing when the
// transform cannot be inverted.
[[nodiscard]] HandleHit handle_at(const base::Affine2& to_pixels, const hit::LocalBounds& bounds,
                                  base::Vec2 pointer, float scale);

// The canvas view as a transform from scene points to physical pixels.
[[nodiscard]] base::Affine2 scene_to_pixels(const camera::Camera2d& camera);

}  // namespace florn::renderer::window
