/*
 * Builds, hit-tests and draws a three-axis move, rotate or scale gizmo, and turns pointer rays
 * into drag values. `at` places the handles for one camera and stores their viewport positions,
 * which `hit` and `overlay` then read. Both also project the rotation rings again, so they need
 * the camera the gizmo was built with, and a camera change calls for a new gizmo. The drag
 * functions keep no state and return nothing when a ray or value cannot give a stable answer.
 */
#include "renderer/interaction/gizmo/gizmo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <ranges>
#include <vector>

#include "base/math/finite.hpp"
#include "domain/paint/paint.hpp"

namespace florn::renderer::gizmo {

namespace gizmo_detail {

constexpr float epsilon = 1.1920929e-7F;
constexpr int ring_points = 48;
// Indexed by handle id. All axes are drawn in the same ink, so stroke width and label tell them
// apart.
constexpr std::array<float, 3> line_widths{1.5F, 1.0F, 2.5F};
constexpr const char* labels[3] = {"X", "Y", "Z"};


float length(base::Vec2 v) { return std::hypot(v.x, v.y); }
base::Vec2 sub(base::Vec2 a, base::Vec2 b) { return {a.x - b.x, a.y - b.y}; }
base::Vec2 add(base::Vec2 a, base::Vec2 b) { return {a.x + b.x, a.y + b.y}; }
base::Vec2 mul(base::Vec2 a, float k) { return {a.x * k, a.y * k}; }
float dot(base::Vec2 a, base::Vec2 b) { return a.x * b.x + a.y * b.y; }

base::Vec3 normalised_or_zero(base::Vec3 v) {
  const float len = v.length();
  // Written as a negated comparison so that NaN is caught along with zero.
  if (!(len > 0.0F) || !std::isfinite(len)) return {};
  return v / len;
}

Color encoded(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {colour_unit(r), colour_unit(g), colour_unit(b), 1.0F};
}

// The ring of handle i in viewport pixels; none when a point does not project.
std::optional<std::vector<base::Vec2>> ring(const Gizmo& gizmo, const camera::Camera3d& camera, const Handle& h) {
  std::vector<base::Vec2> points;
  points.reserve(ring_points);
  for (int k = 0; k < ring_points; ++k) {
    const float angle = 2.0F * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(ring_points);
    // The two spokes of the handle span the ring: k = 0 gives `h.a`, and k = 12, a quarter turn,
    // gives `h.b`. The first point is not repeated at the end, so callers wrap the index to close
    // the ring.
    const base::Vec3 p = gizmo.centre + std::cos(angle) * (h.a - gizmo.centre) + std::sin(angle) * (h.b - gizmo.centre);
    const auto q = project(camera, p);
    // A single point that fails to project drops the whole ring, as a partial one would be joined
    // by false segments.
    if (!q.has_value()) return std::nullopt;
    points.push_back(*q);
  }
  return points;
}

float segment_distance(base::Vec2 p, base::Vec2 a, base::Vec2 b) {
  const base::Vec2 ab = sub(b, a);
  const float len2 = dot(ab, ab);
  // A segment this short counts as a point, which also avoids dividing by a zero length below.
  if (std::sqrt(len2) < epsilon) return length(sub(p, a));
  // The clamp keeps the nearest point on the segment. For a = (0, 0), b = (10, 0) and p = (14, 3),
  // t is 1.4, clamped to 1, and the distance is 5.
  const float t = std::clamp(dot(sub(p, a), ab) / len2, 0.0F, 1.0F);
  return length(sub(p, add(a, mul(ab, t))));
}

// Draws into an overlay in the space of a 2D view, from viewport pixels.
struct Painter {
  // Callers pass positions and sizes in viewport pixels. Positions go through `world` and sizes
  // are divided by the zoom, so the zoom must not be zero. Both members are references and must
  // outlive the painter.
  const camera::Camera2d& view;
  selection::Overlay& out;

  [[nodiscard]] base::Vec2 world(base::Vec2 q) const { return view.screen_to_scene(q); }

  void line(base::Vec2 a, base::Vec2 b, float width, const Color& color) const {
    const base::Vec2 d = sub(b, a);
    const float len = length(d);
    if (!(len > epsilon)) return;
    const base::Vec2 dir = mul(d, 1.0F / len);
    const base::Vec2 normal{-dir.y, dir.x};
    scene_draw::QuadDraw q;
    q.axes = {dir.x, dir.y, normal.x, normal.y};
    // The quad grows from its corner along the line and its normal, so the corner is moved back
    // half a width to centre the stroke. A line from (0, 0) to (10, 0) of width 2 starts at (0,
    // -1).
    const base::Vec2 origin = world(sub(a, mul(normal, width / 2.0F)));
    q.place = {origin.x, origin.y, len / view.zoom, width / view.zoom};
    q.color = color;
    out.quads.push_back(q);
  }

  void rect(base::Vec2 corner, base::Vec2 size, const Color& color) const {
    scene_draw::QuadDraw q;
    q.axes = {1.0F, 0.0F, 0.0F, 1.0F};
    const base::Vec2 origin = world(corner);
    q.place = {origin.x, origin.y, size.x / view.zoom, size.y / view.zoom};
    q.color = color;
    out.quads.push_back(q);
  }

  // A square `outer` wide centred on p in ink, with a square `inner` wide inside in fill.
  void marker(base::Vec2 p, float outer, float inner, const GizmoStyle& style) const {
    // The ink goes in first so that the fill lies over it. Sizes 8 and 5 leave a border of 1.5 on
    // each side.
    rect(sub(p, {outer / 2.0F, outer / 2.0F}), {outer, outer}, style.ink);
    rect(sub(p, {inner / 2.0F, inner / 2.0F}), {inner, inner}, style.fill);
  }

  void triangle(base::Vec2 a, base::Vec2 b, base::Vec2 c, const Color& color) const {
    domain::Path path;
    domain::Subpath sub_path;
    const base::Vec2 points[3] = {world(a), world(b), world(c)};
    sub_path = domain::Subpath::polyline(points, true);
    path.subpaths = {sub_path};
    // Quads and paths take the same encoded colour, so the head comes out in
    // the shaft's colour.
    path.fill = domain::Paint::one(domain::Rgba{color[0], color[1], color[2], color[3]});
    out.paths.push_back(scene_draw::PathDraw::chrome(base::Affine2{}, std::move(path)));
  }

  void label(base::Vec2 centre, base::Vec2 p, std::uint8_t id, float s, const GizmoStyle& style,
             const selection::MeasureLabel& measure) const {
    const float w = measure(labels[id], 11.0F * s).x;
    const base::Vec2 d = sub(p, centre);
    const float len = length(d);
    // A point exactly on the centre has no outward direction, and its label is then centred on the
    // point itself.
    const base::Vec2 dir = len > 0.0F ? mul(d, 1.0F / len) : base::Vec2{};
    const base::Vec2 middle = add(p, mul(dir, 11.0F * s));
    // With s = 1 and a text 7 wide the chip is 17 by 15. The fill, inset by 1, is 15 by 13, and
    // the text starts 5 in from the left.
    const base::Vec2 chip{w + 10.0F * s, 15.0F * s};
    const base::Vec2 corner = sub(middle, mul(chip, 0.5F));
    rect(corner, chip, style.edge);
    rect(add(corner, {s, s}), {w + 8.0F * s, 13.0F * s}, style.fill);
    out.texts.push_back(selection::overlay_text(labels[id], "JetBrains Mono", world(add(corner, {5.0F * s, 2.0F * s})),
                                                11.0F * s / view.zoom, style.ink));
  }
};

}  // namespace gizmo_detail

using namespace gizmo_detail;

GizmoStyle GizmoStyle::from_palette(const Palette& palette) {
  const auto& p = palette.bytes;
  const int percent = p[3];
  std::array<std::uint8_t, 3> edge{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Mixes two colours by whole percent, and the added 50 rounds to nearest. Bytes 202 and 100 at
    // 30 percent give (6060 + 7000 + 50) / 100 = 131. A percentage from 0 to 100 keeps the result
    // within a byte.
    edge[i] = static_cast<std::uint8_t>((p[i] * percent + p[23 + i] * (100 - percent) + 50) / 100);
  }
  return GizmoStyle{encoded(p[35], p[36], p[37]), encoded(p[23], p[24], p[25]), encoded(edge[0], edge[1], edge[2])};
}

// The distance from centre to handle in world units, which is one arm for unit axes in every mode.
// An index past the last handle throws.
float Gizmo::reach(std::uint8_t handle) const { return (handles.at(handle).a - centre).length(); }

std::optional<base::Vec2> project(const camera::Camera3d& camera, base::Vec3 point) {
  const auto clip = pick::view_projection(camera).transform({point.x, point.y, point.z, 1.0F});
  // At or behind the eye, w is not positive, and dividing by it would give a mirrored or infinite
  // position.
  if (!(clip[3] > epsilon)) return std::nullopt;
  // Maps -1..1 to pixels with y pointing down. On an 800 by 600 viewport (0.5, 0.5) lands at (600,
  // 150). Points outside the viewport are still returned.
  const base::Vec2 q{(clip[0] / clip[3] + 1.0F) * 0.5F * camera.width, (1.0F - clip[1] / clip[3]) * 0.5F * camera.height};
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
  return q;
}

// Expects unit axes, because the arm length is multiplied by them directly. Any failure returns a
// default `Gizmo`.
Gizmo at(base::Vec3 centre, const std::array<base::Vec3, 3>& axes, std::uint8_t mode, const camera::Camera3d& camera,
         float s) {
  Gizmo none;
  if (!(s > 0.0F) || !std::isfinite(s) || !base::finite(centre)) return none;
  const auto screen = project(camera, centre);
  if (!screen.has_value()) return none;
  const base::Vec3 eye = camera.eye();
  const base::Vec3 f = normalised_or_zero(camera.target - eye);
  const float depth = (centre - eye).dot(f);
  // World units per pixel at the depth of the centre, measured along the view direction, so the
  // arm spans about 110 * s pixels at any distance. Depth 10, a 90 degree field of view and height
  // 1000 give 0.02, hence an arm of 2.2 at s = 1.
  const float k = 2.0F * depth * std::tan(camera.fov_y / 2.0F) / std::max(camera.height, 1.0F);
  if (!(k > 0.0F) || !std::isfinite(k)) return none;
  const float arm = 110.0F * s * k;
  std::array<base::Vec3, 3> tips{};
  std::array<base::Vec2, 3> tips_screen{};
  for (std::size_t i = 0; i < 3; ++i) {
    tips[i] = centre + arm * axes[i];
    const auto q = project(camera, tips[i]);
    if (!q.has_value()) return none;
    tips_screen[i] = *q;
  }
  Gizmo g;
  g.screen_centre = *screen;
  g.centre = centre;
  g.scale = s;
  g.mode = mode;
  for (std::size_t i = 0; i < 3; ++i) {
    // A ring turns about its own axis, so it is spanned by the other two: handle 0 takes tips 1
    // and 2. In the other modes both ends are the handle's own tip.
    const std::size_t ia = mode == Rotate ? (i + 1) % 3 : i;
    const std::size_t ib = mode == Rotate ? (i + 2) % 3 : i;
    g.handles[i] = Handle{axes[i], tips[ia], tips_screen[ia], tips[ib], static_cast<std::uint8_t>(i)};
  }
  return g;
}

std::uint8_t hit(const Gizmo& gizmo, const camera::Camera3d& camera, float x, float y) {
  if (gizmo.mode > Scale) return no_handle;
  const float s = gizmo.scale;
  const base::Vec2 p{x, y};
  std::uint8_t best = no_handle;
  float best_distance = 0.0F;
  const auto consider = [&](std::uint8_t id, float distance) {
    // The comparison is strict, so of two equally near handles the earlier one wins.
    if (best == no_handle || distance < best_distance) {
      best = id;
      best_distance = distance;
    }
  };
  for (const Handle& h : gizmo.handles) {
    if (gizmo.mode == Rotate) {
      const auto points = ring(gizmo, camera, h);
      if (!points.has_value()) continue;
      const float nearest = std::ranges::min(
          *points | std::views::transform([&](base::Vec2 q) { return length(sub(q, gizmo.screen_centre)); }));
      // A ring seen nearly edge-on passes close to the centre, where a small pointer step means a
      // large turn, so it cannot be grabbed.
      if (nearest < 12.0F * s) continue;
      float distance = std::numeric_limits<float>::infinity();
      for (std::size_t k = 0; k < points->size(); ++k) {
        distance = std::min(distance, segment_distance(p, (*points)[k], (*points)[(k + 1) % points->size()]));
      }
      if (distance <= 6.0F * s) consider(h.id, distance);
      continue;
    }
    const base::Vec2 arm = sub(h.a_screen, gizmo.screen_centre);
    const float o = length(arm);
    if (o < 12.0F * s) continue;
    const base::Vec2 unit = mul(arm, 1.0F / o);
    const base::Vec2 rel = sub(p, gizmo.screen_centre);
    const float along = dot(rel, unit);
    // The stretch next to the centre belongs to no axis, as all arms meet there. With s = 1 and an
    // arm of 110 pixels, a point 60 along and 4 aside hits, while 5 along or 7 aside misses.
    if (along < 8.0F * s || along > o) continue;
    const float distance = length(sub(rel, mul(unit, along)));
    if (distance <= 6.0F * s) consider(h.id, distance);
  }
  return best;
}

// Finds where the axis line comes closest to the ray, in multiples of `axis` from `centre`. A ray
// from (3, 0, 5) along (0, 0, -1) against the x axis through the origin gives d = -3 and a
// denominator of 1, so the result is 3.
std::optional<float> axis_parameter(const pick::Ray& ray, base::Vec3 centre, base::Vec3 axis) {
  const base::Vec3 w = centre - ray.origin;
  const float a = axis.dot(axis);
  const float b = axis.dot(ray.direction);
  const float c = ray.direction.dot(ray.direction);
  const float d = axis.dot(w);
  const float e = ray.direction.dot(w);
  const float denominator = a * c - b * b;
  // The denominator approaches zero as ray and axis become parallel, where no single closest point
  // exists. The negated test rejects NaN too.
  if (!(std::abs(denominator) >= 1e-5F)) return std::nullopt;
  const float t = (b * e - c * d) / denominator;
  if (!std::isfinite(t)) return std::nullopt;
  return t;
}

// The angle in radians, from `u` towards `v`, at which the ray meets the plane through `centre`.
// `u` and `v` should be perpendicular unit vectors. The result jumps between pi and -pi on the
// side opposite `u`.
std::optional<float> plane_angle(const pick::Ray& ray, base::Vec3 centre, base::Vec3 u, base::Vec3 v, float radius) {
  if (!base::finite(ray.origin) || !base::finite(ray.direction) || !base::finite(centre) || !base::finite(u) ||
      !base::finite(v)) {
    return std::nullopt;
  }
  if (!(radius > 0.0F) || !std::isfinite(radius)) return std::nullopt;
  const base::Vec3 n = u.cross(v);
  const float l = ray.direction.dot(n);
  // For unit vectors this rejects rays within about 6 degrees of the plane, whose meeting point
  // would leap far for a tiny movement.
  if (std::abs(l) < 0.1F) return std::nullopt;
  const float t = (centre - ray.origin).dot(n) / l;
  if (!(t > 0.0F)) return std::nullopt;
  const base::Vec3 point = ray.origin + t * ray.direction;
  if (!base::finite(point)) return std::nullopt;
  const base::Vec3 w = point - centre;
  const float x = w.dot(u);
  const float y = w.dot(v);
  // Close to the centre the angle swings wildly, so the inner quarter of the radius gives no
  // answer.
  if (std::hypot(x, y) < 0.25F * radius) return std::nullopt;
  return std::atan2(y, x);
}

std::optional<float> scale_ratio(float grabbed, float dragged, float size) {
  if (!std::isfinite(grabbed) || !std::isfinite(dragged) || !(size > 0.0F) || !std::isfinite(size)) {
    return std::nullopt;
  }
  // A grab this near zero would magnify every movement: with size 100, anything under 2 is
  // refused.
  if (std::abs(grabbed) < 0.02F * size) return std::nullopt;
  const float ratio = dragged / grabbed;
  if (!std::isfinite(ratio)) return std::nullopt;
  // Grabbed at 50 and dragged to 75 gives 1.5. Dragging past the centre to -10 gives -0.2, raised
  // to 0.01, so the ratio never reaches zero or flips the sign.
  return std::max(ratio, 0.01F);
}

selection::Overlay overlay(const Gizmo& gizmo, const camera::Camera3d& camera, const camera::Camera2d& view,
                           const GizmoStyle& style, const selection::MeasureLabel& measure) {
  selection::Overlay out;
  const float s = gizmo.scale;
  if (!(view.zoom > epsilon) || !(s > epsilon) || gizmo.mode > Scale) return out;
  const Painter paint{view, out};
  const base::Vec2 c = gizmo.screen_centre;
  for (const Handle& h : gizmo.handles) {
    const float width = line_widths[h.id] * s;
    const base::Vec2 arm = sub(h.a_screen, c);
    const float arm_length = length(arm);
    if (gizmo.mode == Rotate) {
      if (const auto points = ring(gizmo, camera, h)) {
        for (std::size_t k = 0; k < points->size(); ++k) {
          paint.line((*points)[k], (*points)[(k + 1) % points->size()], width, style.ink);
        }
      }
      // The label sits at the ring's first spoke, the tip of the next axis, and is drawn even when
      // the ring did not project.
      if (arm_length >= 1.0F) paint.label(c, h.a_screen, h.id, s, style, measure);
      continue;
    }
    if (arm_length < 1.0F) continue;
    const base::Vec2 dir = mul(arm, 1.0F / arm_length);
    const base::Vec2 tip = h.a_screen;
    if (gizmo.mode == Move) {
      // The head is shortened to fit a foreshortened arm, so its base never falls behind the
      // centre.
      const float head = std::min(arm_length, 10.0F * s);
      const base::Vec2 base_point = sub(tip, mul(dir, head));
      paint.line(c, base_point, width, style.ink);
      const base::Vec2 normal{-dir.y, dir.x};
      paint.triangle(add(base_point, mul(normal, 6.0F * s)), sub(base_point, mul(normal, 6.0F * s)), tip, style.ink);
    } else {
      // The shaft stops half a marker short of the tip, at the marker's edge for an arm along a
      // viewport axis.
      paint.line(c, sub(tip, mul(dir, std::min(arm_length, 4.0F * s))), width, style.ink);
      paint.marker(tip, 8.0F * s, 5.0F * s, style);
    }
    paint.label(c, tip, h.id, s, style, measure);
  }
  // Added after the arms so that the centre marker covers the place where they meet.
  paint.marker(c, 8.0F * s, 5.0F * s, style);
  return out;
}

}  // namespace florn::renderer::gizmo
