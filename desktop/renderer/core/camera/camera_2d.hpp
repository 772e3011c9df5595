#pragma once
// `Camera2d`: the view of the 2D canvas (the scene point at the middle of the
// viewport, the viewport in physical pixels, physical pixels per scene unit)
// and `Camera`, the 24-byte uniform every 2D pass builds from it.

#include <array>

#include "base/math/vec2.hpp"

namespace florn::renderer::camera {

// The camera uniform of the 2D shaders: resolution, center, zoom, padding 0.
struct Camera {
  std::array<float, 2> resolution{};
  std::array<float, 2> center{};
  float zoom = 1.0F;
  float padding = 0.0F;

  friend bool operator==(const Camera&, const Camera&) = default;
};
static_assert(sizeof(Camera) == 24);

struct Camera2d {
  static constexpr float min_zoom = 0.02F;
  static constexpr float max_zoom = 256.0F;

  base::Vec2 center;
  base::Vec2 viewport;  // physical pixels
  float zoom = 1.0F;    // physical pixels per scene unit

  // Multiplies the zoom by `factor` about the screen point (x, y): the scene
  // point under it stays there. The zoom is kept in 0.02..256; a non-finite
  // result resets it to 1.
  void zoom_by_at(float factor, float x, float y);
  // Sets the zoom about the screen point, by the same rules.
  void set_zoom_at(float new_zoom, float x, float y);

  // (s − center) × zoom + viewport / 2; screen y points down.
  [[nodiscard]] base::Vec2 scene_to_screen(base::Vec2 scene) const;
  // The scene point shown at a screen point.
  [[nodiscard]] base::Vec2 screen_to_scene(base::Vec2 screen) const;

  [[nodiscard]] Camera uniform() const;

  friend bool operator==(const Camera2d&, const Camera2d&) = default;
};

}  // namespace florn::renderer::camera
