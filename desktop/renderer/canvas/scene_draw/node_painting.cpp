/*
 * Turns one placed node into draw-list entries. `paint_node` picks the painter by payload kind;
 * box kinds push fills first and strokes after, both as quads built by `box_quad` and coloured by
 * `paint_quad`. Text becomes a shaping request, or plain bars when its glyphs would be tiny at the
 * list's zoom. Because that choice and the bar sizes depend on zoom, those paths also narrow the
 * zoom band as they go. Opacity is folded into each entry as it is made.
 */
#include "renderer/canvas/scene_draw/node_painting.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/variant/overloaded.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"
#include "renderer/canvas/scene_draw/scene_cache.hpp"
#include "renderer/canvas/scene_draw/zoom_band.hpp"
#include "renderer/passes/paint_params/paint_arena.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::scene_draw {

// Only alpha takes the opacity; the colour channels are not premultiplied. Alpha 0.5 at opacity
// 0.5 gives 0.25.
std::array<float, 4> item_color(const domain::Rgba& srgb, float opacity) {
  return {srgb.red, srgb.green, srgb.blue, srgb.alpha * opacity};
}

namespace node_painting_detail {

// The order runs clockwise from the top left, so bottom right comes before bottom left.
std::array<float, 4> radii(const domain::CornerRadius& r) { return {r.top_left, r.top_right, r.bottom_right, r.bottom_left}; }

// The size stays in local units because the axes already hold the scale; multiplying it in here
// would count it twice. Colour, paint and stroke width are left to the caller.
QuadDraw box_quad(const WorldAffine& affine, base::Vec2 size, std::array<float, 4> radius) {
  QuadDraw quad;
  quad.axes = {affine.a, affine.b, affine.c, affine.d};
  quad.place = {affine.e, affine.f, size.x, size.y};
  quad.radius = radius;
  return quad;
}

// One quad for a solid, gradient or mesh paint; false for other paints.
bool paint_quad(QuadDraw& quad, const domain::Paint& paint, DrawList& list, float opacity) {
  return std::visit(base::Overloaded{
                        [&](const domain::Paint::Solid& solid) {
                          quad.color = item_color(solid.color, opacity);
                          quad.paint = {0, 0};
                          return true;
                        },
                        [&](const domain::Paint::Gradient& gradient) {
                          quad.color = {1, 1, 1, opacity};
                          // The first value tells the paint kind, the second is what the push into
                          // the list's paint parameters returned. The quad therefore belongs in
                          // the same list.
                          quad.paint = {1, list.paint_params.push_gradient(gradient.gradient)};
                          return true;
                        },
                        [&](const domain::Paint::MeshGradient& mesh) {
                          quad.color = {1, 1, 1, opacity};
                          quad.paint = {3, list.paint_params.push_mesh(mesh.columns, mesh.rows, mesh.points)};
                          return true;
                        },
                        [](const domain::Paint::Image&) { return false; },
                    },
                    paint.kind);
}

// There is no default case, so a new fit needs its own code here: reaching `std::unreachable` is
// undefined behaviour. Image nodes in `paint_node` write Fill's code, 1, as a literal.
std::uint8_t fit_code(domain::ImageFit fit) {
  switch (fit) {
    case domain::ImageFit::Stretch: return 0;
    case domain::ImageFit::Fill: return 1;
    case domain::ImageFit::Fit: return 2;
  }
  std::unreachable();
}

void paint_fills(std::span<const domain::Paint> fills, const WorldAffine& affine, base::Vec2 size,
                 std::array<float, 4> radius, DrawList& list, float opacity) {
  for (const domain::Paint& paint : fills) {
    if (!paint.enabled()) continue;
    // Images are handled before the quad path, which returns false for them. A fill whose asset is
    // absent pushes nothing.
    if (const auto* image = std::get_if<domain::Paint::Image>(&paint.kind)) {
      if (!image->asset) continue;
      list.push_image({*image->asset, affine, radius, size, image->opacity * opacity, fit_code(image->fit)});
      continue;
    }
    QuadDraw quad = box_quad(affine, size, radius);
    if (paint_quad(quad, paint, list, opacity)) list.push_quad(quad);
  }
}

void paint_box_strokes(std::span<const domain::Stroke> strokes, const WorldAffine& affine, base::Vec2 size,
                       std::array<float, 4> radius, DrawList& list, float opacity) {
  for (const domain::Stroke& stroke : strokes) {
    for (const domain::Paint& paint : stroke.paints) {
      if (!paint.enabled()) continue;
      const float w = stroke.width;
      // NaN, infinite, zero and negative widths draw nothing.
      if (!std::isfinite(w) || !(w > 0.0F)) continue;
      // How far the stroke's outer edge lies past the box. For a 100 by 50 box and width 4, Inside
      // keeps 100 by 50, Center gives 104 by 54 and Outside 108 by 58.
      float r = 0.0F;
      switch (stroke.alignment) {
        case domain::StrokeAlignment::Inside: r = 0.0F; break;
        case domain::StrokeAlignment::Center: r = w / 2.0F; break;
        case domain::StrokeAlignment::Outside: r = w; break;
      }
      QuadDraw quad = box_quad(affine, {size.x + 2 * r, size.y + 2 * r}, radius);
      // The origin moves back along the affine's own axes, so the ring stays centred on a turned
      // or scaled box. At scale 2 an outset of 4 moves it by 8.
      const base::Vec2 origin = affine.translation() + affine.x_axis() * -r + affine.y_axis() * -r;
      quad.place[0] = origin.x;
      quad.place[1] = origin.y;
      // Corners grow with the outset: a radius of 10 becomes 14 under an outside stroke of 4, and
      // a radius of 0 becomes 4.
      for (float& corner : quad.radius) corner = std::max(corner + r, 0.0F);
      quad.stroke_width = w;
      // An image paint on a stroke yields false here and is skipped.
      if (paint_quad(quad, paint, list, opacity)) list.push_quad(quad);
    }
  }
}

float largest_font_size(const domain::Text& text) {
  float m = 0.0F;
  for (const auto& span : text.spans) m = std::max(m, span.style.size);
  return m;
}

void paint_text(const domain::Text& text, const WorldAffine& affine, base::Vec2 size, DrawList& list, float opacity) {
  const float s = affine.y_axis().length();
  if (list.zoom) {
    const float z = *list.zoom;
    const float m = largest_font_size(text);
    // The zoom at which the choice below flips is reported before choosing, so it counts for
    // glyphs and bars alike. Size 12 at scale 0.5 flips at 2 / 6, about 0.33; at zoom 0.25 its
    // size is 1.5, so bars are drawn.
    narrow_zoom_band_at(2.0F / (m * s), z);
    if (z * m * s < 2.0F) {
      for (TextBar bar : text_bars(text, size.x, size.y)) {
        bar.color[3] *= opacity * 0.4F;
        push_min_pixel_bar(list, affine, bar.rect, bar.color, z);
      }
      ++list.simplified;
      return;
    }
  }
  TextDraw draw;
  // The scale goes into the shaping request, so the draw itself needs only a position and the
  // angle of the x axis.
  draw.layout = std::make_shared<const text::ShapeRequest>(text::measure::shape_runs_for(text, size.x, size.y, s));
  for (const auto& span : text.spans) draw.span_colors.push_back(item_color(span.style.color, opacity));
  draw.max_height = size.y;
  draw.position = affine.translation();
  draw.rotation = std::atan2(affine.b, affine.a);
  draw.vertical_align = static_cast<std::uint8_t>(text.vertical_align);
  list.push_text(std::move(draw));
}

}  // namespace node_painting_detail

// The position comes from `affine`; `box` gives only the size, except for paths, which receive it
// whole.
void paint_node(const domain::NodeId& id, const domain::Node& node, const WorldAffine& affine, const Rect& box,
                DrawList& list, float opacity) {
  namespace d = node_painting_detail;
  // An inverted box counts as empty instead of giving a negative size.
  const base::Vec2 size{std::max(box.max_x - box.min_x, 0.0F), std::max(box.max_y - box.min_y, 0.0F)};
  // Kinds without a handler of their own match the generic last one and push nothing, so a new
  // kind compiles but stays undrawn until it gets a handler.
  std::visit(base::Overloaded{
                 [&](const domain::SceneInstance& instance) {
                   const auto radius = d::radii(instance.corner_radius);
                   if (const auto* color = std::get_if<domain::Background::Color>(&instance.background.kind)) {
                     QuadDraw quad = d::box_quad(affine, size, radius);
                     quad.color = item_color(color->color, opacity);
                     list.push_quad(quad);
                   }
                   list.push_instance({affine, instance.scene, size, instance.overrides.digest(),
                                       base::Shared<domain::Overrides>(instance.overrides), opacity});
                   d::paint_box_strokes(instance.strokes, affine, size, radius, list, opacity);
                 },
                 [&](const domain::Frame& frame) {
                   const auto radius = d::radii(frame.corner_radius);
                   d::paint_fills(frame.fill, affine, size, radius, list, opacity);
                   d::paint_box_strokes(frame.strokes, affine, size, radius, list, opacity);
                 },
                 [&](const domain::Image& image) {
                   const auto radius = d::radii(image.corner_radius);
                   list.push_image({image.asset, affine, radius, size, opacity, 1});
                   d::paint_box_strokes(image.strokes, affine, size, radius, list, opacity);
                 },
                 [&](const domain::Text& text) { d::paint_text(text, affine, size, list, opacity); },
                 [&](const domain::Path& path) { list.push_path({affine, box, path, opacity}); },
                 [&](const domain::Note& note) { paint_note_card(id, note, affine, size, list, opacity); },
                 [](const auto&) {},
             },
             node.data.kind);
}

// Draws a local rect at least one pixel thick, fading it by the area it gained. Sizes are judged
// at the power of two at or below the zoom, so the bar stays the same within an octave. At zoom
// 0.3 that is 0.25: a 100 by 2 rect under the identity measures 25 by 0.5 pixels, grows to 100 by
// 4 and keeps half its alpha.
void push_min_pixel_bar(DrawList& list, const WorldAffine& affine, const Rect& rect, std::array<float, 4> color,
                        float zoom) {
  if (!(zoom > 0.0F)) return;
  const float k = std::floor(std::log2(zoom));
  const float low = std::exp2(k);
  const float high = std::exp2(k + 1.0F);
  // The band ends just inside the octave, since a zoom beyond it gives another `k` and possibly
  // another bar.
  raise_zoom_band_low(low * 1.0001F);
  lower_zoom_band_high(high * 0.9999F);
  const base::Vec2 size{std::max(rect.max_x - rect.min_x, 0.0F), std::max(rect.max_y - rect.min_y, 0.0F)};
  const base::Vec2 p{low * affine.x_axis().length() * size.x, low * affine.y_axis().length() * size.y};
  // A side without length would be a division by zero below.
  if (!(p.x > 0.0F) || !(p.y > 0.0F)) return;
  const base::Vec2 g{size.x * std::max(p.x, 1.0F) / p.x, size.y * std::max(p.y, 1.0F) / p.y};
  color[3] *= (size.x * size.y) / (g.x * g.y);
  // Top left of the grown rect in local units, chosen so that the centre stays where it was.
  const base::Vec2 c{(rect.min_x + rect.max_x) / 2.0F - g.x / 2.0F, (rect.min_y + rect.max_y) / 2.0F - g.y / 2.0F};
  QuadDraw quad;
  quad.axes = {affine.a, affine.b, affine.c, affine.d};
  const base::Vec2 origin = affine.translation() + affine.x_axis() * c.x + affine.y_axis() * c.y;
  quad.place = {origin.x, origin.y, g.x, g.y};
  quad.color = color;
  list.push_quad(quad);
}

// Shaping at scale 1 keeps the bars in the node's local units, free of affine, zoom and opacity,
// which lets `paint_text_bars` reuse them across those.
std::vector<TextBar> text_bars(const domain::Text& text, float width, float height) {
  const text::ShapeRequest request = text::measure::shape_runs_for(text, width, height, 1.0F);
  const text::ShapedText shaped =
      text::measure::with_measuring_shaper([&](text::Shaper& shaper) { return shaper.shape(request); });
  float offset = 0.0F;
  // Text 20 high in a box of 50 moves down by 15 for Middle and 30 for Bottom; text taller than
  // the box starts at the top.
  switch (text.vertical_align) {
    case domain::TextVerticalAlign::Top: offset = 0.0F; break;
    case domain::TextVerticalAlign::Middle: offset = std::max(height - shaped.height, 0.0F) / 2.0F; break;
    case domain::TextVerticalAlign::Bottom: offset = std::max(height - shaped.height, 0.0F); break;
  }
  std::vector<TextBar> bars;
  auto flush = [&](std::size_t run, float baseline, float left, float right) {
    if (!(right - left > 0.0F) || run >= text.spans.size()) return;
    const domain::TextSpan& span = text.spans[run];
    // The bar stands on the baseline: at size 20 and baseline 30 it runs from about 19.1 to 30
    // before the offset.
    const float e = 0.54589844F * span.style.size;
    const float top = baseline + offset - e;
    bars.push_back({{left, top, right, top + e}, item_color(span.style.color)});
  };
  const auto& glyphs = shaped.glyphs;
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t j = i;
    float left = glyphs[i].x;
    float right = glyphs[i].x + glyphs[i].advance;
    // Neighbouring glyphs of one run on one baseline share a bar, so a span wrapped over two lines
    // gets two. Min and max are taken because glyphs need not come in left-to-right order.
    while (j + 1 < glyphs.size() && glyphs[j + 1].run == glyphs[i].run && glyphs[j + 1].baseline == glyphs[i].baseline) {
      ++j;
      left = std::min(left, glyphs[j].x);
      right = std::max(right, glyphs[j].x + glyphs[j].advance);
    }
    flush(glyphs[i].run, glyphs[i].baseline, left, right);
    i = j + 1;
  }
  return bars;
}

void paint_text_bars(const domain::Scene& scene, const domain::NodeId& id, const domain::Text& text,
                     const WorldAffine& affine, DrawList& list, float width, float height, float opacity) {
  const float z = list.zoom.value_or(1.0F);
  SceneCacheEntry& entry = scene_cache_entry(scene);
  auto found = entry.text_bars.find(id);
  // Bars are kept per node and rebuilt when the box size differs at all, as wrapping and vertical
  // offset depend on it.
  if (found == entry.text_bars.end() || found->second.width != width || found->second.height != height) {
    found = entry.text_bars.insert_or_assign(id, SceneCacheEntry::Bars{width, height, text_bars(text, width, height)})
                .first;
  }
  // Each bar is copied, so the fading does not build up in the cached one.
  for (TextBar bar : found->second.bars) {
    bar.color[3] *= opacity * 0.4F;
    push_min_pixel_bar(list, affine, bar.rect, bar.color, z);
  }
  // Counts the text once, however many bars it took.
  ++list.simplified;
}

}  // namespace florn::renderer::scene_draw
