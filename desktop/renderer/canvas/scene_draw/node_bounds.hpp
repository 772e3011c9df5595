#pragma once
// Where a node of a 2D scene sits and how far it draws: its placement under
// a parent affine, the frame its ancestors give it, its visual bounds
// (strokes and effects counted), subtree unions and the rect an offscreen
// layer must cover. Every walk here uses an explicit stack, so deep trees
// cannot exhaust the call stack. Start with `place_node` and `visual_bounds`.

#include <optional>
#include <span>
#include <vector>

#include "domain/layout/resolved.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::scene_draw {

// Accumulated transform, opacity and visibility of a node's ancestors.
struct NodeFrame {
  WorldAffine affine;
  float opacity = 1.0F;
  bool visible = true;

  friend bool operator==(const NodeFrame&, const NodeFrame&) = default;
};

// The laid-out box (origin, origin + size) of a node whose kind has a box;
// none when the layout did not place it.
[[nodiscard]] std::optional<Rect> laid_out_box(const domain::Node& node, const domain::layout::Resolved& layout);
// The node's world affine under `parent`: its transform's turn and scale,
// at its laid-out position (its translation when the layout has no entry).
[[nodiscard]] WorldAffine place_node(const WorldAffine& parent, const domain::Node& node,
                                     const domain::layout::Resolved& layout);
// The same two from the node's layout entry, looked up once by the caller
// (`layout.get(node.id)`).
[[nodiscard]] std::optional<Rect> laid_out_box_from(const domain::Node& node,
                                                    const std::optional<domain::layout::ResolvedFrame>& frame);
[[nodiscard]] WorldAffine place_node_from(const WorldAffine& parent, const domain::Node& node,
                                          const std::optional<domain::layout::ResolvedFrame>& frame);

// The effect records of a node's effects, in order.
[[nodiscard]] std::vector<EffectRecord> effect_records(std::span<const domain::Effect> effects);

// Absent for a missing node, a missing parent or a parent cycle. The node's
// own transform, opacity and visibility are not part of it.
[[nodiscard]] std::optional<NodeFrame> node_frame(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                                  const domain::NodeId& id);
// The box under the affine, grown by the reach of drop shadows, layer blurs
// and strokes (scaled by the larger axis length).
[[nodiscard]] Rect visual_bounds(const domain::Node& node, std::span<const domain::Effect> effects,
                                 const WorldAffine& affine, const Rect& box);
// The axis-aligned bounds of the rect's four corners under the affine.
[[nodiscard]] Rect transformed_bounds(const WorldAffine& affine, const Rect& rect);
// Absent for a 3D scene, a node without frame, a kind without box or an
// unplaced node. Hidden nodes have bounds too.
[[nodiscard]] std::optional<Rect> world_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                               const domain::NodeId& id);
// The same three with the scene's layout from the layout cache.
[[nodiscard]] std::optional<NodeFrame> node_frame(const domain::Scene& scene, const domain::NodeId& id);
[[nodiscard]] std::optional<Rect> world_bounds(const domain::Scene& scene, const domain::NodeId& id);
[[nodiscard]] std::optional<Rect> subtree_world_bounds(const domain::Scene& scene, const domain::NodeId& id);
// Grows `accumulator` by the visual bounds of every visible, non-mask node
// of the subtree (notes only when asked; effects only when asked).
void subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                    const WorldAffine& parent, std::optional<Rect>& accumulator, bool include_notes,
                    bool include_effects);
// Grows `accumulator` by every pixel the visible, non-mask nodes of the
// subtree draw, notes included: each node's visual bounds grown to its
// layer rect (the full reach of its blurs), then by the `effect_spread` of
// each of its ancestors inside the subtree, whose layers spread its pixels,
// and by `inherited`, the spread of the ancestors above `id`.
void subtree_drawn_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                          const domain::NodeId& id, const WorldAffine& parent, float inherited,
                          std::optional<Rect>& accumulator);
// How far a layer carrying `effects` under `affine` spreads the pixels of
// its content: the largest shadow reach or background blur reach plus every
// layer blur's, counted at three times the blur value (none when no effect
// is enabled).
[[nodiscard]] float effect_spread(std::span<const domain::Effect> effects, const WorldAffine& affine);
// The union over the whole subtree, hidden nodes, masks and notes included;
// absent without node frame or when nothing contributes.
[[nodiscard]] std::optional<Rect> subtree_world_bounds(const domain::Scene& scene,
                                                       const domain::layout::Resolved& layout,
                                                       const domain::NodeId& id);
// `bounds` grown by the blur reach the visual bounds do not count.
[[nodiscard]] Rect layer_rect(const Rect& bounds, std::span<const domain::Effect> effects, const WorldAffine& affine);

// Rect helpers shared by the walks.
[[nodiscard]] Rect unite(const Rect& a, const Rect& b);
void unite_into(std::optional<Rect>& accumulator, const Rect& rect);
[[nodiscard]] bool intersects(const Rect& a, const Rect& b);
// The overlap; none when the rects are apart (touching edges count as overlap).
[[nodiscard]] std::optional<Rect> intersection(const Rect& a, const Rect& b);
[[nodiscard]] Rect grow(const Rect& rect, float by);
// Whether `inner` lies inside `outer`, edges included.
[[nodiscard]] bool contains(const Rect& outer, const Rect& inner);
// max(|x axis|, |y axis|), the y axis alone when the x axis length is NaN.
[[nodiscard]] float axis_scale(const WorldAffine& affine);

}  // namespace florn::renderer::scene_draw
