// Preparing a prototype screen for playback or a clean export: the checks,
// the fit into the view and the collection of the screen's draw list.

#include <optional>
#include <vector>

#include "domain/scene/scene_kind.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/prototype/prototype_runtime.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "renderer/interaction/scroll/scroll_gestures.hpp"

namespace florn::renderer::prototype {
namespace screen_prepare_detail {

using domain::NodeId;

// Whether a node frame is drawn: its ancestors and the node itself are
// visible and the node is not a mask.
bool is_drawn(const domain::Scene& scene, const scene_draw::NodeFrame& frame, const NodeId& id) {
  // An id the scene does not hold gives null here and counts as not drawn.
  const domain::Node* node = scene.node(id);
  return node != nullptr && frame.visible && node->visible && !node->mask;
}

// The visual bounds of a whole scene's drawn content; none when its root is
// not drawn or nothing in it has a box.
std::optional<domain::Bounds> scene_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout) {
  const auto frame = scene_draw::node_frame(scene, layout, scene.root());
  // An undrawn root gives an empty result, not an error; fit_screen then keeps its default centre
  // and scale.
  if (!frame || !is_drawn(scene, *frame, scene.root())) return std::nullopt;
  std::optional<domain::Bounds> bounds;
  scene_draw::subtree_bounds(scene, layout, scene.root(), frame->affine, bounds, false, true);
  return bounds;
}

// Whether a list holds anything that draws: an item run, or a layer or
// shadow whose content does.
bool draws_anything(const scene_draw::DrawList& list) {
  for (const scene_draw::DrawOp& op : list.ops) {
    switch (op.kind) {
      case scene_draw::DrawOp::Quads:
      case scene_draw::DrawOp::Texts:
      case scene_draw::DrawOp::Paths:
      case scene_draw::DrawOp::Images:
      case scene_draw::DrawOp::Instances:
        // A run goes from a to b, so a = 3 with b = 3 is empty and does not count.
        if (op.b > op.a) return true;
        break;
      case scene_draw::DrawOp::Layer:
      case scene_draw::DrawOp::LayerComposite:
        // Here a is an index into the layers, not the start of a run. The content is searched in
        // the same way, so a layer holding nothing but clips or empty runs is blank too; an index
        // past the end is skipped.
        if (op.a < list.layers.size() && draws_anything(*list.layers[op.a].content)) return true;
        break;
      case scene_draw::DrawOp::Shadowed:
        if (op.a < list.shadows.size() && draws_anything(*list.shadows[op.a].content)) return true;
        break;
      case scene_draw::DrawOp::PushClip:
      case scene_draw::DrawOp::PopClip:
        break;
    }
  }
  return false;
}

// The first node from `id` up through its parents that is hidden; the walk
// never takes more steps than the scene has nodes.
std::optional<NodeId> hidden_on_the_way(const domain::Scene& scene, const NodeId& id) {
  std::optional<NodeId> at = id;
  // The step limit ends the walk even if parent links form a loop; a path without one cannot be
  // longer than the node count.
  for (std::size_t steps = 0; at && steps < scene.nodes().size(); ++steps) {
    const domain::Node* node = scene.node(*at);
    // An unknown id gives the same empty answer as a fully visible path, so the caller has to
    // check first that the node exists, as prepare_export does.
    if (node == nullptr) return std::nullopt;
    if (!node->visible) return node->id;
    at = node->parent;
  }
  return std::nullopt;
}

base::Vec2 bounds_centre(const domain::Bounds& b) { return {(b.min_x + b.max_x) / 2.0F, (b.min_y + b.max_y) / 2.0F}; }

}  // namespace screen_prepare_detail

// Validates the screen and overlays before anything is measured, then fits the screen, places the
// overlays and collects everything into one draw list. The order matters: placements use the
// screen's centre before it is shifted for the area, and collecting needs the final placements and
// scroll offsets.
base::Result<PrototypeScreenRender, PrototypeError> PrototypeScreenRender::prepare_with_overlays(
    const domain::Document& document, const PrototypeScreen& screen, const std::vector<domain::NodeId>& overlays,
    const scroll::ScrollOffsets& scrolls, float width, float height, ScreenArea area) {
  using screen_prepare_detail::is_drawn;
  FLORN_TRY(const PrototypeScreen checked, resolve_screen(document, screen));
  const domain::SceneId& scene_id = screen_scene(checked);
  // An overlay is resolved as an artboard of the screen's own scene, so it must meet the same
  // conditions as a screen; a nested card is refused, for example.
  for (const domain::NodeId& overlay : overlays) {
    FLORN_TRY_VOID(resolve_screen(document, PrototypeScreen{PrototypeScreen::Artboard{scene_id, overlay}}));
  }
  // The scene is dereferenced without a null check because resolve_screen has already refused a
  // missing one.
  const auto drawn = document.drawn(*document.scene(scene_id), domain::Overrides{});
  const domain::Scene& scene = *drawn;
  const auto layout = layout::of(scene);

  const auto* artboard = std::get_if<PrototypeScreen::Artboard>(&checked.value);
  const domain::NodeId root = artboard != nullptr ? artboard->frame : scene.root();
  std::optional<domain::Bounds> bounds;
  // An artboard without bounds is an error, while a whole scene without bounds goes on and gets
  // the default fit.
  if (artboard != nullptr) {
    bounds = scene_draw::world_bounds(scene, *layout, root);
    if (!bounds) return std::unexpected(PrototypeError::ArtboardMissing{scene_id, root});
  } else {
    bounds = screen_prepare_detail::scene_bounds(scene, *layout);
  }

  // The roots' start offsets, then the runtime's own, which win.
  scroll::ScrollOffsets merged;
  // Later entries replace earlier ones for the same frame, so the runtime's offsets must be merged
  // last.
  scroll::apply_start_offsets(scene, root, root, merged);
  for (const domain::NodeId& overlay : overlays) scroll::apply_start_offsets(scene, overlay, overlay, merged);
  for (const auto& [frame, offset] : scrolls.entries()) merged.set(frame, offset.x, offset.y);

  // An area with a side below 1, or NaN, is ignored and the screen is fitted to the whole view.
  const bool boxed = area.size.x >= 1.0F && area.size.y >= 1.0F;
  const ScreenFit fit = fit_screen(bounds, boxed ? area.size.x : width, boxed ? area.size.y : height, true);
  PrototypeScreenRender render;
  render.centre = fit.centre;
  render.viewport = fit_screen(std::nullopt, width, height, true).viewport;  // the whole view, each side at least 1
  render.scale = fit.scale;
  render.area = area;
  // The placement moves an overlay's centre onto the screen's centre. With the screen centred at
  // (187.5, 406) and an overlay at (900, 100), it is (-712.5, 306). An overlay without bounds
  // keeps the identity placement and stays in the list.
  for (const domain::NodeId& overlay : overlays) {
    base::Affine2 placement;
    if (const auto overlay_bounds = scene_draw::world_bounds(scene, *layout, overlay)) {
      const base::Vec2 at = screen_prepare_detail::bounds_centre(*overlay_bounds);
      placement.e = render.centre.x - at.x;
      placement.f = render.centre.y - at.y;
    }
    render.overlays.push_back({placement, overlay});
  }
  // The screen's middle lands in the area's: the view's centre shows the
  // scene point that far off the screen's.
  if (boxed) {
    // The offset is in pixels and is divided by the scale to become scene units. A view of 1440 by
    // 900 with an area at (280, 48) sized 880 by 852 gives (0, 24): the centre moves up by 24 /
    // scale, so the screen appears 24 pixels lower.
    const base::Vec2 off{area.origin.x + area.size.x / 2.0F - render.viewport.x / 2.0F,
                         area.origin.y + area.size.y / 2.0F - render.viewport.y / 2.0F};
    render.centre = {render.centre.x - off.x / render.scale, render.centre.y - off.y / render.scale};
  }

  scene_draw::DrawList list;
  // Node spans let scroll_plan find the quads of a node later, so recording has to be on before
  // the first layer is collected.
  list.record_spans = true;
  const auto collect_layer = [&](const domain::NodeId& layer_root, const base::Affine2& placement) {
    const auto frame = scene_draw::node_frame(scene, *layout, layer_root);
    // A hidden or masked layer root is left out without an error.
    if (!frame || !is_drawn(scene, *frame, layer_root)) return;
    scene_draw::collect_screen(scene, *layout, layer_root, placement * frame->affine, merged, list, frame->opacity,
                               frame->opacity);
  };
  // The screen is collected first and the overlays follow in their given order; hit testing
  // likewise takes the last overlay as the one in front.
  collect_layer(root, base::Affine2{});
  for (const OverlayPlacement& overlay : render.overlays) collect_layer(overlay.root, overlay.transform);

  render.list = base::Shared<scene_draw::DrawList>(std::move(list));
  render.root = root;
  // The offsets are moved out only now because collect_layer reads them by reference.
  render.scrolls = std::move(merged);
  render.screen = checked;
  // No animation or transition is set yet, so this call just gives the scroll indicators their
  // starting alpha. It needs the list to be in place.
  render.advance_playback(0);
  return render;
}

// Builds a render without overlays or scroll offsets. Refusals run from the missing scene to the
// blank draw list, so the error names the first cause found.
base::Result<PrototypeScreenRender, PrototypeError> PrototypeScreenRender::prepare_export(
    const domain::Document& document, const ExportTarget& target, float width, float height) {
  const domain::Scene* stored = document.scene(target.scene);
  if (stored == nullptr) return std::unexpected(PrototypeError::SceneMissing{target.scene});
  if (stored->kind() == domain::SceneKind::ThreeD) return std::unexpected(PrototypeError::Scene3d{target.scene});
  const auto drawn = document.drawn(*stored, domain::Overrides{});
  const domain::Scene& scene = *drawn;
  const auto layout = layout::of(scene);

  domain::NodeId root = scene.root();
  std::optional<domain::Bounds> bounds;
  if (target.node) {
    root = *target.node;
    if (scene.node(root) == nullptr) {
      return std::unexpected(PrototypeError::ExportNodeMissing{target.scene, root});
    }
    // The bounds alone would not reveal a hidden ancestor, so the path is checked and the error
    // names the nearest hidden node.
    if (const auto hidden = screen_prepare_detail::hidden_on_the_way(scene, root)) {
      return std::unexpected(PrototypeError::ExportHidden{target.scene, root, *hidden});
    }
    bounds = scene_draw::world_bounds(scene, *layout, root);
    if (!bounds) return std::unexpected(PrototypeError::ExportNoBounds{target.scene, root});
  } else {
    bounds = screen_prepare_detail::scene_bounds(scene, *layout);
  }

  scene_draw::DrawList list = scene_draw::draw_list_for(scene, *layout, root);
  // Having bounds does not mean drawing something: a frame of 100 by 100 without a fill has a box
  // but leaves the list blank.
  if (!screen_prepare_detail::draws_anything(list)) {
    return std::unexpected(PrototypeError::ExportBlank{target.scene, target.node});
  }
  // The scale is not clamped here, so a node of 1 by 1 fills a 1000 by 1000 export at scale 1000.
  const ScreenFit fit = fit_screen(bounds, width, height, false);
  PrototypeScreenRender render;
  render.list = base::Shared<scene_draw::DrawList>(std::move(list));
  render.root = root;
  render.centre = fit.centre;
  render.viewport = fit.viewport;
  render.scale = fit.scale;
  // The screen is the whole scene even when a single node is exported; root holds the node.
  render.screen = PrototypeScreen{PrototypeScreen::Scene{target.scene}};
  return render;
}

}  // namespace florn::renderer::prototype
