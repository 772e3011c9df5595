#pragma once
// The canvas walk: turns the open 2D scene into the draw list the canvas
// shows for one camera position, deciding per node whether it is drawn at
// all, through an offscreen layer, flat, clipped, culled or as a swatch;
// plus the mask handling both walks share. Every walk works from an
// explicit stack. Start with `collect`.

#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::scene_draw {

// A frame that clips its content sets it for everything below: the
// axis-aligned rect (scene units) of what it lets through, and the larger
// one its scrolling frames can bring inside it (equal to `rect` where
// nothing scrolls). A node outside `rect` but inside `reach` is drawn
// nowhere now, yet is not lost: a scroll shows it.
struct ClipState {
  bool set = false;
  Rect rect;
  Rect reach;
};

// An open mask clip among one parent's children.
struct MaskState {
  bool open = false;
  std::uint64_t clip = 0;
};

// What stays fixed over one walk.
struct WalkContext {
  const domain::Scene& scene;
  const domain::layout::Resolved& layout;
  Rect cull;
  float zoom = 1.0F;
};

// The canvas list: empty without zoom for a 3D scene or an absent or
// hidden root; otherwise the walk from the root at the camera's zoom.
[[nodiscard]] DrawList collect(const domain::Scene& scene, const domain::layout::Resolved& layout,
                               const camera::Camera2d& view);
// The same with the scene's layout from the layout cache.
[[nodiscard]] DrawList collect(const domain::Scene& scene, const camera::Camera2d& view);
// The scene rect the camera shows: centre ± viewport / (2 × zoom).
[[nodiscard]] Rect visible_rect(const camera::Camera2d& view);
// The visible rect grown by 5 % of its larger side.
[[nodiscard]] Rect cull_rect(const camera::Camera2d& view);
// One node and its subtree.
void collect_node(const WalkContext& context, const domain::NodeId& id, const WorldAffine& parent,
                  const ClipState& clip, float inherited_opacity, DrawList& list);
// The visual bounds of a node whose visit does no more than count it and
// test those bounds against the cull rectangle: visible, not a mask, no
// children, nothing reported about it, no layer of its own, and a box of
// some size under `parent`. None for any other node.
[[nodiscard]] std::optional<Rect> plain_leaf_bounds(const domain::layout::Resolved& layout, const domain::Node& node,
                                                    const WorldAffine& parent);
// Consumes a visible mask child: closes the open mask, pushes a placeholder
// clip whose shapes are the mask's geometry; true when the child was a mask.
bool open_mask(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& child,
               const WorldAffine& parent, DrawList& list, MaskState& mask);
// The same with the child's record already looked up (`scene.node(child)`).
bool open_mask(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& child,
               const domain::Node* node, const WorldAffine& parent, DrawList& list, MaskState& mask);
// A node's mask geometry: frames as clip shapes, paths filled opaque white,
// groups by their children; other kinds add nothing.
void mask_shapes(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                 const WorldAffine& parent, ClipMask& shapes);
[[nodiscard]] bool text_below_two_pixels(std::span<const domain::TextSpan> spans, bool zoom_present,
                                         base::Vec2 y_axis, float zoom);
[[nodiscard]] bool layer_under_pixel(const domain::Node& node, const Rect& bounds, const WorldAffine& affine,
                                     float zoom);
// The node and its subtree drawn at full opacity into a fresh list with the
// walk's zoom.
[[nodiscard]] DrawList layer_content(const WalkContext& context, const domain::NodeId& id, const WorldAffine& parent);

// ---------------------------------------------------- layers and shadows

// One of: a ready shadow record, the node's content for a layer, or nothing.
using ShadowOutcome = std::variant<std::monostate, ShadowDraw, DrawList>;

// The cheap road for an opaque, normally blended node whose only enabled
// effects are drop shadows.
[[nodiscard]] ShadowOutcome shadow_only(const WalkContext& context, const domain::Node& node,
                                        const WorldAffine& affine, const WorldAffine& parent, float opacity);
// Whether an opaque frame hides all its children's bounds.
[[nodiscard]] bool opaque_frame_covers(const domain::Node& node, const WorldAffine& affine, const Rect& box,
                                       const std::optional<Rect>& children);
// The node (missing, hidden and mask nodes add nothing) and its children
// at opacity 1, clipped as the walk clips them.
void paint_isolated(const WalkContext& context, const domain::NodeId& id, const WorldAffine& parent, DrawList& list);
// The node's shape in opaque white, limiting a background blur; none
// without an enabled background blur.
[[nodiscard]] std::optional<base::Shared<DrawList>> backdrop_mask(const domain::Node& node, const WorldAffine& affine,
                                                                  const std::optional<Rect>& box,
                                                                  const DrawList& content);
// Drops every shadow record and its ops.
void remove_shadows(DrawList& list);
// The shared steps of `shadow_only` and its screen-walk twin: `children` are
// the children's plain bounds, `collect` fills a fresh list with the subtree.
[[nodiscard]] ShadowOutcome shadow_road(const domain::Node& node, const domain::layout::Resolved& layout,
                                        const WorldAffine& affine, float opacity,
                                        const std::optional<Rect>& children,
                                        const std::function<DrawList()>& collect);
// The per-node diagnostics both walks report: "unknownKind", "unsupported
// appearance" and "text truncated".
void report_node_diagnostics(const domain::layout::Resolved& layout, const domain::Node& node, DrawList& list);
// The clip shape of a box: white, the node's corner radii.
[[nodiscard]] QuadDraw box_clip_shape(const WorldAffine& affine, base::Vec2 size, const domain::Node& node);

}  // namespace florn::renderer::scene_draw
