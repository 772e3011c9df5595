#pragma once
// `ChromeCanvas`: canvas chrome is laid out in device pixels but drawn in
// the scene pass, so every rectangle, text and icon is converted to scene
// units around the view centre (sizes divided by the zoom) as it is added.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/geometry/path.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::canvas_chrome::internal {

using Color = std::array<float, 4>;

class ChromeCanvas {
 public:
  // `view.zoom` must be above 0.
  ChromeCanvas(const camera::Camera2d& view, selection::Overlay& overlay) : view_(view), out_(overlay) {}

  [[nodiscard]] base::Vec2 scene(base::Vec2 pixel) const { return view_.screen_to_scene(pixel); }
  [[nodiscard]] float length(float pixels) const { return pixels / view_.zoom; }
  // Device pixels to scene units.
  [[nodiscard]] base::Affine2 to_scene() const;

  // A square-cornered rectangle [x0, x1) × [y0, y1) in device pixels.
  void rect(const scene_draw::Rect& pixels, const Color& color, float softness_pixels = 0.0F);
  // A quad laid out in device pixels (place, radii, softness and stroke).
  void quad_in_pixels(scene_draw::QuadDraw quad);
  // `request` is laid out in device pixels; its sizes are scaled to scene
  // units here. Top-aligned, no rotation.
  void text(const text::ShapeRequest& request, base::Vec2 top_left, const Color& color);
  // A path given in device pixels under `transform`.
  void path(domain::Path path, const base::Affine2& transform);
  // The named icon `size` pixels square with its top-left at `top_left`;
  // nothing for an unknown name.
  void icon(std::string_view name, float size, base::Vec2 top_left, const Color& color);
  // The named icon built at `size` and stretched so that its outline bounds
  // fill `box` (device pixels).
  void icon_in_box(std::string_view name, float size, const scene_draw::Rect& box, const Color& color);

 private:
  const camera::Camera2d& view_;
  selection::Overlay& out_;
};

// The path's bounds over every point, control points included.
[[nodiscard]] std::optional<scene_draw::Rect> path_bounds(const domain::Path& path);

}  // namespace florn::renderer::canvas_chrome::internal
