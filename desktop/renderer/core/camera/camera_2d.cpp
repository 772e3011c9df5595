/*
 * Zooms the 2D view about a screen point, converts points between scene and screen, and fills the
 * shader uniform.
 */
#include "renderer/core/camera/camera_2d.hpp"

#include <algorithm>
#include <cmath>

namespace florn::renderer::camera {

void Camera2d::zoom_by_at(float factor, float x, float y) { set_zoom_at(factor * zoom, x, y); }

void Camera2d::set_zoom_at(float new_zoom, float x, float y) {
  float z = 1.0F;
  if (std::isfinite(new_zoom)) {
    z = std::max(new_zoom, min_zoom);
    if (z > max_zoom) z = max_zoom;
  }
  const base::Vec2 offset = base::Vec2{x, y} - viewport * 0.5F;
  // Solves center + offset / zoom == new center + offset / z, so zoom must still hold the old
  // value here.
  center = center + offset / zoom - offset / z;
  zoom = z;
}

base::Vec2 Camera2d::scene_to_screen(base::Vec2 scene) const { return (scene - center) * zoom + viewport * 0.5F; }

base::Vec2 Camera2d::screen_to_scene(base::Vec2 screen) const { return center + (screen - viewport * 0.5F) / zoom; }

Camera Camera2d::uniform() const { return Camera{{viewport.x, viewport.y}, {center.x, center.y}, zoom, 0.0F}; }

}  // namespace florn::renderer::camera
