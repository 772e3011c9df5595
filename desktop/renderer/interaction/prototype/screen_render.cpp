/*
 * Fits a screen into a view, maps between pixels and scene points, advances playback and finds
 * what a point hits. A clock value enters through advance_playback, which steps either a settling
 * scroll or a transition and then fades the scroll indicators in the same draw list. A settling
 * scroll works from two things: a plan of where nodes stood when the list was collected, and the
 * list as collected. Each step compares the nodes' current positions with the plan and writes the
 * shifted result into the shown list. Hit tests use the same centre, scale, offsets and overlay
 * placements as the drawing, so these must be kept in step.
 */
#include "renderer/interaction/prototype/screen_render.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "renderer/interaction/prototype/playback/interpolate.hpp"

namespace florn::renderer::prototype {
namespace screen_render_detail {

// Sides up to this size count as having no extent, which keeps the divisions in the fit away from
// zero.
constexpr float kEpsilon = 1.1920929e-7F;

// At least 1; NaN counts as 1.
float at_least_one(float value) { return value >= 1.0F ? value : 1.0F; }

}  // namespace screen_render_detail

// Picks the largest scale at which the bounds fit both sides of the view. Clamped fits stay within
// 0.02 and 256; unclamped ones may take any positive finite scale.
ScreenFit fit_screen(const std::optional<domain::Bounds>& bounds, float width, float height, bool clamped) {
  using screen_render_detail::kEpsilon;
  ScreenFit fit;
  fit.viewport = {screen_render_detail::at_least_one(width), screen_render_detail::at_least_one(height)};
  if (!bounds) return fit;
  fit.centre = {(bounds->min_x + bounds->max_x) / 2.0F, (bounds->min_y + bounds->max_y) / 2.0F};
  // Inverted bounds, with a maximum below the minimum, count as zero extent.
  const float w = std::max(bounds->max_x - bounds->min_x, 0.0F);
  const float h = std::max(bounds->max_y - bounds->min_y, 0.0F);
  if (clamped) {
    if (w <= kEpsilon && h <= kEpsilon) return fit;
    // With one flat side the other decides: bounds of 100 by 0 in a view of 200 by 200 get scale
    // 2, since the flat side's quotient is huge.
    const float s = std::min(fit.viewport.x / std::max(w, kEpsilon), fit.viewport.y / std::max(h, kEpsilon));
    fit.scale = std::isfinite(s) ? std::clamp(s, 0.02F, 256.0F) : 1.0F;
    return fit;
  }
  // Unlike the clamped case, one flat side is enough here to keep the default scale.
  if (w <= kEpsilon || h <= kEpsilon) return fit;
  const float s = std::min(fit.viewport.x / w, fit.viewport.y / h);
  fit.scale = s > 0.0F && std::isfinite(s) ? s : 1.0F;
  return fit;
}

// Inverse of pixel_of, and it divides by the scale, which must not be zero. With centre (187.5,
// 406), scale 2 and a view of 750 by 1624, pixel (0, 0) gives scene point (0, 0).
base::Vec2 PrototypeScreenRender::scene_point(base::Vec2 q) const {
  return {centre.x + (q.x - viewport.x * 0.5F) / scale, centre.y + (q.y - viewport.y * 0.5F) / scale};
}

base::Vec2 PrototypeScreenRender::pixel_of(base::Vec2 p) const {
  return {(p.x - centre.x) * scale + viewport.x / 2.0F, (p.y - centre.y) * scale + viewport.y / 2.0F};
}

// The clock is in milliseconds. A scroll animation takes precedence: while one is set, a
// transition is not advanced. The indicators are faded last because the steps before may rewrite
// or replace the list.
void PrototypeScreenRender::advance_playback(std::uint64_t clock) {
  if (scroll_animation) {
    playback::step_scroll_settle(*this, clock);
  } else if (transition) {
    // A zero duration ends at once, which also avoids dividing by zero below.
    bool finished = transition->duration_ms == 0;
    if (!finished) {
      const double ratio = static_cast<double>(clock) / static_cast<double>(transition->duration_ms);
      const float t = std::min(static_cast<float>(std::min(ratio, 1.0)), 1.0F);
      const float e = playback::eased(transition->easing, t);
      finished = e >= 1.0F;
      if (!finished) playback::draw_transition_frame(list.make_mut(), *transition, e);
    }
    if (finished) {
      // The finished frame is the target list itself, not an interpolated one, and it has to be
      // taken before the transition is released.
      list = transition->target;
      transition.reset();
    }
  }
  // Indicators: fully visible for 500 ms after the last scroll activity,
  // then gone over 300 ms.
  std::uint64_t quiet = 0;
  // A clock that runs backwards, such as one restarted at 0, adds no quiet time.
  const std::uint64_t step = clock > clock_ms ? clock - clock_ms : 0;
  // On overflow the quiet time stays at its maximum instead of wrapping round, which would make
  // the indicators visible again.
  if (__builtin_add_overflow(quiet_ms, step, &quiet)) quiet = std::numeric_limits<std::uint64_t>::max();
  quiet_ms = quiet;
  clock_ms = clock;
  const double gone = static_cast<double>(quiet > 500 ? quiet - 500 : 0);
  // After 650 quiet milliseconds 150 of the 300 have passed and the fade is 0.5; from 800 on it is
  // 0.
  const float fade = static_cast<float>(std::clamp(1.0 - gone / 300.0, 0.0, 1.0));
  playback::fade_scroll_indicators(list.make_mut(), scroll_animation.has_value() || transition != nullptr, fade);
}

std::optional<hit::PrototypeHit> PrototypeScreenRender::hit_at_screen_point(const domain::Document& document, float x,
                                                                            float y) const {
  // NaN would pass the range check below, because its comparisons are all false.
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  if (x < 0.0F || y < 0.0F || x >= viewport.x || y >= viewport.y) return std::nullopt;
  const domain::Scene* scene = document.scene(screen_scene(screen));
  if (scene == nullptr) return std::nullopt;
  const auto drawn = document.drawn(*scene, domain::Overrides{});
  const base::Vec2 q = scene_point({x, y});
  if (overlays.empty()) return hit::prototype_hit_test(*drawn, root, scrolls, q.x, q.y);
  // While an overlay is open, just the last one takes hits. The point is moved back through its
  // placement: with (-712.5, 306), the point (187.5, 406) becomes (900, 100) in the scene.
  const base::Vec2 inner = overlays.back().transform.inverse().transform_point(q);
  return hit::prototype_hit_test(*drawn, overlays.back().root, scrolls, inner.x, inner.y);
}

std::optional<hit::PrototypeHit> PrototypeScreenRender::hit_node(const domain::Document& document,
                                                                 const domain::NodeId& node) const {
  const domain::Scene* scene = document.scene(screen_scene(screen));
  if (scene == nullptr) return std::nullopt;
  const auto drawn = document.drawn(*scene, domain::Overrides{});
  return hit::prototype_hit_for(*drawn, overlays.empty() ? root : overlays.back().root, node, scrolls);
}

}  // namespace florn::renderer::prototype

namespace florn::renderer::prototype::playback {
namespace scroll_settle_detail {

// The upper limit is applied last, so it wins even where it is negative.
base::Vec2 clamp_offset(base::Vec2 offset, base::Vec2 max) {
  return {std::min(std::max(offset.x, 0.0F), max.x), std::min(std::max(offset.y, 0.0F), max.y)};
}

// The placement a node is drawn under: the last open overlay whose root is
// the node or one of its ancestors, else the screen root's identity.
base::Affine2 layer_placement(const domain::Scene& scene, const std::vector<OverlayPlacement>& overlays,
                              const domain::NodeId& node) {
  if (overlays.empty()) return {};
  std::set<domain::NodeId> chain;
  std::optional<domain::NodeId> at = node;
  // The step limit keeps a loop in the parent links from running forever.
  for (std::size_t steps = 0; at && steps <= scene.nodes().size(); ++steps) {
    chain.insert(*at);
    const domain::Node* current = scene.node(*at);
    if (current == nullptr) break;
    at = current->parent;
  }
  for (auto overlay = overlays.rbegin(); overlay != overlays.rend(); ++overlay) {
    if (chain.contains(overlay->root)) return overlay->transform;
  }
  return {};
}

// The thumbs of the animated frame's indicators travel along their track.
void move_thumbs(scene_draw::DrawList& list, const scene_draw::DrawList& collected, const scene_draw::NodeSpan& span,
                 const ScrollSettle& settle, base::Vec2 now, const base::Affine2& frame_world, base::Vec2 delta) {
  const base::Vec2 clamped_now = clamp_offset(now, settle.max);
  const base::Vec2 clamped_then = clamp_offset(settle.collected, settle.max);
  // A frame with little or no scroll range would otherwise divide by zero.
  const base::Vec2 divisor{settle.max.x > 1.0F ? settle.max.x : 1.0F, settle.max.y > 1.0F ? settle.max.y : 1.0F};
  for (std::uint64_t i = span.before.quads; i < span.after.quads; ++i) {
    scene_draw::QuadDraw& thumb = list.quads.at(i);
    // The quad starts again from its collected state, so repeated steps do not add up their
    // motion.
    thumb = collected.quads.at(i);
    const float width = thumb.place[2];
    const float height = thumb.place[3];
    base::Vec2 track{0, 0};
    // A thumb wider than tall travels horizontally; a square one counts as vertical. With a frame
    // height of 400, a thumb of 100 and a range of 600, scrolling by 120 moves it 300 * 120 / 600
    // = 60.
    if (width > height) {
      track.x = (settle.size.x - width) * (clamped_now.x - clamped_then.x) / divisor.x;
    } else {
      track.y = (settle.size.y - height) * (clamped_now.y - clamped_then.y) / divisor.y;
    }
    // The travel is transformed as a vector, so the frame's rotation and scale apply but its
    // position does not.
    const base::Vec2 motion = frame_world.transform_vector(track);
    thumb.place[0] += motion.x + delta.x;
    thumb.place[1] += motion.y + delta.y;
  }
}

}  // namespace scroll_settle_detail

void fade_scroll_indicators(scene_draw::DrawList& list, bool animating, float fade) {
  if (list.scroll_bars) {
    for (const auto& [quad, always] : **list.scroll_bars) {
      if (quad >= list.quads.size()) continue;
      const float value = always != 0 ? 1.0F : fade;
      float& alpha = list.quads[quad].color[3];
      // During an animation the fade scales the alpha already in the quad; otherwise it replaces
      // it, so repeated calls do not darken it further.
      alpha = animating ? alpha * value : value;
    }
  }
  // Quad indices count within their own list, so nested layers are handled with their own bars.
  for (scene_draw::LayerDraw& layer : list.layers) fade_scroll_indicators(layer.content.make_mut(), animating, fade);
}

void step_scroll_settle(PrototypeScreenRender& render, std::uint64_t clock_ms) {
  if (!render.scroll_animation) return;
  const ScrollSettle& settle = **render.scroll_animation;
  // The offset holds for 80 ms and then settles within 200 ms. At 180 ms x is 0.5 and the eased
  // value is 2 * 0.5 - 0.25 = 0.75; at 280 ms it is exactly 1.
  const float x = std::min(static_cast<float>(clock_ms > 80 ? clock_ms - 80 : 0) / 200.0F, 1.0F);
  const float e = std::fma(-x, x, 2.0F * x);
  const base::Vec2 offset{settle.start.x * (1.0F - e) + settle.settle.x * e,
                          settle.start.y * (1.0F - e) + settle.settle.y * e};
  // The new offset must be stored before the plan is applied, which reads it from here.
  render.scrolls.set(settle.frame, offset.x, offset.y);
  apply_scroll_plan(render.list.make_mut(), *settle.list, settle.plan, settle, render.scrolls);
  if (e >= 1.0F) render.scroll_animation.reset();
}

// Records the placement of each node whose world transform is known, as the baseline for later
// steps. The offsets passed must therefore be those the list was collected with, or the first step
// would shift everything.
ScrollPlan scroll_plan(const domain::Scene& scene, const layout::Resolved& layout,
                       const std::vector<OverlayPlacement>& overlays, const scroll::ScrollOffsets& offsets,
                       const scene_draw::DrawList& list) {
  ScrollPlan plan;
  if (list.node_spans) {
    const auto& spans = **list.node_spans;
    for (std::uint64_t record = 0; record < spans.size(); ++record) {
      const domain::NodeId& node = spans[record].node;
      const auto world = offsets.world_of(scene, layout, node);
      if (!world) continue;
      const base::Affine2 placement = scroll_settle_detail::layer_placement(scene, overlays, node);
      plan.entries.push_back({placement * *world, record, placement});
    }
  }
  // Record numbers are valid within one list, so a layer gets its own plan, stored with its index.
  for (std::uint64_t layer = 0; layer < list.layers.size(); ++layer) {
    plan.nested.emplace_back(layer, scroll_plan(scene, layout, overlays, offsets, *list.layers[layer].content));
  }
  return plan;
}

void apply_scroll_plan(scene_draw::DrawList& list, const scene_draw::DrawList& collected, const ScrollPlan& plan,
                       const ScrollSettle& settle, const scroll::ScrollOffsets& offsets) {
  for (const ScrollPlanEntry& entry : plan.entries) {
    const scene_draw::NodeSpan& span = (**collected.node_spans).at(entry.record);
    const auto world = offsets.world_of(settle.scene, *settle.layout, span.node);
    if (!world) continue;
    const base::Vec2 now = entry.overlay.transform_point(world->translation());
    const base::Vec2 then = entry.placement.translation();
    // The shift is measured from the baseline, not the previous step. A row collected at y 100
    // with offset 0 stands at -20 after scrolling by 120, a shift of -120.
    const base::Vec2 delta{now.x - then.x, now.y - then.y};
    // The animated frame's own indicators also travel along their track, so they are not treated
    // like ordinary content.
    if (span.scroll_indicators != 0 && span.node == settle.frame) {
      scroll_settle_detail::move_thumbs(list, collected, span, settle, offsets.of(settle.frame), *world, delta);
      continue;
    }
    interpolate_node(list, collected, entry.record, std::nullopt, 0.0F, delta, 1.0F);
  }
  for (const auto& [layer, nested] : plan.nested) {
    // Both lists are entered at the same index, so the shown list must keep the layer structure it
    // was collected with.
    apply_scroll_plan(list.layers.at(layer).content.make_mut(), *collected.layers.at(layer).content, nested, settle,
                      offsets);
  }
}

}  // namespace florn::renderer::prototype::playback
