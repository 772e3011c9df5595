/*
 * Turns a node and its descendants into draw list items, keeping open parents on an explicit
 * stack. `visit` either paints a node in place and returns a frame whose children `run` walks
 * next, or gathers the whole subtree into a nested list and pushes it as a layer. That nested list
 * comes from `push_node`, which opens its node without asking again whether it needs a layer, so
 * the gathering does not restart on the same node.
 */
#include "renderer/canvas/scene_draw/screen_walk.hpp"

#include <algorithm>
#include <vector>

#include "domain/scene/scene_kind.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_painting.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/scroll/scroll_indicators.hpp"

namespace florn::renderer::scene_draw {

namespace screen_walk_detail {

struct Context {
  const domain::Scene& scene;
  const domain::layout::Resolved& layout;
  const ScrollTable& scroll;
};

// One parent whose children are being walked.
struct ParentFrame {
  std::vector<domain::NodeId> children;
  std::size_t next = 0;
  WorldAffine affine;  // the children's parent affine, scroll applied
  float paint = 1.0F;
  float layer = 1.0F;
  MaskState mask;
  std::optional<std::uint64_t> frame_clip;
  domain::NodeId node;    // whose children these are
  WorldAffine node_world;  // that node's own world affine
};

bool drawable(const domain::Node* node) {
  return node != nullptr && node->visible && !node->mask && node->data.node_kind() != domain::NodeKind::Note;
}

// An isolated node gets a layer at every opacity, even 0. Otherwise opacity 0.5 on a node with
// children gives GroupOpacity, so overlapping children do not show through each other, while on a
// childless node it is just multiplied into the paint.
std::optional<LayerDraw::Reason> screen_layer_reason(const domain::Node& node, bool isolated) {
  const bool effects = std::ranges::any_of(node.effects, [](const domain::Effect& e) { return e.enabled(); });
  if (isolated) {
    if (node.opacity <= 0.0F) return LayerDraw::GroupOpacity;
    if (effects) return LayerDraw::Effects;
    if (node.blend_mode != domain::BlendMode::Normal) return LayerDraw::Blend;
    return LayerDraw::GroupOpacity;
  }
  // The negated test also turns away a NaN opacity.
  if (!(node.opacity > 0.0F)) return std::nullopt;
  if (effects) return LayerDraw::Effects;
  if (node.blend_mode != domain::BlendMode::Normal) return LayerDraw::Blend;
  if (node.opacity < 1.0F && !node.children.empty()) return LayerDraw::GroupOpacity;
  return std::nullopt;
}

// Steps shared by the walk and `push_node` once the node's own items are
// decided: its own items, clip, span and the frame for its children.
ParentFrame open_node(const Context& context, const domain::Node& node, const WorldAffine& affine,
                      const std::optional<Rect>& box, float paint, float layer, bool paint_items,
                      const Lengths& before, DrawList& list) {
  if (box && paint_items) paint_node(node.id, node, affine, *box, list, paint);
  ParentFrame frame{node.children, 0, affine, paint, layer, {}, std::nullopt, node.id, affine};
  const auto* as_frame = node.data.get_if<domain::Frame>();
  // The clip is pushed after the node's own items, so it bounds the children and not the frame's
  // own paint.
  if (as_frame != nullptr && as_frame->clips_content && box && !node.children.empty()) {
    frame.frame_clip = list.push_clip(
        box_clip_shape(affine, {box->max_x - box->min_x, box->max_y - box->min_y}, node));
  }
  list.record_span(node.id, before);
  if (as_frame != nullptr && as_frame->scroll) {
    // Scrolling shifts the children along the frame's own axes: with unrotated axes of length 2,
    // an offset of (0, 10) moves their origin by (0, -20). The clip and `node_world` keep the
    // unscrolled affine.
    const base::Vec2 offset = scroll::masked_offset(node, context.scroll.of(node.id));
    const base::Vec2 moved = affine.translation() + affine.x_axis() * -offset.x + affine.y_axis() * -offset.y;
    frame.affine.e = moved.x;
    frame.affine.f = moved.y;
  }
  return frame;
}

DrawList layer_content(const Context& context, const domain::NodeId& id, const WorldAffine& parent,
                       const DrawList& list) {
  DrawList content = nested_screen_list(list);
  push_node(context.scene, context.layout, id, parent, context.scroll, content);
  return content;
}

std::optional<ParentFrame> visit(const Context& context, const domain::NodeId& id, const WorldAffine& parent,
                                 float inherited_paint, float inherited_layer, DrawList& list) {
  const domain::Node* node = context.scene.node(id);
  if (node == nullptr) return std::nullopt;
  ++list.visited;
  const WorldAffine affine = place_node(parent, *node, context.layout);
  if (!drawable(node)) return std::nullopt;
  report_node_diagnostics(context.layout, *node, list);
  const float paint = std::clamp(inherited_paint * node->opacity, 0.0F, 1.0F);
  const float layer_opacity = std::clamp(inherited_layer * node->opacity, 0.0F, 1.0F);
  // Taken before a shadow can be pushed, so the node's span covers its shadow as well as its
  // items.
  const Lengths before = list.lengths();
  const auto box = laid_out_box(*node, context.layout);

  const bool isolated = list.isolated && (*list.isolated)->contains(id);
  if (const auto reason = screen_layer_reason(*node, isolated)) {
    std::optional<Rect> bounds;
    for (const domain::NodeId& child : node->children) {
      subtree_bounds(context.scene, context.layout, child, affine, bounds, false, true);
    }
    if (box) unite_into(bounds, visual_bounds(*node, node->effects, affine, *box));
    // Without bounds there is nothing to composite, so the node falls through to `open_node`.
    if (bounds) {
      std::optional<DrawList> content;
      if (isolated) {
        content = layer_content(context, id, parent, list);
      } else {
        std::optional<Rect> children;
        for (const domain::NodeId& child : node->children) {
          subtree_bounds(context.scene, context.layout, child, affine, children, false, false);
        }
        // Of the three outcomes, a shadow alone is pushed ahead of the node, which then paints in
        // place; a finished list becomes the layer's content as it is; otherwise the content is
        // gathered now.
        ShadowOutcome outcome = shadow_road(*node, context.layout, affine, inherited_layer, children,
                                            [&] { return layer_content(context, id, parent, list); });
        if (auto* shadow = std::get_if<ShadowDraw>(&outcome)) {
          list.push_shadow(std::move(*shadow));
        } else if (auto* ready = std::get_if<DrawList>(&outcome)) {
          content = std::move(*ready);
        } else {
          content = layer_content(context, id, parent, list);
        }
      }
      if (content) {
        // `push_node` neither counts its node nor reports its diagnostics, as this visit has done
        // both, so adding the nested totals does not count the node twice.
        list.visited += content->visited;
        list.diagnostics.absorb(content->diagnostics);
        LayerDraw layer;
        layer.transform = affine;
        layer.id = id.bytes();
        layer.rect = layer_rect(*bounds, node->effects, affine);
        // Has to read the content before the next line moves it away.
        layer.backdrop_mask = backdrop_mask(*node, affine, box, *content);
        layer.content = base::Shared<DrawList>(std::move(*content));
        layer.effects = effect_records(node->effects);
        // The content's root was painted at opacity 1, so the opacity is applied here once:
        // inherited 0.5 times own 0.5 gives 0.25.
        layer.opacity = layer_opacity;
        layer.blend_mode = static_cast<std::uint8_t>(node->blend_mode);
        layer.reason = *reason;
        list.push_layer(std::move(layer));
        list.record_span(id, before);
        // No frame is returned because the layer already holds the children.
        return std::nullopt;
      }
    }
  }
  // At paint 0 the node adds no items of its own unless `draw_invisible` is set, but its children
  // are still walked and inherit the 0.
  return open_node(context, *node, affine, box, paint, layer_opacity, paint > 0.0F || list.draw_invisible, before,
                   list);
}

void run(const Context& context, std::vector<ParentFrame>& stack, DrawList& list) {
  while (!stack.empty()) {
    ParentFrame& top = stack.back();
    if (top.next < top.children.size()) {
      const domain::NodeId child = top.children[top.next++];
      // An opened mask stays in `top.mask` and applies to the siblings after it until this parent
      // closes.
      if (open_mask(context.scene, context.layout, child, top.affine, list, top.mask)) continue;
      // While spans are recorded the child's parent affine also carries
      // fixed and sticky scroll positions.
      const WorldAffine affine =
          list.record_spans
              ? scroll::scrolled_world_bounds(list, context.scroll, context.scene, context.layout, child,
                                              top.node_world)
              : top.affine;
      const float paint = top.paint;
      const float layer = top.layer;
      // `push_back` may reallocate the stack and leave `top` dangling, so it must not be used
      // after this.
      if (auto frame = visit(context, child, affine, paint, layer, list)) stack.push_back(std::move(*frame));
      continue;
    }
    if (list.record_spans) {
      const Lengths before = list.lengths();
      // Runs after the last child and before the clips close, so indicator quads follow the
      // children in the list.
      scroll::resolve_scroll_state(context.scene, context.layout, top.node, top.node_world, context.scroll, list);
      if (list.quads.size() > before.quads) {
        // The node gets a further span only if indicator quads were added. The flag is set on
        // `back()`, so no other span may be recorded in between.
        list.record_span(top.node, before);
        (*list.node_spans).make_mut().back().scroll_indicators = 1;
      }
    }
    // The mask clip was opened inside the frame clip, so it closes first.
    if (top.mask.open) list.pop_clip(top.mask.clip);
    if (top.frame_clip) list.pop_clip(*top.frame_clip);
    stack.pop_back();
  }
}

}  // namespace screen_walk_detail

// Copies the settings but no items; `visited` and the diagnostics start fresh, and `visit` folds
// them back into the parent list.
DrawList nested_screen_list(const DrawList& parent) {
  DrawList list;
  list.zoom = parent.zoom;
  list.record_spans = parent.record_spans;
  list.draw_invisible = parent.draw_invisible;
  list.isolated = parent.isolated;
  return list;
}

DrawList draw_list_for(const domain::Scene& scene, const domain::NodeId& id) {
  return draw_list_for(scene, *layout::of(scene), id);
}

// Answers an empty list for a scene that is not 2D and for a node whose frame is missing or not
// visible. The frame's affine and opacity go in as what the node inherits, and `visit` applies the
// node's own on top.
DrawList draw_list_for(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id) {
  DrawList list;
  if (scene.kind() != domain::SceneKind::TwoD) return list;
  const auto frame = node_frame(scene, layout, id);
  if (!frame || !frame->visible) return list;
  collect_screen(scene, layout, id, frame->affine, {}, list, frame->opacity, frame->opacity);
  return list;
}

void collect_screen(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                    const WorldAffine& parent, const ScrollTable& scroll, DrawList& list, float paint_opacity,
                    float layer_opacity) {
  const screen_walk_detail::Context context{scene, layout, scroll};
  auto frame = screen_walk_detail::visit(context, id, parent, paint_opacity, layer_opacity, list);
  if (!frame) return;
  std::vector<screen_walk_detail::ParentFrame> stack;
  stack.push_back(std::move(*frame));
  screen_walk_detail::run(context, stack, list);
}

// Paints the node at opacity 1 even if its own is 0, because the layer that receives this list
// applies opacity, effects and blend mode. Descendants still go through `visit` and may become
// layers themselves.
void push_node(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
               const WorldAffine& parent, const ScrollTable& scroll, DrawList& list) {
  const domain::Node* node = scene.node(id);
  if (!screen_walk_detail::drawable(node)) return;
  const screen_walk_detail::Context context{scene, layout, scroll};
  const Lengths before = list.lengths();
  const WorldAffine affine = place_node(parent, *node, layout);
  std::vector<screen_walk_detail::ParentFrame> stack;
  stack.push_back(screen_walk_detail::open_node(context, *node, affine, laid_out_box(*node, layout), 1.0F, 1.0F,
                                                true, before, list));
  screen_walk_detail::run(context, stack, list);
}

}  // namespace florn::renderer::scene_draw
