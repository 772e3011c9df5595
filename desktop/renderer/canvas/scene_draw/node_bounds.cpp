/*
 * Computes where nodes land in world space and how far their pixels reach. Placement multiplies
 * affines from the root down, taking each node's position from the layout, and bounds then grow
 * the transformed box by effects and strokes. Two measures of effect reach coexist: a smaller
 * counted one used by the visual bounds, and a full drawn one that `layer_rect` tops up to. The
 * subtree walks use explicit stacks and unite each node's rect into an optional that stays empty
 * until a box is found.
 */
#include "renderer/canvas/scene_draw/node_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/variant/overloaded.hpp"
#include "domain/scene/scene_kind.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::scene_draw {

// ------------------------------------------------------------ rect helpers

Rect unite(const Rect& a, const Rect& b) {
  return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
          std::max(a.max_y, b.max_y)};
}

// An empty accumulator takes `rect` as it is. Starting from a zero rect instead would drag the
// origin into every union.
void unite_into(std::optional<Rect>& accumulator, const Rect& rect) {
  accumulator = accumulator ? unite(*accumulator, rect) : rect;
}

// Edges are inclusive, so rects that only touch intersect, and `intersection` can return a rect of
// zero area: 0 to 10 against 10 to 20 gives 10 to 10.
bool intersects(const Rect& a, const Rect& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  if (!intersects(a, b)) return std::nullopt;
  return Rect{std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y), std::min(a.max_x, b.max_x),
              std::min(a.max_y, b.max_y)};
}

// A negative `by` shrinks the rect and may turn it inside out, as nothing here clamps it.
Rect grow(const Rect& rect, float by) { return {rect.min_x - by, rect.min_y - by, rect.max_x + by, rect.max_y + by}; }

bool contains(const Rect& outer, const Rect& inner) {
  return outer.min_x <= inner.min_x && outer.min_y <= inner.min_y && outer.max_x >= inner.max_x &&
         outer.max_y >= inner.max_y;
}

float axis_scale(const WorldAffine& affine) {
  const float x = affine.x_axis().length();
  const float y = affine.y_axis().length();
  // `std::max` returns its first argument when a comparison with NaN fails, so a NaN x would win
  // over a good y. A NaN y already loses to x, which means the result is NaN only when both are.
  // Otherwise the larger axis counts: scales of 2 and 3 give 3.
  if (std::isnan(x)) return y;
  return std::max(x, y);
}

// --------------------------------------------------------------- placement

std::optional<Rect> laid_out_box(const domain::Node& node, const domain::layout::Resolved& layout) {
  if (!scroll::has_own_box(node)) return std::nullopt;
  return laid_out_box_from(node, layout.get(node.id));
}

std::optional<Rect> laid_out_box_from(const domain::Node& node,
                                      const std::optional<domain::layout::ResolvedFrame>& frame) {
  if (!frame || !scroll::has_own_box(node)) return std::nullopt;
  // The box is in the node's own space and starts at the frame's `origin`. The frame's `x` and `y`
  // are its place in the parent and go into the affine instead, so adding them here would count
  // them twice.
  return Rect{frame->origin.x, frame->origin.y, frame->origin.x + frame->width, frame->origin.y + frame->height};
}

WorldAffine place_node(const WorldAffine& parent, const domain::Node& node, const domain::layout::Resolved& layout) {
  return place_node_from(parent, node, layout.get(node.id));
}

WorldAffine place_node_from(const WorldAffine& parent, const domain::Node& node,
                            const std::optional<domain::layout::ResolvedFrame>& frame) {
  WorldAffine local = node.transform.to_affine_2d();
  // The layout overrides only the translation; rotation and scale still come from the node. A node
  // the layout did not place keeps its own translation.
  if (frame) {
    local.e = frame->x;
    local.f = frame->y;
  }
  return parent * local;
}

// Gives one record per effect in the same order. Disabled effects are kept with their flag at 0,
// so indices match the input.
std::vector<EffectRecord> effect_records(std::span<const domain::Effect> effects) {
  std::vector<EffectRecord> records;
  records.reserve(effects.size());
  for (const domain::Effect& effect : effects) {
    records.push_back(std::visit(
        base::Overloaded{
            [](const domain::Effect::DropShadow& e) {
              return EffectRecord{EffectRecord::DropShadow, static_cast<std::uint8_t>(e.enabled), e.offset.x,
                                  e.offset.y, e.blur, e.spread, {e.color.red, e.color.green, e.color.blue, e.color.alpha}};
            },
            [](const domain::Effect::InnerShadow& e) {
              return EffectRecord{EffectRecord::InnerShadow, static_cast<std::uint8_t>(e.enabled), e.offset.x,
                                  e.offset.y, e.blur, e.spread, {e.color.red, e.color.green, e.color.blue, e.color.alpha}};
            },
            [](const domain::Effect::LayerBlur& e) {
              // Blurs have no offset, so the radius takes the slot that holds the x offset of a
              // shadow; a reader must look at the kind first.
              return EffectRecord{EffectRecord::LayerBlur, static_cast<std::uint8_t>(e.enabled), e.radius, 0, 0, 0, {}};
            },
            [](const domain::Effect::BackgroundBlur& e) {
              return EffectRecord{EffectRecord::BackgroundBlur, static_cast<std::uint8_t>(e.enabled), e.radius, 0, 0, 0, {}};
            },
        },
        effect.kind));
  }
  return records;
}

// Describes the space the node sits in, not the node itself: affine, opacity and visibility come
// from its ancestors alone. Callers apply `place_node` for the node on top of it. The result is
// none for an unknown id, a missing ancestor or a parent cycle.
std::optional<NodeFrame> node_frame(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                    const domain::NodeId& id) {
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return std::nullopt;
  std::vector<const domain::Node*> chain;
  const std::size_t limit = scene.nodes().size();
  std::optional<domain::NodeId> parent = node->parent;
  while (parent) {
    if (chain.size() >= limit) return std::nullopt;  // a parent cycle
    const domain::Node* ancestor = scene.node(*parent);
    if (ancestor == nullptr) return std::nullopt;
    chain.push_back(ancestor);
    parent = ancestor->parent;
  }
  NodeFrame frame;
  // The chain was collected from the nearest parent upwards, so it is read backwards to multiply
  // from the root down.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const domain::Node& ancestor = **it;
    frame.affine = place_node(frame.affine, ancestor, layout);
    // Clamping at each level keeps an opacity above 1 from making up for a fainter one below: 2
    // and then 0.5 gives 0.5, where a single clamp at the end would give 1.
    frame.opacity = std::clamp(frame.opacity * ancestor.opacity, 0.0F, 1.0F);
    frame.visible = frame.visible && ancestor.visible && !ancestor.mask;
  }
  return frame;
}

// ----------------------------------------------------------------- bounds

Rect transformed_bounds(const WorldAffine& affine, const Rect& rect) {
  // All four corners are needed because rotation or skew can make any of them the extreme. A
  // square of side 10 turned by 45 degrees has bounds about 14.1 wide.
  const base::Vec2 corners[4] = {
      affine.transform_point({rect.min_x, rect.min_y}), affine.transform_point({rect.max_x, rect.min_y}),
      affine.transform_point({rect.min_x, rect.max_y}), affine.transform_point({rect.max_x, rect.max_y})};
  Rect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const base::Vec2& c : corners) {
    out.min_x = std::min(out.min_x, c.x);
    out.min_y = std::min(out.min_y, c.y);
    out.max_x = std::max(out.max_x, c.x);
    out.max_y = std::max(out.max_y, c.y);
  }
  return out;
}

namespace node_bounds_detail {

// The largest reach the visual bounds give effects: drop shadows and layer blurs.
float counted_effect_reach(std::span<const domain::Effect> effects) {
  // Measured in the node's own units, so callers multiply by the axis scale. The largest effect
  // wins; reaches are not added. An offset of (10, -3) with blur 4 and spread 2 gives 16. Starting
  // from 0 means a strongly negative spread cannot shrink the bounds.
  float reach = 0.0F;
  for (const domain::Effect& effect : effects) {
    if (const auto* shadow = std::get_if<domain::Effect::DropShadow>(&effect.kind); shadow && shadow->enabled) {
      reach = std::max(reach,
                       std::max(std::abs(shadow->offset.x), std::abs(shadow->offset.y)) + shadow->blur + shadow->spread);
    } else if (const auto* blur = std::get_if<domain::Effect::LayerBlur>(&effect.kind); blur && blur->enabled) {
      reach = std::max(reach, blur->radius);
    }
  }
  return reach;
}

float box_strokes_reach(std::span<const domain::Stroke> strokes) {
  float reach = 0.0F;
  for (const domain::Stroke& stroke : strokes) {
    // A stroke with no enabled paint draws nothing, so its width must not widen the bounds.
    const bool painted = std::ranges::any_of(stroke.paints, [](const domain::Paint& p) { return p.enabled(); });
    if (!painted) continue;
    const float width = std::max(stroke.width, 0.0F);
    float factor = 0.5F;
    // The factor is the part of the width lying outside the box edge: a width of 4 reaches 0 when
    // inside, 2 when centred and 4 when outside.
    switch (stroke.alignment) {
      case domain::StrokeAlignment::Inside: factor = 0.0F; break;
      case domain::StrokeAlignment::Center: factor = 0.5F; break;
      case domain::StrokeAlignment::Outside: factor = 1.0F; break;
    }
    reach = std::max(reach, width * factor);
  }
  return reach;
}

float stroke_reach(const domain::Node& node) {
  // Paths report their own outset instead of using the box rule. Kinds not listed here have no
  // stroke reach.
  if (const auto* path = node.data.get_if<domain::Path>()) return path->stroke_outset();
  if (const auto* frame = node.data.get_if<domain::Frame>()) return box_strokes_reach(frame->strokes);
  if (const auto* image = node.data.get_if<domain::Image>()) return box_strokes_reach(image->strokes);
  if (const auto* instance = node.data.get_if<domain::SceneInstance>()) return box_strokes_reach(instance->strokes);
  return 0.0F;
}

}  // namespace node_bounds_detail

Rect visual_bounds(const domain::Node& node, std::span<const domain::Effect> effects, const WorldAffine& affine,
                   const Rect& box) {
  Rect bounds = transformed_bounds(affine, box);
  const float k = axis_scale(affine);
  const float effect_reach = node_bounds_detail::counted_effect_reach(effects) * k;
  // Effects and strokes add up here, both scaled to world units. A shadow reach of 14 and a stroke
  // reach of 2 at scale 2 grow the box by 28 + 4 = 32.
  if (effect_reach > 0.0F) bounds = grow(bounds, effect_reach);
  const float stroke = node_bounds_detail::stroke_reach(node);
  // An infinite or NaN outset is ignored, since it would spoil this rect and every union it
  // enters.
  if (stroke > 0.0F && std::isfinite(stroke)) bounds = grow(bounds, stroke * k);
  return bounds;
}

std::optional<Rect> world_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                 const domain::NodeId& id) {
  if (scene.kind() != domain::SceneKind::TwoD) return std::nullopt;
  const auto frame = node_frame(scene, layout, id);
  if (!frame) return std::nullopt;
  // The pointer needs no check, because `node_frame` has already returned none for an id the scene
  // lacks. Visibility is not consulted, so a hidden node still has bounds.
  const domain::Node* node = scene.node(id);
  const auto box = laid_out_box(*node, layout);
  if (!box) return std::nullopt;
  return visual_bounds(*node, node->effects, place_node(frame->affine, *node, layout), *box);
}

namespace node_bounds_detail {

// What a subtree walk counts of each node's effects.
enum class EffectCount : std::uint8_t {
  None,     // the boxes and strokes alone
  Counted,  // the visual bounds' share of the effects
  Drawn,    // every pixel the effects draw, the layers of ancestors included
};

// Grows `accumulator` by every visible, non-mask node of the subtree of
// `id`; with `Drawn`, each node's rect also grows by `inherited` plus the
// full reach of the ancestors inside the subtree.
void walk_subtree(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                  const WorldAffine& parent, std::optional<Rect>& accumulator, bool include_notes, EffectCount count,
                  float inherited) {
  struct Entry {
    domain::NodeId id;
    WorldAffine parent;
    float reach;  // what the layers of ancestors spread the node's pixels by
  };
  std::vector<Entry> stack{{id, parent, inherited}};
  while (!stack.empty()) {
    // The entry is copied out, since `pop_back` destroys it and the later pushes may reuse its
    // storage.
    const auto [current, parent_affine, reach] = stack.back();
    stack.pop_back();
    const domain::Node* node = scene.node(current);
    // Children are pushed only at the end of the loop body, so skipping a hidden node, a mask or
    // an excluded note drops everything below it too.
    if (node == nullptr || !node->visible || node->mask) continue;
    if (!include_notes && node->data.node_kind() == domain::NodeKind::Note) continue;
    // Looked up once and shared by the placement and the box. A node without a box of its own adds
    // no rect but still passes its affine on to its children.
    const std::optional<domain::layout::ResolvedFrame> frame = layout.get(node->id);
    const WorldAffine affine = place_node_from(parent_affine, *node, frame);
    if (const auto box = laid_out_box_from(*node, frame)) {
      // An empty span switches off the effects alone; strokes still widen the bounds.
      const std::span<const domain::Effect> effects = count == EffectCount::None
                                                          ? std::span<const domain::Effect>()
                                                          : std::span<const domain::Effect>(node->effects);
      Rect bounds = visual_bounds(*node, effects, affine, *box);
      if (count == EffectCount::Drawn) {
        // `visual_bounds` has already added the counted reach, and `layer_rect` adds just the
        // remainder, so this order matters.
        bounds = layer_rect(bounds, effects, affine);
        if (reach > 0.0F) bounds = grow(bounds, reach);
      }
      unite_into(accumulator, bounds);
    }
    // A layer spreads all the pixels inside it, so reaches add up on the way down: below two
    // nested layers spreading by 6 and 9, a node's rect grows by 15. The node's own effects are
    // left out of `reach` here because its rect already includes them.
    const float children_reach = count == EffectCount::Drawn ? reach + effect_spread(node->effects, affine) : reach;
    // Pushed in reverse so that the first child is popped first; the union itself does not depend
    // on the order.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      stack.push_back({*it, affine, children_reach});
    }
  }
}

}  // namespace node_bounds_detail

void subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                    const WorldAffine& parent, std::optional<Rect>& accumulator, bool include_notes,
                    bool include_effects) {
  using node_bounds_detail::EffectCount;
  // `parent` is the affine of the space around `id`, not of `id` itself. The accumulator is
  // extended and not reset, so a caller can gather several subtrees in one.
  node_bounds_detail::walk_subtree(scene, layout, id, parent, accumulator, include_notes,
                                   include_effects ? EffectCount::Counted : EffectCount::None, 0.0F);
}

void subtree_drawn_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                          const domain::NodeId& id, const WorldAffine& parent, float inherited,
                          std::optional<Rect>& accumulator) {
  // Notes are included, and a negative inherited reach counts as none.
  node_bounds_detail::walk_subtree(scene, layout, id, parent, accumulator, true,
                                   node_bounds_detail::EffectCount::Drawn, std::max(inherited, 0.0F));
}

float effect_spread(std::span<const domain::Effect> effects, const WorldAffine& affine) {
  // The layer rect's outset adds what the visual bounds leave out to the
  // reach they count.
  const float outset = layer_rect(Rect{}, effects, affine).max_x;
  // The two parts together make the full reach. For a single layer blur of radius 4 at scale 1,
  // the outset is 12 - 4 = 8 and the counted reach is 4, which gives 12.
  return outset + node_bounds_detail::counted_effect_reach(effects) * axis_scale(affine);
}

// Unlike `subtree_bounds`, this walk does not skip hidden nodes, masks or notes, and it finds the
// surrounding affine by itself. It returns none when no node in the subtree has a box.
std::optional<Rect> subtree_world_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                         const domain::NodeId& id) {
  const auto frame = node_frame(scene, layout, id);
  if (!frame) return std::nullopt;
  std::optional<Rect> out;
  std::vector<std::pair<domain::NodeId, WorldAffine>> stack{{id, frame->affine}};
  std::size_t steps = 0;
  const std::size_t limit = scene.nodes().size();
  while (!stack.empty() && steps++ <= limit) {  // a broken tree never loops forever
    const auto [current, parent_affine] = stack.back();
    stack.pop_back();
    const domain::Node* node = scene.node(current);
    if (node == nullptr) continue;
    const WorldAffine affine = place_node(parent_affine, *node, layout);
    if (const auto box = laid_out_box(*node, layout)) unite_into(out, visual_bounds(*node, node->effects, affine, *box));
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.emplace_back(*it, affine);
  }
  return out;
}

// Expects `bounds` to contain the counted effect reach already, as those from `visual_bounds` do,
// and adds only what is missing. A bare box would come out too small.
Rect layer_rect(const Rect& bounds, std::span<const domain::Effect> effects, const WorldAffine& affine) {
  float largest = 0.0F;
  float blur_sum = 0.0F;
  for (const domain::Effect& effect : effects) {
    if (!effect.enabled()) continue;
    std::visit(base::Overloaded{
                   [&](const domain::Effect::DropShadow& e) {
                     largest = std::max(largest, 3.0F * e.blur + std::abs(e.spread) +
                                                     std::max(std::abs(e.offset.x), std::abs(e.offset.y)));
                   },
                   [&](const domain::Effect::InnerShadow& e) {
                     largest = std::max(largest, 3.0F * e.blur + std::abs(e.spread) +
                                                     std::max(std::abs(e.offset.x), std::abs(e.offset.y)));
                   },
                   [&](const domain::Effect::LayerBlur& e) { blur_sum += 3.0F * e.radius; },
                   [&](const domain::Effect::BackgroundBlur& e) { largest = std::max(largest, 3.0F * e.radius); },
               },
               effect.kind);
  }
  const float counted = node_bounds_detail::counted_effect_reach(effects);
  // A shadow with offset 10, blur 4 and no spread needs 12 + 10 = 22, of which 14 is counted, so 8
  // is added. An extra layer blur of radius 4 makes that 12 + 22 - 14 = 20. The floor at 0 keeps
  // the rect from ever shrinking.
  const float outset = std::max(blur_sum + largest - counted, 0.0F) * axis_scale(affine);
  return grow(bounds, outset);
}

// The overloads without a layout argument use the one `layout::of` gives for the scene. Code that
// already works with a layout should pass it, so that its boxes and affines all come from the same
// one.
std::optional<NodeFrame> node_frame(const domain::Scene& scene, const domain::NodeId& id) {
  return node_frame(scene, *layout::of(scene), id);
}

std::optional<Rect> world_bounds(const domain::Scene& scene, const domain::NodeId& id) {
  return world_bounds(scene, *layout::of(scene), id);
}

std::optional<Rect> subtree_world_bounds(const domain::Scene& scene, const domain::NodeId& id) {
  return subtree_world_bounds(scene, *layout::of(scene), id);
}

}  // namespace florn::renderer::scene_draw
