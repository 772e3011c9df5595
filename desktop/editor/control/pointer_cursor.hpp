#pragma once
// The canvas pointer's cursor: which handle of the selected node lies under
// the pointer (a corner or edge midpoint to resize, the zone just outside a
// corner to rotate) and the resize arrow that follows the handle's
// direction on screen. The window side is `EditorWindow::update_cursor`
// (pointer_cursor.cpp).

#include <cstdint>

#include "base/math/affine2.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/hit/hit_index.hpp"

namespace florn::renderer::window {

// The cursor codes the window keeps.
inline constexpr std::uint8_t kCursorDefault = 0;
inline constexpr std::uint8_t kCursorResizeEastWest = 25;
inline constexpr std::uint8_t kCursorResizeNorthSouth = 26;
inline constexpr std::uint8_t kCursorResizeNorthEastSouthWest = 27;
inline constexpr std::uint8_t kCursorResizeNorthWestSouthEast = 28;
inline constexpr std::uint8_t kCursorRotate = 36;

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

// The resize code of handle (u, v) for a node with this world transform:
// the direction (2u − 1, 2v − 1) through the transform's unit columns, in
// eighths of a turn, modulo 4: east-west, north-west/south-east,
// north-south, north-east/south-west.
[[nodiscard]] std::uint8_t resize_cursor_code(const base::Affine2& world, float u, float v);

}  // namespace florn::renderer::window
