/*
 * Turns a two-dimensional scene and a camera into a draw list by walking the node tree depth first
 * on an explicit stack. `visit` handles one node, culling, painting or simplifying it, and returns
 * a frame when its children remain to be walked; `run` keeps those frames and closes their clips
 * and masks once the children are done. A node whose effects, blend or group opacity need a layer
 * is painted into a list of its own by `paint_isolated`, which uses the same walk for the
 * children. Where a choice depends on zoom, `narrow_zoom_band` is given the zoom at which the
 * answer would flip and the side taken.
 */
#include "renderer/canvas/scene_draw/canvas_walk.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "domain/scene/scene_kind.hpp"
#include "renderer/canvas/scene_draw/frame_summary.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_painting.hpp"
#include "renderer/canvas/scene_draw/root_leaves.hpp"
#include "renderer/canvas/scene_draw/subtree_bounds_cache.hpp"
#include "renderer/canvas/scene_draw/zoom_band.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::scene_draw {

namespace canvas_walk_detail {

// One parent whose children are being walked.
struct ParentFrame {
  std::vector<domain::NodeId> children;
  // Index of the next child. It is advanced before the child is visited, so the walk resumes at
  // the following sibling once the child's own frame is popped.
  std::size_t next = 0;
  WorldAffine affine;
  ClipState clip;
  float opacity = 1.0F;
  // The mask opened by an earlier child. It covers the siblings after it until another mask
  // replaces it or the children run out.
  MaskState mask;
  // Index of the clip pushed for this parent, popped after its last child; empty when none was
  // pushed.
  std::optional<std::uint64_t> frame_clip;
  // For the root's children: which are plain leaves, and their bounds.
  std::shared_ptr<const std::vector<RootLeaf>> leaves;
};

// A mode outside this list earns an appearance diagnostic and keeps a leaf out of the plain path.
// It does not stop the node from getting a layer, because `layer_reason` tests for anything but
// Normal.
bool supported_blend(domain::BlendMode mode) {
  switch (mode) {
    case domain::BlendMode::Normal:
    case domain::BlendMode::Multiply:
    case domain::BlendMode::Screen:
    case domain::BlendMode::LinearDodge:
    case domain::BlendMode::Exclusion:
      return true;
    default:
      return false;
  }
}

// A white rounded quad with its corner at the node's local origin; only the box's extents come in,
// not its position. It serves as frame clip, mask shape and backdrop mask alike.
QuadDraw clip_shape(const WorldAffine& affine, base::Vec2 size, std::array<float, 4> radius) {
  QuadDraw quad;
  quad.axes = {affine.a, affine.b, affine.c, affine.d};
  quad.place = {affine.e, affine.f, size.x, size.y};
  quad.color = {1, 1, 1, 1};
  quad.radius = radius;
  return quad;
}

// The order is clockwise from the top left. Kinds without corner radii get zeros, that is square
// corners.
std::array<float, 4> corner_radii(const domain::Node& node) {
  const domain::CornerRadius* r = nullptr;
  if (const auto* frame = node.data.get_if<domain::Frame>()) r = &frame->corner_radius;
  if (const auto* image = node.data.get_if<domain::Image>()) r = &image->corner_radius;
  if (const auto* instance = node.data.get_if<domain::SceneInstance>()) r = &instance->corner_radius;
  if (r == nullptr) return {};
  return {r->top_left, r->top_right, r->bottom_right, r->bottom_left};
}

// The first match wins, so a node with both an effect and a blend mode reports Effects. Opacity
// asks for a layer only when there are children: a leaf can take it in its own paint, while
// overlapping children faded one by one would show through each other.
std::optional<LayerDraw::Reason> layer_reason(const domain::Node& node) {
  if (std::ranges::any_of(node.effects, [](const domain::Effect& e) { return e.enabled(); })) return LayerDraw::Effects;
  if (node.blend_mode != domain::BlendMode::Normal) return LayerDraw::Blend;
  if (node.opacity < 1.0F && !node.children.empty()) return LayerDraw::GroupOpacity;
  return std::nullopt;
}

void report(DrawList& list, const domain::NodeId& id, DiagnosticReason::Kind kind) {
  list.diagnostics.push(id, DiagnosticReason{std::move(kind)});
}

// What a frame's own scroll can carry into `visible` (the part of the
// frame its ancestors show, scrolled as they may be): content shows at its
// place minus the offset, and the offset runs from 0 to the frame's
// largest along each axis it scrolls, so `visible` swept that far along the
// frame's world axes.
Rect swept(const Rect& rect, float x, float y) {
  // Uniting the two end positions also covers every place between them. A rect from 0 to 10 swept
  // by 30 becomes 0 to 40; a negative sweep extends the minimum side instead.
  const Rect moved{rect.min_x + x, rect.min_y + y, rect.max_x + x, rect.max_y + y};
  return unite(rect, moved);
}

Rect scroll_reach(const WalkContext& context, const domain::Node& node, const domain::Frame& frame,
                  base::Vec2 size, const WorldAffine& affine, const Rect& visible) {
  if (!frame.scroll) return visible;
  // The largest offsets are in the frame's own units, so they are multiplied by its world axes
  // below. With a vertical offset of 200, `c` 0 and `d` 2, a visible span of 0 to 100 grows to 0
  // to 500. Scrolling on both axes sweeps the already swept rect again.
  const base::Vec2 most = scroll::max_offset(context.scene, context.layout, node.id, size.x, size.y);
  Rect reach = visible;
  if (*frame.scroll != domain::ScrollAxis::Vertical) reach = swept(reach, affine.a * most.x, affine.b * most.x);
  if (*frame.scroll != domain::ScrollAxis::Horizontal) reach = swept(reach, affine.c * most.y, affine.d * most.y);
  return reach;
}

// Step 8: the frame's clip or swatch. False when the children are skipped.
bool frame_clip(const WalkContext& context, const domain::Node& node,
                const std::optional<domain::layout::ResolvedFrame>& resolved, const WorldAffine& affine,
                float opacity, ClipState& clip, std::optional<std::uint64_t>& pushed, DrawList& list) {
  const auto* frame = node.data.get_if<domain::Frame>();
  if (frame == nullptr || !frame->clips_content || node.children.empty()) return true;
  // Without a laid out size there is nothing to clip to, so the children are walked under the
  // inherited clip.
  if (!resolved) return true;
  const Rect s = transformed_bounds(affine, Rect{0, 0, resolved->width, resolved->height});
  std::optional<Rect> m = s;
  if (clip.set) m = intersection(s, clip.rect);
  // Each false return comes before `push_clip`, so the caller can drop the frame without having a
  // clip to pop.
  if (!m || !intersects(*m, context.cull)) return false;
  const float larger = std::max(s.max_x - s.min_x, s.max_y - s.min_y);
  const float pixels = larger * context.zoom;
  // A frame whose larger side is 640 units flips at zoom 0.05: at 0.04 it spans 25.6 pixels and
  // becomes a candidate for a swatch.
  narrow_zoom_band(32.0F / larger, pixels <= 32.0F);
  if (pixels <= 32.0F) {
    if (const auto summary = frame_summary(context.scene, context.layout, node.id)) {
      // The summary's rect is local, so the determinant scales its area to world units. The swatch
      // replaces the children when the count exceeds the pixels covered. With a count of 500, an
      // area of 40000 and zoom 0.1, `screen` is 400 and the swatch is drawn; the flip is at
      // sqrt(500 / 40000), about 0.112.
      const float area = std::abs(affine.determinant()) *
                         ((summary->rect.max_x - summary->rect.min_x) * (summary->rect.max_y - summary->rect.min_y));
      const float screen = context.zoom * context.zoom * area;
      const auto count = static_cast<float>(summary->count);
      narrow_zoom_band(std::sqrt(count / area), count > screen);
      if (count > screen) {
        push_swatch(affine, *summary, list, opacity, context.zoom);
        ++list.simplified;
        return false;
      }
    }
  }
  pushed = list.push_clip(clip_shape(affine, {resolved->width, resolved->height}, corner_radii(node)));
  // m lies inside s and inside what the ancestors' scrolls can bring in,
  // so this is never empty where m is not.
  const std::optional<Rect> shown = clip.set ? intersection(s, clip.reach) : s;
  // `rect` is what shows now and decides culling; `reach` is what scrolling could bring in and
  // decides whether a node counts as clipped away. The reach therefore starts from `shown`, not
  // from the narrower `m`.
  clip = {true, *m,
          scroll_reach(context, node, *frame, {resolved->width, resolved->height}, affine, shown.value_or(*m))};
  return true;
}

std::optional<ParentFrame> visit(const WalkContext& context, const domain::NodeId& id, const domain::Node* found,
                                 const WorldAffine& parent, const ClipState& clip, float inherited, DrawList& list);

// Walks the children on the stack until it is empty.
void run(const WalkContext& context, std::vector<ParentFrame>& stack, DrawList& list) {
  while (!stack.empty()) {
    // This reference dies when a child's frame is pushed, since the vector may move its storage.
    // Nothing may read `top` after that `push_back` in the same turn.
    ParentFrame& top = stack.back();
    if (top.next < top.children.size()) {
      const std::size_t at = top.next++;
      const domain::NodeId child = top.children[at];
      // Set for the root's frame alone, where entry `at` describes the child at the same index.
      if (top.leaves != nullptr && at < top.leaves->size()) {
        // A plain leaf outside the cull rectangle: its visit would count it
        // as visited and culled and do nothing else.
        const RootLeaf& leaf = (*top.leaves)[at];
        if (leaf.plain && !intersects(leaf.bounds, context.cull)) {
          ++list.visited;
          ++list.culled;
          continue;
        }
      }
      // Looked up once for the mask check and the visit.
      const domain::Node* node = context.scene.node(child);
      // A visible mask is consumed here and is not visited, so it paints nothing itself. This must
      // come before `visit`, which drops mask nodes.
      if (open_mask(context.scene, context.layout, child, node, top.affine, list, top.mask)) continue;
      const WorldAffine affine = top.affine;
      const ClipState clip = top.clip;
      const float opacity = top.opacity;
      // The child's frame goes on top, so its whole subtree is walked before the next sibling and
      // the list keeps painting order.
      if (auto frame = visit(context, child, node, affine, clip, opacity, list)) stack.push_back(std::move(*frame));
      continue;
    }
    // Clips close in the reverse of their opening: the mask was pushed after the frame's own clip,
    // so it is popped first.
    if (top.mask.open) list.pop_clip(top.mask.clip);
    if (top.frame_clip) list.pop_clip(*top.frame_clip);
    stack.pop_back();
  }
}

// Handles one node and returns the frame for its children, or nothing when the subtree is
// finished: missing, hidden, a mask, a culled or emitted layer, or a frame hidden or reduced to a
// swatch. `inherited` is the opacity handed down by the parent, and `found` may be null.
std::optional<ParentFrame> visit(const WalkContext& context, const domain::NodeId& id, const domain::Node* found,
                                 const WorldAffine& parent, const ClipState& clip, float inherited, DrawList& list) {
  if (found == nullptr) return std::nullopt;
  const domain::Node& node = *found;
  ++list.visited;
  // The node's layout entry, looked up once for its place, box and clip.
  const std::optional<domain::layout::ResolvedFrame> resolved = context.layout.get(node.id);
  const WorldAffine affine = place_node_from(parent, node, resolved);
  if (!node.visible || node.mask) return std::nullopt;
  // Runs before any culling, so a node outside the view is still diagnosed when it is visited.
  report_node_diagnostics(context.layout, node, list);
  const float opacity = std::clamp(inherited * node.opacity, 0.0F, 1.0F);
  const auto box = laid_out_box_from(node, resolved);

  // At zero opacity no layer is made, but the children are still walked with an opacity of 0.
  if (node.opacity > 0.0F) {
    if (const auto reason = layer_reason(node)) {
      if (const auto bounds = cached_subtree_bounds(context.scene, context.layout, id).visual) {
        // The bounds cover the whole subtree, so it is dropped at once and counted as a single
        // cull.
        if (!intersects(*bounds, context.cull)) {
          ++list.culled;
          return std::nullopt;
        }
        // Too small for a layer to matter: the node falls through and is painted directly with its
        // children, without its effects or blend.
        if (layer_under_pixel(node, *bounds, affine, context.zoom)) {
          ++list.simplified;
        } else {
          ShadowOutcome outcome = shadow_only(context, node, affine, parent, inherited);
          if (auto* shadow = std::get_if<ShadowDraw>(&outcome)) {
            // The shadow goes in first and control falls through, so the node and its children are
            // painted straight into this list on top of it. The counts of the shadow's own content
            // are not added, as the subtree is walked again here.
            list.push_shadow(std::move(*shadow));
          } else {
            // If deciding on the shadow already collected the content, that list is reused;
            // otherwise it is collected now.
            DrawList content = std::holds_alternative<DrawList>(outcome) ? std::move(std::get<DrawList>(outcome))
                                                                          : layer_content(context, id, parent);
            list.visited += content.visited;
            list.culled += content.culled;
            list.simplified += content.simplified;
            // The subtree is not walked into `list` itself, so its counts and diagnostics have to
            // be carried over from the content.
            list.diagnostics.absorb(content.diagnostics);
            LayerDraw layer;
            layer.transform = affine;
            layer.id = id.bytes();
            layer.rect = layer_rect(*bounds, node.effects, affine);
            // Must precede the next statement, which moves `content` away.
            layer.backdrop_mask = backdrop_mask(node, affine, box, content);
            layer.content = base::Shared<DrawList>(std::move(content));
            layer.effects = effect_records(node.effects);
            // The content was painted with the node at full opacity, so its opacity is applied
            // once, here.
            layer.opacity = opacity;
            layer.blend_mode = static_cast<std::uint8_t>(node.blend_mode);
            layer.reason = *reason;
            list.push_layer(std::move(layer));
            return std::nullopt;
          }
        }
      }
    }
  }

  if (box) {
    // A flat box still draws what its strokes reach (a line); only a box
    // that draws no area at all is degenerate.
    if (box->max_x - box->min_x <= 0.0F || box->max_y - box->min_y <= 0.0F) {
      const Rect stroked = visual_bounds(node, {}, affine, *box);
      if (!(stroked.max_x - stroked.min_x > 0.0F) || !(stroked.max_y - stroked.min_y > 0.0F)) {
        report(list, id, DiagnosticReason::DegenerateGeometry{});
      }
    }
    const Rect bounds = visual_bounds(node, node.effects, affine, *box);
    // This culls the node's own painting alone. The children are still walked afterwards, because
    // they may reach outside this box.
    if (!intersects(bounds, context.cull)) {
      ++list.culled;
    } else if (clip.set && !intersects(bounds, clip.rect)) {
      // Out of a scroller's view is not clipped away: scrolling brings it in.
      if (!intersects(bounds, clip.reach)) report(list, id, DiagnosticReason::ClippedAway{});
      ++list.culled;
    } else if (opacity > 0.0F) {
      const auto* text = node.data.get_if<domain::Text>();
      if (text != nullptr && text_below_two_pixels(text->spans, list.zoom.has_value(), affine.y_axis(),
                                                   list.zoom.value_or(1.0F))) {
        paint_text_bars(context.scene, id, *text, affine, list, box->max_x - box->min_x, box->max_y - box->min_y,
                        opacity);
      } else {
        paint_node(id, node, affine, *box, list, opacity);
      }
    }
  }

  ParentFrame frame{node.children, 0, affine, clip, opacity, {}, std::nullopt};
  // Narrows `frame.clip` in place, so the children inherit the clip of this frame and not just
  // that of its ancestors.
  if (!frame_clip(context, node, resolved, affine, opacity, frame.clip, frame.frame_clip, list)) return std::nullopt;
  return frame;
}

}  // namespace canvas_walk_detail

void report_node_diagnostics(const domain::layout::Resolved& layout, const domain::Node& node, DrawList& list) {
  using canvas_walk_detail::report;
  if (node.data.node_kind() == domain::NodeKind::Unknown) report(list, node.id, DiagnosticReason::UnknownKind{});
  if (!canvas_walk_detail::supported_blend(node.blend_mode)) {
    report(list, node.id, DiagnosticReason::UnsupportedAppearance{});
  }
  if (const auto* text = node.data.get_if<domain::Text>()) {
    // The laid out size wins over the stored one, so truncation is judged against the box the text
    // really gets.
    const auto frame = layout.get(node.id);
    const float w = frame ? frame->width : text->size.x;
    const float h = frame ? frame->height : text->size.y;
    if (text::measure::truncates(*text, w, h)) report(list, node.id, DiagnosticReason::TextTruncated{});
  }
}

// Bounds of a childless node for which `visit`, when off view, would do no more than count. Text,
// unknown kinds, unsupported blends and empty boxes are refused because `visit` may report on
// them, and masks because they affect siblings. A new diagnostic or side effect in `visit` needs a
// matching refusal here, or `run` will skip it.
std::optional<Rect> plain_leaf_bounds(const domain::layout::Resolved& layout, const domain::Node& node,
                                      const WorldAffine& parent) {
  if (!node.visible || node.mask || !node.children.empty()) return std::nullopt;
  if (node.data.node_kind() == domain::NodeKind::Unknown || !canvas_walk_detail::supported_blend(node.blend_mode) ||
      node.data.get_if<domain::Text>() != nullptr) {
    return std::nullopt;
  }
  // The same test as in `visit`: a fully transparent leaf gets no layer there, so it may stay
  // plain.
  if (node.opacity > 0.0F && canvas_walk_detail::layer_reason(node)) return std::nullopt;
  const std::optional<domain::layout::ResolvedFrame> resolved = layout.get(node.id);
  const std::optional<Rect> box = laid_out_box_from(node, resolved);
  if (!box || box->max_x - box->min_x <= 0.0F || box->max_y - box->min_y <= 0.0F) return std::nullopt;
  return visual_bounds(node, node.effects, place_node_from(parent, node, resolved), *box);
}

QuadDraw box_clip_shape(const WorldAffine& affine, base::Vec2 size, const domain::Node& node) {
  return canvas_walk_detail::clip_shape(affine, size, canvas_walk_detail::corner_radii(node));
}

// World rect seen by the camera; the zoom must not be zero. A 64 by 64 viewport centred on (32,
// 32) shows 0 to 64 at zoom 1 and 16 to 48 at zoom 2.
Rect visible_rect(const camera::Camera2d& view) {
  const base::Vec2 half{view.viewport.x / (2.0F * view.zoom), view.viewport.y / (2.0F * view.zoom)};
  return {view.center.x - half.x, view.center.y - half.y, view.center.x + half.x, view.center.y + half.y};
}

Rect cull_rect(const camera::Camera2d& view) {
  const Rect visible = visible_rect(view);
  // Five percent of the longer side, used on both axes: a view of 800 by 600 units gets a margin
  // of 40.
  const float margin = 0.05F * std::max(visible.max_x - visible.min_x, visible.max_y - visible.min_y);
  return grow(visible, margin);
}

DrawList collect(const domain::Scene& scene, const camera::Camera2d& view) {
  return collect(scene, *layout::of(scene), view);
}

DrawList collect(const domain::Scene& scene, const domain::layout::Resolved& layout, const camera::Camera2d& view) {
  DrawList list;
  // Other scene kinds yield an empty list with no zoom set.
  if (scene.kind() != domain::SceneKind::TwoD) return list;
  const auto root = node_frame(scene, layout, scene.root());
  if (!root || !root->visible) return list;
  // Set before the walk, because the small text test in `visit` reads the zoom from the list.
  list.zoom = view.zoom;
  const WalkContext context{scene, layout, cull_rect(view), view.zoom};
  auto frame = canvas_walk_detail::visit(context, scene.root(), scene.node(scene.root()), root->affine, ClipState{},
                                         root->opacity, list);
  if (!frame) return list;
  // Uses the affine the root's children are placed from, so the leaf bounds agree with those
  // `visit` would compute.
  frame->leaves = root_leaves(scene, layout, frame->affine);
  std::vector<canvas_walk_detail::ParentFrame> stack;
  stack.push_back(std::move(*frame));
  canvas_walk_detail::run(context, stack, list);
  return list;
}

// Walks one subtree with the caller's transform, clip and opacity, appending to a list that may
// already hold content.
void collect_node(const WalkContext& context, const domain::NodeId& id, const WorldAffine& parent,
                  const ClipState& clip, float inherited_opacity, DrawList& list) {
  auto frame = canvas_walk_detail::visit(context, id, context.scene.node(id), parent, clip, inherited_opacity, list);
  if (!frame) return;
  std::vector<canvas_walk_detail::ParentFrame> stack;
  stack.push_back(std::move(*frame));
  canvas_walk_detail::run(context, stack, list);
}

bool open_mask(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& child,
               const WorldAffine& parent, DrawList& list, MaskState& mask) {
  return open_mask(scene, layout, child, scene.node(child), parent, list, mask);
}

// True means the child was a mask and is dealt with, so the caller skips its visit. A hidden mask
// returns false and leaves an earlier mask open.
bool open_mask(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& child,
               const domain::Node* node, const WorldAffine& parent, DrawList& list, MaskState& mask) {
  if (node == nullptr || !node->visible || !node->mask) return false;
  // Masks among siblings replace each other and do not nest. The old clip is popped first, which
  // keeps pushes and pops balanced.
  if (mask.open) {
    list.pop_clip(mask.clip);
    mask.open = false;
  }
  ClipMask shapes;
  mask_shapes(scene, layout, child, parent, shapes);
  // The quad only reserves a clip index; the real shapes are filed under that index in
  // `clip_masks`. The clip is pushed even when no shape was gathered.
  QuadDraw placeholder;
  placeholder.axes = {1, 0, 0, 1};
  placeholder.color = {1, 1, 1, 1};
  const std::uint64_t index = list.push_clip(placeholder);
  list.clip_masks.insert_or_assign(index, std::move(shapes));
  mask = {true, index};
  return true;
}

void mask_shapes(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                 const WorldAffine& parent, ClipMask& shapes) {
  std::vector<std::pair<domain::NodeId, WorldAffine>> stack{{id, parent}};
  while (!stack.empty()) {
    // Copied out, because `pop_back` destroys the entry.
    const auto [current, parent_affine] = stack.back();
    stack.pop_back();
    const domain::Node* node = scene.node(current);
    if (node == nullptr || !node->visible) continue;
    const WorldAffine affine = place_node(parent_affine, *node, layout);
    if (node->data.get_if<domain::Group>() != nullptr) {
      // Pushed in reverse so that the children pop, and their shapes are added, in document order.
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.emplace_back(*it, affine);
    } else if (node->data.get_if<domain::Frame>() != nullptr) {
      // A frame contributes its rounded box alone and its children are ignored. Kinds other than
      // group, frame and path add nothing.
      if (const auto box = laid_out_box(*node, layout)) {
        shapes.shapes.push_back(canvas_walk_detail::clip_shape(
            affine, {box->max_x - box->min_x, box->max_y - box->min_y}, canvas_walk_detail::corner_radii(*node)));
      }
    } else if (const auto* path = node->data.get_if<domain::Path>()) {
      // A copy with a solid white fill and no strokes: the mask follows the filled outline,
      // whatever the path's own paint.
      domain::Path filled = *path;
      filled.fill = domain::Paint::one(domain::Rgba{1, 1, 1, 1});
      filled.strokes.clear();
      shapes.paths.push_back(PathDraw::chrome(affine, std::move(filled)));
    }
  }
}

// The largest span decides. Size 12 under a y axis of length 0.5 at zoom 0.25 gives 1.5 pixels, so
// true; the flip is at 2 / 6, about 0.33. Without a zoom the answer is false and the zoom band is
// left alone.
bool text_below_two_pixels(std::span<const domain::TextSpan> spans, bool zoom_present, base::Vec2 y_axis,
                           float zoom) {
  float m = 0.0F;
  for (const auto& span : spans) m = std::max(m, span.style.size);
  if (!zoom_present) return false;
  const float scale = y_axis.length() * m;
  const float size = zoom * scale;
  narrow_zoom_band(2.0F / scale, size < 2.0F);
  return size < 2.0F;
}

// The shorter side decides: a 200 by 4 rect at zoom 0.2 is 0.8 pixels high, so true, with the flip
// at 0.25. An inverted rect counts as zero size and is under a pixel at any zoom.
bool layer_under_pixel(const domain::Node& node, const Rect& bounds, const WorldAffine& affine, float zoom) {
  const Rect rect = layer_rect(bounds, node.effects, affine);
  const float w = std::max(rect.max_x - rect.min_x, 0.0F);
  const float h = std::max(rect.max_y - rect.min_y, 0.0F);
  const bool under = std::min(w * zoom, h * zoom) < 1.0F;
  narrow_zoom_band(1.0F / std::min(w, h), under);
  return under;
}

DrawList layer_content(const WalkContext& context, const domain::NodeId& id, const WorldAffine& parent) {
  DrawList content;
  // Carried over so that text inside the layer makes the same small size choice as text outside
  // it.
  content.zoom = context.zoom;
  paint_isolated(context, id, parent, content);
  return content;
}

// ---------------------------------------------------- layers and shadows

void remove_shadows(DrawList& list) {
  // The shadows and the ops that draw them go together, so no such op is left without its shadow.
  list.shadows.clear();
  std::erase_if(list.ops, [](const DrawOp& op) { return op.kind == DrawOp::Shadowed; });
}

// Paints the node itself without its effects, blend or opacity, which the caller applies. It must
// not go through `visit` for this node: the same layer reason would apply again and the recursion
// would not end. The children do go through `visit` and can form layers of their own.
void paint_isolated(const WalkContext& context, const domain::NodeId& id, const WorldAffine& parent, DrawList& list) {
  ++list.visited;
  const domain::Node* node = context.scene.node(id);
  if (node == nullptr || !node->visible || node->mask) return;
  const WorldAffine affine = place_node(parent, *node, context.layout);
  const auto box = laid_out_box(*node, context.layout);
  if (box) paint_node(id, *node, affine, *box, list, 1.0F);
  // Ancestor clips are left out of the isolated content, so the children start with no clip and
  // full opacity.
  canvas_walk_detail::ParentFrame frame{node->children, 0, affine, {}, 1.0F, {}, std::nullopt};
  const auto* as_frame = node->data.get_if<domain::Frame>();
  if (as_frame != nullptr && as_frame->clips_content && !node->children.empty() && box) {
    frame.frame_clip = list.push_clip(canvas_walk_detail::clip_shape(
        affine, {box->max_x - box->min_x, box->max_y - box->min_y}, canvas_walk_detail::corner_radii(*node)));
    frame.clip = {true, transformed_bounds(affine, *box)};
  }
  std::vector<canvas_walk_detail::ParentFrame> stack;
  stack.push_back(std::move(frame));
  canvas_walk_detail::run(context, stack, list);
}

// Tells whether the node's own silhouette can stand for the whole subtree when casting a shadow.
// That holds when no child bounds exist, or when an opaque frame clips its children or encloses
// them.
bool opaque_frame_covers(const domain::Node& node, const WorldAffine& affine, const Rect& box,
                         const std::optional<Rect>& children) {
  if (!children) return true;
  const auto* frame = node.data.get_if<domain::Frame>();
  if (frame == nullptr) return false;
  const bool opaque = std::ranges::any_of(frame->fill, [](const domain::Paint& paint) {
    const auto* solid = std::get_if<domain::Paint::Solid>(&paint.kind);
    return solid != nullptr && solid->enabled && solid->color.alpha >= 1.0F;
  });
  if (!opaque) return false;
  if (frame->clips_content) return true;
  // Under rotation or skew the transformed bounds would be larger than the frame itself and prove
  // nothing about coverage.
  if (affine.b != 0.0F || affine.c != 0.0F) return false;
  const auto& r = frame->corner_radius;
  const float radius = std::max({r.top_left, r.top_right, r.bottom_right, r.bottom_left, 0.0F});
  // The factor is 1 - 1/√2, the distance from each side at which an inset corner just touches the
  // rounded arc. A radius of 10 gives an inset of about 2.93.
  const float inset = radius * 0.29289323F;
  const Rect inner{box.min_x + inset, box.min_y + inset, box.max_x - inset, box.max_y - inset};
  if (inner.max_x < inner.min_x || inner.max_y < inner.min_y) return false;
  const Rect t = transformed_bounds(affine, inner);
  return t.min_x <= children->min_x && t.min_y <= children->min_y && t.max_x >= children->max_x &&
         t.max_y >= children->max_y;
}

// Has three outcomes. An empty state means a layer is needed and nothing was collected; a draw
// list means a layer is needed and here is its content; a `ShadowDraw` means the shadow can go
// beneath the node painted directly.
ShadowOutcome shadow_road(const domain::Node& node, const domain::layout::Resolved& layout, const WorldAffine& affine,
                          float opacity, const std::optional<Rect>& children,
                          const std::function<DrawList()>& collect) {
  std::vector<EffectRecord> shadows;
  bool any = false;
  for (const domain::Effect& effect : node.effects) {
    if (!effect.enabled()) continue;
    any = true;
    if (std::get_if<domain::Effect::DropShadow>(&effect.kind) == nullptr) return std::monostate{};
    shadows.push_back(effect_records(std::span(&effect, 1)).front());
  }
  if (!any || opacity < 1.0F || node.blend_mode != domain::BlendMode::Normal || node.opacity < 1.0F) {
    return std::monostate{};
  }
  std::optional<Rect> rect = children;
  bool own_found = false;
  if (const auto box = laid_out_box(node, layout)) {
    const Rect own = visual_bounds(node, {}, affine, *box);
    own_found = true;
    // The cheap road: the silhouette is the node alone and `collect` is not called.
    if (opaque_frame_covers(node, affine, *box, children)) {
      DrawList silhouette;
      paint_node(node.id, node, affine, *box, silhouette, 1.0F);
      return ShadowDraw{affine, node.id.bytes(), own, base::Shared<DrawList>(std::move(silhouette)), std::move(shadows)};
    }
    unite_into(rect, own);
  }
  DrawList content = collect();
  // Content with layers inside is handed back for a real layer. The second test also guards
  // `*rect` below, which is empty when neither the node nor its children have bounds.
  if (!content.layers.empty() || (!own_found && !children)) return content;
  // Shadows of descendants are removed so that this shadow is cast by shapes and not by other
  // shadows.
  remove_shadows(content);
  return ShadowDraw{affine, node.id.bytes(), *rect, base::Shared<DrawList>(std::move(content)), std::move(shadows)};
}

ShadowOutcome shadow_only(const WalkContext& context, const domain::Node& node, const WorldAffine& affine,
                          const WorldAffine& parent, float opacity) {
  std::optional<Rect> children;
  for (const domain::NodeId& child : node.children) {
    if (const auto plain = cached_subtree_bounds(context.scene, context.layout, child).plain) unite_into(children, *plain);
  }
  // The callback captures locals by reference; it runs at most once, before `shadow_road` returns.
  return shadow_road(node, context.layout, affine, opacity, children, [&] {
    DrawList content;
    content.zoom = context.zoom;
    paint_isolated(context, node.id, parent, content);
    return content;
  });
}

// The area in which a background blur shows, or nothing without an enabled one. It takes the
// node's own shape, not its children's, unless there is no box; then the whole content without
// shadows stands in.
std::optional<base::Shared<DrawList>> backdrop_mask(const domain::Node& node, const WorldAffine& affine,
                                                    const std::optional<Rect>& box, const DrawList& content) {
  const bool blurred = std::ranges::any_of(node.effects, [](const domain::Effect& e) {
    return e.enabled() && std::holds_alternative<domain::Effect::BackgroundBlur>(e.kind);
  });
  if (!blurred) return std::nullopt;
  if (!box) {
    DrawList copy = clone_display_list(content);
    remove_shadows(copy);
    return base::Shared<DrawList>(std::move(copy));
  }
  DrawList mask;
  if (node.data.get_if<domain::Text>() != nullptr) {
    // Recoloured on a copy so the scene stays untouched; white at full alpha keeps the text's own
    // colour from weakening the mask.
    domain::Node white = node;
    for (auto& span : white.data.get_if<domain::Text>()->spans) span.style.color = {1, 1, 1, 1};
    paint_node(node.id, white, affine, *box, mask, 1.0F);
  } else if (node.data.get_if<domain::Path>() != nullptr) {
    domain::Node white = node;
    white.data.get_if<domain::Path>()->fill = domain::Paint::one(domain::Rgba{1, 1, 1, 1});
    paint_node(node.id, white, affine, *box, mask, 1.0F);
  } else {
    // Negative extents are clamped to zero, so an inverted box gives an empty quad.
    mask.push_quad(canvas_walk_detail::clip_shape(
        affine, {std::max(box->max_x - box->min_x, 0.0F), std::max(box->max_y - box->min_y, 0.0F)},
        canvas_walk_detail::corner_radii(node)));
  }
  return base::Shared<DrawList>(std::move(mask));
}

}  // namespace florn::renderer::scene_draw
