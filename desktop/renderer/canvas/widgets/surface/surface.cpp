/*
 * Runs a floating surface: keyboard focus, wheel scrolling, hit testing, the quads behind its
 * content and its placement beside an anchor. Focus is stored as a role, not an index, and looked
 * up again when a key needs it. Hit testing walks the regions backwards so that later ones win,
 * while focus lookup walks forwards. The shadow is measured once from a reference omnibar overlay,
 * then shifted and stretched to fit each surface drawn.
 */
#include "renderer/canvas/widgets/surface/surface.hpp"

#include <algorithm>
#include <cmath>

#include "renderer/canvas/canvas_chrome/omnibar_overlay.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::widgets::surface {

namespace surface_detail {

// std::max and std::min return their first argument when it is NaN, so a NaN would pass through
// the clamps below; it has to become 0 before them.
float nan_as_zero(float value) { return std::isnan(value) ? 0.0F : value; }

// Index of the first region bearing `role`; none when absent.
std::optional<std::size_t> first_index(const std::vector<Region>& regions, std::optional<std::string_view> role) {
  if (!role) return std::nullopt;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (regions[i].role == *role) return i;
  }
  return std::nullopt;
}

KeyAnswer cycle_focus(Surface& surface, bool shift) {
  const std::size_t count = surface.regions.size();
  if (count == 0) {
    surface.focused.reset();
    return KeyAnswer::Handled;
  }
  // A focus whose region is gone counts as no focus: Tab starts at the first region, Shift-Tab at
  // the last. The ends are tested before stepping because the index is unsigned and 0 - 1 would
  // become a huge value.
  const std::optional<std::size_t> at = first_index(surface.regions, surface.focused);
  std::size_t next = 0;
  if (!at) {
    next = shift ? count - 1 : 0;
  } else if (shift) {
    next = *at == 0 ? count - 1 : *at - 1;
  } else {
    next = *at + 1 == count ? 0 : *at + 1;
  }
  surface.focused = surface.regions[next].role;
  return KeyAnswer::Handled;
}

// The strip of the reference omnibar: a 2048-point square view, nothing
// typed, no focus.
constexpr float reference_edge = 2048.0F;
// Starts 16 points from the left and ends at 1982 + 36 = 2018, 30 points above the bottom of the
// reference view. shadow_from subtracts this rectangle, so a mismatch with the strip
// omnibar_overlay lays out would shift or stretch the shadow of each surface.
constexpr Rect reference_strip{{16.0F, 1982.0F}, {108.0F, 36.0F}};

}  // namespace surface_detail

using namespace surface_detail;

// ------------------------------------------------------------------ input

KeyAnswer Surface::key(WidgetKey key, bool shift) {
  if (closed) return KeyAnswer::NotHandled;
  switch (key) {
    case WidgetKey::Tab:
      return cycle_focus(*this, shift);
    case WidgetKey::Escape:
      return KeyAnswer::Close;
    case WidgetKey::Left:
    case WidgetKey::Right:
    case WidgetKey::Home:
    case WidgetKey::End:
    case WidgetKey::Backspace:
    case WidgetKey::Delete:
    case WidgetKey::SelectAll:
      break;
  }
  // Without a focus the lookup runs on a placeholder role, so `focused` is tested as well and a
  // region that happened to match gets no key.
  Region* region = find(focused.value_or(std::string_view{}));
  if (!focused || region == nullptr) return KeyAnswer::NotHandled;
  auto* field = std::get_if<TextField>(&region->kind);
  if (field == nullptr) return KeyAnswer::NotHandled;
  return field->key(key, shift) ? KeyAnswer::Handled : KeyAnswer::NotHandled;
}

bool Surface::scroll(base::Vec2 point, float dx, float dy) {
  if (closed || !rect().contains(point)) return false;
  const std::optional<std::string_view> role = hit(point);
  if (!role) return false;
  Region* region = find_last(*role);
  auto* area = region == nullptr ? nullptr : std::get_if<ScrollArea>(&region->kind);
  if (area == nullptr) return false;
  // Taken but not applied: a NaN would survive the clamps below and stay in the offset for good.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return true;
  area->offset.x = std::min(std::max(area->offset.x + dx, 0.0F), area->max_offset.x);
  area->offset.y = std::min(std::max(area->offset.y + dy, 0.0F), area->max_offset.y);
  return true;
}

void Surface::close() {
  closed = true;
  focused.reset();
  hovered.reset();
  pressed.reset();
}

// ---------------------------------------------------------------- queries

std::optional<std::string_view> Surface::hit(base::Vec2 point) const {
  const base::Vec2 local = point - origin;
  for (auto region = regions.rbegin(); region != regions.rend(); ++region) {
    if (region->rect.contains(local)) return region->role;
  }
  return std::nullopt;
}

// The pointer leads into `regions`, so adding or removing regions may leave it dangling.
const Region* Surface::find(std::string_view role) const {
  for (const Region& region : regions) {
    if (region.role == role) return &region;
  }
  return nullptr;
}

Region* Surface::find(std::string_view role) {
  return const_cast<Region*>(static_cast<const Surface&>(*this).find(role));
}

Region* Surface::find_last(std::string_view role) {
  for (auto region = regions.rbegin(); region != regions.rend(); ++region) {
    if (region->role == role) return &*region;
  }
  return nullptr;
}

// ---------------------------------------------------------------- drawing

scene_draw::QuadDraw fill_quad(const Rect& rect, const std::array<float, 4>& color) {
  scene_draw::QuadDraw quad;
  quad.axes = {1.0F, 0.0F, 0.0F, 1.0F};
  quad.place = {rect.origin.x, rect.origin.y, rect.size.x, rect.size.y};
  quad.color = color;
  return quad;
}

selection::Overlay Surface::overlay(const canvas_chrome::ChromePalette& palette) const {
  selection::Overlay out;
  if (closed || !(size.x > 0.0F) || !(size.y > 0.0F)) return out;
  if (const std::optional<SurfaceShadow>& shadow = surface_shadow(palette)) {
    scene_draw::QuadDraw quad = shadow->quad;
    const float width = std::max(nan_as_zero(size.x + shadow->grow.x), 0.0F);
    const float height = std::max(nan_as_zero(size.y + shadow->grow.y), 0.0F);
    quad.place = {origin.x + shadow->offset.x, origin.y + shadow->offset.y, width, height};
    out.quads.push_back(quad);
  }
  out.quads.push_back(fill_quad(rect(), palette[1]));
  // The border is 1 point wide, or half the side when that is under 2 points: a side of 200 leaves
  // 198 inside, a side of 1 leaves 0.
  const base::Vec2 inset{std::min(size.x, 2.0F) * 0.5F, std::min(size.y, 2.0F) * 0.5F};
  const base::Vec2 inner{std::max(size.x - 2.0F * inset.x, 0.0F), std::max(size.y - 2.0F * inset.y, 0.0F)};
  out.quads.push_back(fill_quad(Rect{origin + inset, inner}, palette[0]));
  return out;
}

std::optional<SurfaceShadow> shadow_from(const selection::Overlay& reference, const Rect& strip) {
  for (const scene_draw::QuadDraw& quad : reference.quads) {
    if (!(quad.softness > 0.0F)) continue;
    SurfaceShadow shadow;
    shadow.offset = {quad.place[0] - strip.origin.x, quad.place[1] - strip.origin.y};
    shadow.grow = {quad.place[2] - strip.size.x, quad.place[3] - strip.size.y};
    shadow.quad = quad;
    return shadow;
  }
  return std::nullopt;
}

const std::optional<SurfaceShadow>& surface_shadow(const canvas_chrome::ChromePalette& palette) {
  // Never destroyed: surfaces may be drawn while the process winds down.
  static const auto* const shadow = new std::optional<SurfaceShadow>([&palette] {
    camera::Camera2d view;
    view.center = {reference_edge * 0.5F, reference_edge * 0.5F};
    view.viewport = {reference_edge, reference_edge};
    view.zoom = 1.0F;
    canvas_chrome::ChromeLayout frame;
    frame.width = reference_edge;
    frame.height = reference_edge;
    frame.scale = 1.0F;
    const selection::Overlay reference = canvas_chrome::omnibar_overlay(
        view, frame, canvas_chrome::OmnibarState{}, palette, [](std::string_view, std::string_view, float) {
          return 0.0F;
        });
    return shadow_from(reference, reference_strip);
  }());
  return *shadow;
}

// -------------------------------------------------------------- placement

AxisPlacement place_axis(float anchor, float top, float area, float natural) {
  const float room = std::max(nan_as_zero(area), 0.0F);
  const float size = std::min(nan_as_zero(natural), room);
  float position = anchor;
  if (area < position + size) position = top - size;
  position = std::min(std::max(position, 0.0F), area - size);
  return AxisPlacement{position, size};
}

Rect place_beside(const Anchor& anchor, base::Vec2 natural, const Rect& area) {
  const base::Vec2 at = anchor.point - area.origin;
  const AxisPlacement x = place_axis(at.x, at.x, area.size.x, natural.x);
  // Vertically the two starting points differ by the anchor's height: the widget opens below the
  // marked item or ends at its top, and does not cover it unless the clamp pushes it there.
  const AxisPlacement y = place_axis(at.y + anchor.height, at.y, area.size.y, natural.y);
  return Rect{{x.position + area.origin.x, y.position + area.origin.y}, {x.size, y.size}};
}

}  // namespace florn::renderer::widgets::surface
