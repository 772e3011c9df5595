/*
 * Finds the part of the window beside the side panels and below the top bar in points, turns it
 * into pixels, picks the largest zoom that shows the rectangle with its margin, and shifts the
 * camera so the rectangle's centre lands in the middle of that part.
 */
#include "editor/input/camera_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer::window {

namespace {

constexpr float kPanelPoints = 280.0F;
constexpr float kTopBarHeight = 48.0F;
// Both sides together, so 48 points are left on each.
constexpr float kFitMarginPoints = 96.0F;

}  // namespace

camera::Camera2d fitted_camera(camera::Camera2d camera, domain::Bounds rect, shell::PhysicalSize window, double scale,
                               bool left_panel_shown) {
  const auto s = static_cast<float>(std::max(scale, 0.1));
  const auto pw = static_cast<float>(window.width);
  const auto ph = static_cast<float>(window.height);
  const float w = pw / s;
  const float h = ph / s;
  const float left = left_panel_shown ? std::min(w, kPanelPoints) : 0.0F;
  // The right panel gets only what the left leaves: at 400 points wide both edges meet at 280, and
  // the area is later raised to one pixel.
  const float right = w - std::min(std::max(w - std::min(w, kPanelPoints), 0.0F), kPanelPoints);
  const float x0 = std::clamp(left * s, 0.0F, std::max(pw - 1.0F, 0.0F));
  const float y0 = std::clamp(std::min(h, kTopBarHeight) * s, 0.0F, std::max(ph - 1.0F, 0.0F));
  const float x1 = std::min(right * s, pw);
  const float y1 = std::min(h * s, ph);
  const float area_w = std::max(x1 - x0, 1.0F);
  const float area_h = std::max(y1 - y0, 1.0F);
  float zoom = std::isfinite(camera.zoom) ? std::clamp(camera.zoom, camera::Camera2d::min_zoom,
                                                       camera::Camera2d::max_zoom)
                                          : 1.0F;
  // Stands in for a zero side: a flat line's quotient there overflows to infinity, so the other
  // side decides the fit.
  const float step = std::numeric_limits<float>::denorm_min();
  const float rect_w = rect.max_x - rect.min_x;
  const float rect_h = rect.max_y - rect.min_y;
  if (rect_w > step || rect_h > step) {
    const float fit = std::min(std::max(area_w - kFitMarginPoints * s, 1.0F) / std::max(rect_w, step),
                               std::max(area_h - kFitMarginPoints * s, 1.0F) / std::max(rect_h, step));
    zoom = std::isfinite(fit) ? std::clamp(fit, camera::Camera2d::min_zoom, camera::Camera2d::max_zoom) : 1.0F;
  }
  camera.zoom = zoom;
  const base::Vec2 centre{(rect.min_x + rect.max_x) * 0.5F, (rect.min_y + rect.max_y) * 0.5F};
  // In a 1280 × 800 window at scale 1 the area's middle is y 424, 24 pixels below the window's, so
  // the camera centre moves up by 24 / zoom.
  camera.center = {centre.x - (x0 + area_w * 0.5F - pw * 0.5F) / zoom,
                   centre.y - (y0 + area_h * 0.5F - ph * 0.5F) / zoom};
  return camera;
}

}  // namespace florn::renderer::window
