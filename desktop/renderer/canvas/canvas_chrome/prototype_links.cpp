/*
 * Turns the interactions of a scene's nodes into link records, then paints those records.
 * `prototype_links` maps a node's bounds to the screen, picks a target for an interaction and
 * settles the end points; `prototype_overlay` calls it and adds marks, lines, heads and pills to
 * one overlay. The records hold device pixels, with point sizes already multiplied by the layout's
 * scale, so the drawing code must not scale them again. Both stop early with an empty result when
 * the zoom is too small.
 */
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "domain/scene/scene_kind.hpp"
#include "renderer/canvas/canvas_chrome/internal/chrome_canvas.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::canvas_chrome {
namespace prototype_links_detail {

using scene_draw::Rect;

// The zoom is tested as `!(zoom > min_zoom)`, so a NaN zoom is turned away along with zero and
// negative ones.
constexpr float min_zoom = 1.19209e-7F;

// Edges that just touch count as an overlap, so a rectangle without width or height can still be
// found on the canvas.
bool overlaps(const Rect& a, const Rect& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// The corners are sorted again after the mapping, so min stays at or below max even if the view
// flips an axis.
Rect screen_rect(const camera::Camera2d& view, const Rect& world) {
  const base::Vec2 a = view.scene_to_screen({world.min_x, world.min_y});
  const base::Vec2 b = view.scene_to_screen({world.max_x, world.max_y});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

base::Vec2 centre(const Rect& r) { return {(r.min_x + r.max_x) / 2.0F, (r.min_y + r.max_y) / 2.0F}; }

// Where the segment from the rectangle's centre towards `towards` leaves it.
base::Vec2 exit_point(const Rect& rect, base::Vec2 towards) {
  const base::Vec2 c = centre(rect);
  const float hw = (rect.max_x - rect.min_x) / 2.0F;
  const float hh = (rect.max_y - rect.min_y) / 2.0F;
  const float dx = towards.x - c.x;
  const float dy = towards.y - c.y;
  // `t` is the share of the way to `towards` at which the nearer pair of sides is met. For the
  // rectangle 500..875 by 0..812 and the point (120, 55), the centre is (687.5, 406) and t =
  // min(187.5 / 567.5, 406 / 351) ≈ 0.33, which gives x = 500. The 0.001 floor avoids a division
  // by zero when the point is level with the centre or straight above or below it.
  float t = std::min(hw / std::max(std::abs(dx), 0.001F), hh / std::max(std::abs(dy), 0.001F));
  // A rectangle without area, or with NaN sides, gives its centre. The negated comparisons are
  // what catch NaN.
  if (!(hw > 0.0F) || !(hh > 0.0F)) t = 0.0F;
  return {c.x + dx * t, c.y + dy * t};
}

// The node a navigation or overlay opens; none for the actions that draw
// no link, and `back` set for a back navigation.
struct LinkTarget {
  std::optional<domain::NodeId> node;
  bool back = false;
};

// An empty result means that the action draws nothing. A `LinkTarget` with an empty `node` comes
// only with `back` set, so a caller must test `back` before it reads the node.
std::optional<LinkTarget> link_target(const domain::Action& action) {
  if (const auto* open = std::get_if<domain::Action::OpenOverlay>(&action.kind)) return LinkTarget{open->overlay};
  const auto* navigate = std::get_if<domain::Action::Navigate>(&action.kind);
  if (navigate == nullptr) return std::nullopt;
  if (const auto* artboard = std::get_if<domain::InteractionTarget::Artboard>(&navigate->to.kind)) {
    return LinkTarget{artboard->node};
  }
  if (std::holds_alternative<domain::InteractionTarget::Back>(navigate->to.kind)) return LinkTarget{std::nullopt, true};
  return std::nullopt;
}

}  // namespace prototype_links_detail

std::vector<PrototypeLink> prototype_links(const domain::Scene& scene, const camera::Camera2d& view,
                                           const ChromeLayout& layout, const TextMeasure& measure) {
  namespace d = prototype_links_detail;
  std::vector<PrototypeLink> links;
  const float s = layout.scale;
  if (!(view.zoom > d::min_zoom)) return links;
  // The layout is resolved once here and handed to each bounds lookup below, rather than looked up
  // again for every node.
  const auto resolved = layout::of(scene);
  const bool flat = scene.kind() == domain::SceneKind::TwoD;
  // Panel widths and the 48 point top bar are in points and need the scale; `width` and `height`
  // are device pixels already. At scale 2 the area starts at y = 96, so a node that ends at y = 80
  // has no links.
  const d::Rect area{layout.left_panel * s, 48.0F * s, layout.width - layout.right_panel * s, layout.height};
  // A node without bounds and a node outside the area give the same empty result. For a
  // destination that means a deleted frame and one off screen both end up with a pill.
  const auto on_canvas = [&](const domain::NodeId& id) -> std::optional<d::Rect> {
    if (!flat) return std::nullopt;
    const auto world = scene_draw::world_bounds(scene, *resolved, id);
    if (!world) return std::nullopt;
    const d::Rect rect = d::screen_rect(view, *world);
    if (!d::overlaps(rect, area)) return std::nullopt;
    return rect;
  };
  for (const auto& entry : scene.nodes()) {
    const domain::Node& node = *entry.node;
    if (!node.visible || node.interactions.empty()) continue;
    const auto source = on_canvas(node.id);
    if (!source) continue;
    // The height and the two stub ends belong to the source, not to the interaction. Two pills
    // from one node therefore lie at the same place.
    const float mid_y = (source->min_y + source->max_y) / 2.0F;
    const float right = source->max_x + 26.0F * s;
    const float left = source->min_x - 32.0F * s;
    for (const domain::Interaction& interaction : node.interactions) {
      const auto target = d::link_target(interaction.action);
      if (!target) continue;
      PrototypeLink link;
      link.source = node.id;
      link.stroke_width = 1.5F * s;
      link.scale = s;
      // This case must come first and leave the loop body, since a back target has no node and the
      // code below dereferences it.
      if (target->back) {
        link.label = LinkLabel::Back;
        link.start = {source->min_x, mid_y};
        link.end = {left, mid_y};
        links.push_back(std::move(link));
        continue;
      }
      link.has_destination = true;
      link.destination = *target->node;
      if (const auto destination = on_canvas(link.destination)) {
        link.destination_rect = destination;
        // The centres decide which side the line leaves from. With equal x the right edge is
        // taken.
        const bool leftwards = d::centre(*destination).x < d::centre(*source).x;
        link.start = {leftwards ? source->min_x : source->max_x, mid_y};
        // The exit point depends on where the line starts, so `start` has to be set before `end`.
        link.end = d::exit_point(*destination, link.start);
      } else {
        // The lookup gives null for a deleted node. Its name then stays empty, and the pill is
        // still drawn with its 32 points of padding.
        const domain::Node* gone = scene.node(link.destination);
        link.label = LinkLabel::Name;
        link.name = gone != nullptr ? single_line(gone->name) : std::string();
        // The font size is scaled before measuring, so the width is in device pixels. The 32
        // points are 24 in front of the text, where `pill` puts the icon, and 8 after it.
        const float width = measure(link.name, "Inter", 11.0F * s) + 32.0F * s;
        link.pill = d::Rect{right, mid_y - 11.0F * s, right + width, mid_y + 11.0F * s};
        link.start = {source->max_x, mid_y};
        link.end = {right, mid_y};
      }
      links.push_back(std::move(link));
    }
  }
  return links;
}

std::array<float, 4> selection_color(const application::themes::Palette& palette) {
  return {renderer::colour_unit(palette[50]), renderer::colour_unit(palette[51]), renderer::colour_unit(palette[52]), 1.0F};
}

scene_draw::Rect pill(selection::Overlay& overlay, const camera::Camera2d& view, float scale,
                      const std::array<float, 4>& color, const scene_draw::Rect& rect, std::string_view text,
                      bool play) {
  // This canvas writes to the caller's overlay, so a pill can be added between the caller's own
  // drawing calls.
  internal::ChromeCanvas canvas(view, overlay);
  const internal::Color white{1, 1, 1, 1};
  canvas.rect(rect, color);
  // The icon spans 8 to 20 points from the left edge and the text starts at 24. In a pill 22
  // points high the 12 point icon has 5 above and 5 below. Callers must size `rect` for these
  // insets, as nothing here cuts the text.
  canvas.icon(play ? "play" : "arrow-right", 12.0F * scale, {rect.min_x + 8.0F * scale, rect.min_y + 5.0F * scale},
              white);
  canvas.text(text::ShapeRequest::plain(std::string(text), "Inter", 11.0F * scale),
              {rect.min_x + 24.0F * scale, rect.min_y + 4.0F * scale}, white);
  return rect;
}

selection::Overlay prototype_overlay(const domain::Scene& scene, const camera::Camera2d& view,
                                     const ChromeLayout& layout, const application::themes::Palette& palette,
                                     const std::optional<domain::NodeId>& start_frame, const TextMeasure& measure) {
  namespace d = prototype_links_detail;
  selection::Overlay overlay;
  const float s = layout.scale;
  if (!(view.zoom > d::min_zoom)) return overlay;
  const std::array<float, 4> color = selection_color(palette);
  internal::ChromeCanvas canvas(view, overlay);

  if (start_frame) {
    const domain::Node* frame = scene.node(*start_frame);
    // A start frame that is no longer in the scene, or has no bounds, just loses its pill; the
    // links are still drawn.
    const auto world = frame != nullptr ? scene_draw::world_bounds(scene, *start_frame) : std::nullopt;
    if (world) {
      const d::Rect on_screen = d::screen_rect(view, *world);
      const std::string text = single_line(frame->name);
      const float width = measure(text, "Inter", 11.0F * s) + 36.0F * s;
      // The pill ends 26 points above the frame and is 22 high, so at scale 1 a frame at y = 0 has
      // its pill from −48 to −26.
      const float bottom = on_screen.min_y - 26.0F * s;
      pill(overlay, view, s, color, {on_screen.min_x, bottom - 22.0F * s, on_screen.min_x + width, bottom}, text,
           true);
    }
  }

  // Paths take their paints as sRGB, quads their colours as the same
  // encoded values: both come out in the selection colour.
  const domain::Rgba ink{palette[50] / 255.0F, palette[51] / 255.0F, palette[52] / 255.0F, 1.0F};
  for (const PrototypeLink& link : prototype_links(scene, view, layout, measure)) {
    const float mark = 8.0F * s;
    canvas.rect({link.start.x - mark / 2, link.start.y - mark / 2, link.start.x + mark / 2, link.start.y + mark / 2},
                color);
    domain::Path line;
    const base::Vec2 ends[2] = {link.start, link.end};
    line.subpaths = {domain::Subpath::polyline(ends, false)};
    line.strokes = {domain::Stroke::solid(ink, link.stroke_width)};
    canvas.path(std::move(line), {});
    // The pill takes the place of the arrowhead, so the rest of the loop is skipped. `pill` is
    // tested as well because it is dereferenced here.
    if (link.label == LinkLabel::Name && link.pill) {
      pill(overlay, view, s, color, *link.pill, link.name, false);
      continue;
    }
    const float dx = link.end.x - link.start.x;
    const float dy = link.end.y - link.start.y;
    const float len = std::hypot(dx, dy);
    // A link of zero length points right, which avoids a division by zero and still gives the head
    // a shape.
    const base::Vec2 dir = len > 0.0F ? base::Vec2{dx / len, dy / len} : base::Vec2{1, 0};
    const base::Vec2 normal{-dir.y, dir.x};
    // The tip lies on the link's end and the two wings 5 points behind it, 4 to either side. For a
    // back stub that ends at (−12, 55) at scale 1, the direction is (−1, 0) and the wings are (−7,
    // 51) and (−7, 59).
    const base::Vec2 head[3] = {
        {link.end.x - 5.0F * s * dir.x + 4.0F * s * normal.x, link.end.y - 5.0F * s * dir.y + 4.0F * s * normal.y},
        link.end,
        {link.end.x - 5.0F * s * dir.x - 4.0F * s * normal.x, link.end.y - 5.0F * s * dir.y - 4.0F * s * normal.y}};
    domain::Path arrow;
    // A link to a node has a closed, filled head; a back stub has an open, stroked one.
    if (link.has_destination) {
      arrow.subpaths = {domain::Subpath::polyline(head, true)};
      arrow.fill = domain::Paint::one(ink);
    } else {
      arrow.subpaths = {domain::Subpath::polyline(head, false)};
      arrow.strokes = {domain::Stroke::solid(ink, link.stroke_width)};
    }
    canvas.path(std::move(arrow), {});
  }
  return overlay;
}

}  // namespace florn::renderer::canvas_chrome
