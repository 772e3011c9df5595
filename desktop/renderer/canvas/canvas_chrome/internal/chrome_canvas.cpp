/*
 * Turns chrome laid out in device pixels into scene-unit quads, texts and paths appended to the
 * overlay. Rectangles go through `quad_in_pixels`, and both icon methods build a path and hand it
 * to `path`. Positions use the view's mapping while sizes are only divided by the zoom.
 */
#include "renderer/canvas/canvas_chrome/internal/chrome_canvas.hpp"

#include <memory>
#include <utility>

#include "renderer/canvas/icons/icon.hpp"

namespace florn::renderer::canvas_chrome::internal {

base::Affine2 ChromeCanvas::to_scene() const {
  // At zoom 2 one pixel spans 0.5 scene units; the translation is the scene point under pixel (0,
  // 0).
  const float k = 1.0F / view_.zoom;
  const base::Vec2 origin = scene({0, 0});
  return {k, 0, 0, k, origin.x, origin.y};
}

void ChromeCanvas::rect(const scene_draw::Rect& pixels, const Color& color, float softness_pixels) {
  scene_draw::QuadDraw quad;
  quad.axes = {1, 0, 0, 1};
  quad.place = {pixels.min_x, pixels.min_y, pixels.max_x - pixels.min_x, pixels.max_y - pixels.min_y};
  quad.color = color;
  quad.softness = softness_pixels;
  quad_in_pixels(quad);
}

void ChromeCanvas::quad_in_pixels(scene_draw::QuadDraw quad) {
  // The first two entries of `place` are a position and the last two a size, so only the former
  // take the view's offset.
  const base::Vec2 origin = scene({quad.place[0], quad.place[1]});
  quad.place = {origin.x, origin.y, length(quad.place[2]), length(quad.place[3])};
  for (float& radius : quad.radius) radius = length(radius);
  quad.softness = length(quad.softness);
  quad.stroke_width = length(quad.stroke_width);
  out_.quads.push_back(quad);
}

void ChromeCanvas::text(const text::ShapeRequest& request, base::Vec2 top_left, const Color& color) {
  scene_draw::TextDraw draw;
  draw.layout = std::make_shared<const text::ShapeRequest>(text::ShapeRequest::scaled(request, 1.0F / view_.zoom));
  draw.span_colors = {color};
  draw.position = scene(top_left);
  out_.texts.push_back(std::move(draw));
}

void ChromeCanvas::path(domain::Path path, const base::Affine2& transform) {
  // `transform` applies first, still in pixels, and the scene mapping after it; swapping them
  // would scale its offsets wrongly.
  out_.paths.push_back(scene_draw::PathDraw::chrome(to_scene() * transform, std::move(path)));
}

void ChromeCanvas::icon(std::string_view name, float size, base::Vec2 top_left, const Color& color) {
  const auto found = icons::icon(name);
  if (!found) return;
  path(found->path(size, domain::Rgba{color[0], color[1], color[2], color[3]}),
       base::Affine2{1, 0, 0, 1, top_left.x, top_left.y});
}

void ChromeCanvas::icon_in_box(std::string_view name, float size, const scene_draw::Rect& box, const Color& color) {
  const auto found = icons::icon(name);
  if (!found) return;
  domain::Path built = found->path(size, domain::Rgba{color[0], color[1], color[2], color[3]});
  const auto bounds = path_bounds(built);
  if (!bounds) return;
  const float w = bounds->max_x - bounds->min_x;
  const float h = bounds->max_y - bounds->min_y;
  // An outline with no extent along an axis keeps scale 1 there, which avoids dividing by zero.
  const float sx = w > 0.0F ? (box.max_x - box.min_x) / w : 1.0F;
  const float sy = h > 0.0F ? (box.max_y - box.min_y) / h : 1.0F;
  // The offset cancels the scaled minimum: bounds 2 to 10 in a box from 20 to 36 give scale 2 and
  // offset 16, so 2 lands on 20 and 10 on 36.
  path(std::move(built), base::Affine2{sx, 0, 0, sy, box.min_x - bounds->min_x * sx, box.min_y - bounds->min_y * sy});
}

std::optional<scene_draw::Rect> path_bounds(const domain::Path& path) {
  if (path.subpaths.empty()) return std::nullopt;
  return scene_draw::PathDraw::chrome(base::Affine2{}, path).local_box;
}

}  // namespace florn::renderer::canvas_chrome::internal
