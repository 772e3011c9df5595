/*
 * Turns hits, boxes and snap results into quads and texts for the canvas. Sizes meant in points
 * are multiplied by the UI scale `s` and divided by the zoom, so they keep their size on screen
 * while being written in world units. The outline also divides by the node's own scale, because
 * its quads use the node's axes. Measuring is kept apart from drawing: measurements finds the
 * lines, and measurement_overlay draws each one with its label. Lines that must fall on whole
 * pixels are placed in viewport pixels first and converted back by screen_quad.
 */
#include "renderer/interaction/selection/selection_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "base/text/format.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::selection {

namespace overlay_detail {

// Scales and zooms at or below this draw nothing in the functions that check it, which keeps them
// from dividing by zero.
constexpr float epsilon = 1.1920929e-7F;
constexpr Color white{1.0F, 1.0F, 1.0F, 1.0F};

// The place holds origin then size. The size is measured along the axes, so a scaled or turned
// axis scales or turns the quad too.
scene_draw::QuadDraw quad(std::array<float, 4> axes, base::Vec2 origin, base::Vec2 size, const Color& color) {
  scene_draw::QuadDraw q;
  q.axes = axes;
  q.place = {origin.x, origin.y, size.x, size.y};
  q.color = color;
  return q;
}

scene_draw::QuadDraw world_quad(base::Vec2 origin, base::Vec2 size, const Color& color) {
  return quad({1.0F, 0.0F, 0.0F, 1.0F}, origin, size, color);
}

// A quad laid out in viewport pixels, written in world units.
scene_draw::QuadDraw screen_quad(const camera::Camera2d& camera, base::Vec2 origin, base::Vec2 size,
                                 const Color& color) {
  // The origin is a position and needs the full camera mapping; the size is only a distance, so
  // dividing by the zoom is enough.
  return world_quad(camera.screen_to_scene(origin), {size.x / camera.zoom, size.y / camera.zoom}, color);
}

scene_draw::TextDraw label_text(std::string text, base::Vec2 origin, float size, const Color& color) {
  return overlay_text(std::move(text), "Inter", origin, size, color);
}

// Turns away NaN, infinite and inverted boxes. A box of zero width or height passes.
bool finite_box(const domain::Bounds& b) {
  return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y) &&
         b.min_x <= b.max_x && b.min_y <= b.max_y;
}

// Shared edges count as held, so two identical boxes hold each other.
bool holds(const domain::Bounds& outer, const domain::Bounds& inner) {
  return outer.min_x <= inner.min_x && inner.max_x <= outer.max_x && outer.min_y <= inner.min_y &&
         inner.max_y <= outer.max_y;
}

void add_line(std::vector<Measurement>& out, base::Vec2 from, base::Vec2 to) {
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  // Ends that coincide make no line, which is how a shared edge drops out. Finite ends far apart
  // can still overflow to an infinite length. A short line stays even when its value rounds to 0,
  // as with a gap of 0.4.
  if (length == 0.0F || std::isinf(length)) return;
  out.push_back(Measurement{from, to, saturate_u32(std::abs(length))});
}

}  // namespace overlay_detail

using namespace overlay_detail;

scene_draw::TextDraw overlay_text(std::string text, std::string family, base::Vec2 origin, float size,
                                  const Color& color) {
  scene_draw::TextDraw draw;
  draw.layout =
      std::make_shared<const text::ShapeRequest>(text::ShapeRequest::plain(std::move(text), std::move(family), size));
  draw.span_colors = {color};
  draw.position = origin;
  return draw;
}

std::uint32_t saturate_u32(float value) {
  if (std::isnan(value)) return 0;
  const float r = std::round(value);
  if (r <= 0.0F) return 0;
  // As a float this limit is 2^32, and the next float below it fits the integer type. The range
  // checks come before the cast because converting an out-of-range float is undefined.
  if (r >= 4294967295.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

std::int64_t saturate_i64(float value) {
  if (std::isnan(value)) return 0;
  const float r = std::round(value);
  // The nearest float to this limit is 2^63, one past the largest integer, so equality has to
  // saturate as well.
  if (r >= 9.223372e18F) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.223372e18F) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

SelectionStyle SelectionStyle::from_palette(const Palette& palette) {
  // Each byte becomes a fraction of 255, so 10 gives 10/255. Outline and handles share the one
  // colour.
  const Color selection{colour_unit(palette.bytes[50]), colour_unit(palette.bytes[51]),
                        colour_unit(palette.bytes[52]), 1.0F};
  return SelectionStyle{selection, selection};
}

// ------------------------------------------------------------ outline

Overlay overlay(const hit::Hit& hit, const camera::Camera2d& camera, const SelectionStyle& style, float s) {
  Overlay out;
  // Written as a negated comparison so that NaN is turned away too; the zoom check below works the
  // same way.
  if (!(s > epsilon)) return out;
  const base::Affine2& t = hit.transform;
  // Pixels per local unit along the node's x axis. With an x axis of length 3 at zoom 2, f is 6,
  // so at `s` 2 a band is 1/3 and a handle 7/3 local units wide. The y axis isn't consulted:
  // thickness along y follows that axis's own length.
  const float f = std::max(std::sqrt(t.a * t.a + t.b * t.b), epsilon) * camera.zoom;
  if (!(f > epsilon)) return out;
  const float m = s / f;
  const float n = 7.0F * s / f;
  const auto [x, y, w, h] = hit.bounds;
  const std::array<float, 4> axes{t.a, t.b, t.c, t.d};
  const auto push = [&](float cx, float cy, float sw, float sh, const Color& color) {
    // Only the corner goes through the transform. The size stays in local units because the axes
    // already carry the node's scale and turn.
    out.quads.push_back(quad(axes, t.transform_point({cx, cy}), {sw, sh}, color));
  };
  // The quads come in a fixed order: top, bottom, left and right bands, then the handles at top
  // left, top right, bottom left and bottom right.
  push(x, y - m, w, m, style.outline);
  push(x, y + h, w, m, style.outline);
  // The side bands are longer by one thickness at each end, which fills the corners that the top
  // and bottom bands leave open.
  push(x - m, y - m, m, h + 2.0F * m, style.outline);
  push(x + w, y - m, m, h + 2.0F * m, style.outline);
  // Moving back by half the width centres the handle on the corner.
  push(x - n / 2.0F, y - n / 2.0F, n, n, style.handle);
  push(x + w - n / 2.0F, y - n / 2.0F, n, n, style.handle);
  push(x - n / 2.0F, y + h - n / 2.0F, n, n, style.handle);
  push(x + w - n / 2.0F, y + h - n / 2.0F, n, n, style.handle);
  return out;
}

Overlay marquee(const camera::Camera2d& camera, const Color& color, float x0, float y0, float x1, float y1, float s) {
  Overlay out;
  const float w = x1 - x0;
  const float h = y1 - y0;
  // The first corner must be the smaller one on both axes; reversed corners give a negative size
  // and so an empty overlay.
  if (!(w > 0.0F) || !(h > 0.0F) || !(camera.zoom > epsilon) || !(s > epsilon)) return out;
  const float g = s / camera.zoom;
  out.quads.push_back(world_quad({x0, y0 - g}, {w, g}, color));
  out.quads.push_back(world_quad({x0, y0 + h}, {w, g}, color));
  out.quads.push_back(world_quad({x0 - g, y0 - g}, {g, h + 2.0F * g}, color));
  out.quads.push_back(world_quad({x0 + w, y0 - g}, {g, h + 2.0F * g}, color));
  return out;
}

// ------------------------------------------------------------ measurements

std::vector<Measurement> measurements(const domain::Bounds& a, const domain::Bounds& b) {
  std::vector<Measurement> out;
  if (!finite_box(a) || !finite_box(b)) return out;
  const domain::Bounds* outer = nullptr;
  const domain::Bounds* inner = nullptr;
  // Identical boxes land here too; all four of their lines have zero length and are dropped.
  if (holds(a, b)) {
    outer = &a;
    inner = &b;
  } else if (holds(b, a)) {
    outer = &b;
    inner = &a;
  }
  if (outer != nullptr) {
    // The lines leave from the middle of the inner box's sides. For an inner box from (0, 40) to
    // (20, 60) in one from (0, 0) to (100, 100), the left line vanishes and the others measure 80,
    // 40 and 40.
    const float cx = (inner->min_x + inner->max_x) / 2.0F;
    const float cy = (inner->min_y + inner->max_y) / 2.0F;
    add_line(out, {inner->min_x, cy}, {outer->min_x, cy});
    add_line(out, {inner->max_x, cy}, {outer->max_x, cy});
    add_line(out, {cx, inner->min_y}, {cx, outer->min_y});
    add_line(out, {cx, inner->max_y}, {cx, outer->max_y});
    return out;
  }
  const domain::Bounds& r = a;
  const domain::Bounds& q = b;
  {  // along x, at one height
    const float lo = std::max(r.min_y, q.min_y);
    const float hi = std::min(r.max_y, q.max_y);
    // Where the boxes overlap in y the line runs through the middle of the overlap, otherwise
    // along the edge of `a` that faces `b`.
    const float y = lo <= hi ? (lo + hi) / 2.0F : (r.max_y < q.min_y ? r.max_y : r.min_y);
    if (r.max_x <= q.min_x) {
      add_line(out, {r.max_x, y}, {q.min_x, y});
    } else if (q.max_x <= r.min_x) {
      add_line(out, {r.min_x, y}, {q.max_x, y});
    } else {
      // The boxes overlap along x, so there is no gap to show and like edges are compared instead:
      // 0 to 10 against 4 to 20 gives 4 on the left and 10 on the right.
      add_line(out, {r.min_x, y}, {q.min_x, y});
      add_line(out, {r.max_x, y}, {q.max_x, y});
    }
  }
  {  // along y, at one x
    const float lo = std::max(r.min_x, q.min_x);
    const float hi = std::min(r.max_x, q.max_x);
    const float x = lo <= hi ? (lo + hi) / 2.0F : (r.max_x < q.min_x ? r.max_x : r.min_x);
    if (r.max_y <= q.min_y) {
      add_line(out, {x, r.max_y}, {x, q.min_y});
    } else if (q.max_y <= r.min_y) {
      add_line(out, {x, r.min_y}, {x, q.max_y});
    } else {
      add_line(out, {x, r.min_y}, {x, q.min_y});
      add_line(out, {x, r.max_y}, {x, q.max_y});
    }
  }
  return out;
}

Overlay measurement_overlay(const domain::Bounds& a, const domain::Bounds& b, const camera::Camera2d& camera,
                            const SelectionStyle& style, const MeasureLabel& measure, float s) {
  Overlay out;
  if (!(s > 0.0F) || !std::isfinite(s)) return out;
  const float zoom = camera.zoom;
  for (const Measurement& m : measurements(a, b)) {
    const base::Vec2 p0 = camera.scene_to_screen(m.from);
    const base::Vec2 p1 = camera.scene_to_screen(m.to);
    const float dx = std::abs(p1.x - p0.x);
    const float dy = std::abs(p1.y - p0.y);
    const float min_x = std::min(p0.x, p1.x);
    const float min_y = std::min(p0.y, p1.y);
    // A measurement runs along one axis, so the longer extent tells which way the line goes and
    // which coordinate is rounded to a whole pixel.
    if (dy > dx) {
      out.quads.push_back(screen_quad(camera, {std::round(min_x - s / 2.0F), min_y}, {s, dy}, style.outline));
    } else {
      out.quads.push_back(screen_quad(camera, {min_x, std::round(min_y - s / 2.0F)}, {dx, s}, style.outline));
    }
    std::string text = fmt::format("{}", m.value);
    // Measured in points at 11 points and scaled afterwards. This has to happen before the text is
    // moved into its label.
    const base::Vec2 size = measure(text, 11.0F);
    // Four points of padding at each side and one above and below. A text of 12 × 13.75 at `s` 2
    // and zoom 2 gives a chip of 20 × 15.75 world units.
    const base::Vec2 chip{(size.x + 8.0F) * s / zoom, (size.y + 2.0F) * s / zoom};
    const base::Vec2 middle{(m.from.x + m.to.x) / 2.0F, (m.from.y + m.to.y) / 2.0F};
    const base::Vec2 corner{middle.x - chip.x / 2.0F, middle.y - chip.y / 2.0F};
    out.quads.push_back(world_quad(corner, chip, style.outline));
    out.texts.push_back(
        label_text(std::move(text), {corner.x + 4.0F * s / zoom, corner.y + s / zoom}, 11.0F * s / zoom, white));
  }
  return out;
}

// ------------------------------------------------------------ guides

Overlay guides(const snap::SnapResult& result, const camera::Camera2d& camera, const Color& color, float s) {
  Overlay out;
  const float zoom = camera.zoom;
  if (!(zoom > epsilon) || !(s > epsilon)) return out;
  if (result.guides.has_value()) {
    const auto& [x_guide, y_guide] = *result.guides;
    if (x_guide.has_value()) {
      // The guide is centred on its coordinate and then rounded: 410 on screen at `s` 1 gives
      // 409.5 and so pixel 410.
      const float sx = std::round(camera.scene_to_screen({x_guide->coordinate, 0.0F}).x - s / 2.0F);
      out.quads.push_back(screen_quad(camera, {sx, 0.0F}, {s, camera.viewport.y}, color));
    }
    if (y_guide.has_value()) {
      const float sy = std::round(camera.scene_to_screen({0.0F, y_guide->coordinate}).y - s / 2.0F);
      out.quads.push_back(screen_quad(camera, {0.0F, sy}, {camera.viewport.x, s}, color));
    }
  }
  for (const auto& slot : result.spacing) {
    if (!slot.has_value()) continue;
    // Signed, so a negative spacing keeps its minus sign.
    const std::string text = fmt::format("{}", saturate_i64(slot->value));
    // Segments 1 and 2 get a label in either case; kind 1 adds segment 0, whose label comes last.
    std::vector<std::size_t> labelled{1, 2};
    if (slot->kind == 1) labelled.push_back(0);
    for (const std::size_t i : labelled) {
      const auto& [from, to] = slot->segments[i];
      const base::Vec2 middle{(from.x + to.x) / 2.0F, (from.y + to.y) / 2.0F};
      // No measuring callback here: the width is reckoned as 7 points a character plus 8 of
      // padding, so "24" gets a chip of 22 × 18 points. The text holds only digits and perhaps a
      // minus sign, so its byte count is its character count.
      const base::Vec2 chip{(7.0F * static_cast<float>(text.size()) + 8.0F) * s / zoom, 18.0F * s / zoom};
      const base::Vec2 corner{middle.x - chip.x / 2.0F, middle.y - chip.y / 2.0F};
      scene_draw::QuadDraw q = world_quad(corner, chip, color);
      const float r = 3.0F * s / zoom;
      q.radius = {r, r, r, r};
      out.quads.push_back(q);
      // The text is copied, not moved, because the next segment's label uses it again.
      out.texts.push_back(label_text(text, {corner.x + 4.0F * s / zoom, corner.y + 2.0F * s / zoom}, 11.0F * s / zoom,
                                     white));
    }
  }
  return out;
}

}  // namespace florn::renderer::selection
