// `PrototypeScreenRender::transition_from`: both screens drawn into one
// composition list that records which items belong to which node, the
// records paired across the two sides, and, for smart animate, the paired
// layers' contents planned the same way one level down.

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "domain/scene/scene_kind.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/prototype/playback/nested_plans.hpp"
#include "renderer/interaction/prototype/playback/retransform.hpp"
#include "renderer/interaction/prototype/playback/transition_plan.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"

namespace florn::renderer::prototype {
namespace transition_from_detail {

using domain::NodeId;
using scene_draw::DrawList;

// One side's scene as drawn, its layout and the render it was prepared in.
struct Side {
  // All three are borrowed: the drawn scene, the layout and the render must outlive the `Side`, as
  // the locals of `transition_from` do.
  const domain::Scene& scene;
  const layout::Resolved& layout;
  const PrototypeScreenRender& render;
};

// Overlay roots keep the order of `render.overlays`.
playback::ScreenRoots roots_of(const PrototypeScreenRender& render) {
  playback::ScreenRoots roots{render.root, {}};
  for (const OverlayPlacement& overlay : render.overlays) roots.overlays.push_back(overlay.root);
  return roots;
}

// Adding to e and f shifts the result after the affine's own scale or rotation, so `by` is in
// scene units.
base::Affine2 moved(base::Affine2 affine, base::Vec2 by) {
  affine.e += by.x;
  affine.f += by.y;
  return affine;
}

// Draws the subtree of `root` under `placement` when its frame is drawn.
void collect_entry(const Side& side, const NodeId& root, const base::Affine2& placement, DrawList& list) {
  const auto frame = scene_draw::node_frame(side.scene, side.layout, root);
  const domain::Node* node = side.scene.node(root);
  // A missing node or frame, a hidden one and a mask all draw nothing, and so add no records for
  // pairing.
  if (!frame || node == nullptr || !frame->visible || !node->visible || node->mask) return;
  // `placement` is on the left, so it acts on the root after the root's own frame: an overlay's
  // transform or the shift between screens moves the whole subtree.
  scene_draw::collect_screen(side.scene, side.layout, root, placement * frame->affine, side.render.scrolls, list,
                             frame->opacity, frame->opacity);
}

// The new screen's rectangle in scene units: its root's world bounds, else
// the root's subtree bounds, else the view around the centre.
scene_draw::Rect screen_rect(const Side& next) {
  const PrototypeScreenRender& render = next.render;
  if (const auto bounds = scene_draw::world_bounds(next.scene, next.layout, render.root)) return *bounds;
  // The subtree fallback applies to 2D scenes; other kinds go straight to the view rectangle.
  if (next.scene.kind() == domain::SceneKind::TwoD) {
    if (const auto frame = scene_draw::node_frame(next.scene, next.layout, render.root)) {
      std::optional<scene_draw::Rect> bounds;
      scene_draw::subtree_bounds(next.scene, next.layout, render.root, frame->affine, bounds, false, true);
      if (bounds) return *bounds;
    }
  }
  // Dividing by the scale turns view pixels into scene units: a 375 wide view at scale 1 reaches
  // 187.5 to each side of the centre, at scale 2 half of that.
  const base::Vec2 half{render.viewport.x / render.scale / 2.0F, render.viewport.y / render.scale / 2.0F};
  return {render.centre.x - half.x, render.centre.y - half.y, render.centre.x + half.x, render.centre.y + half.y};
}

// Ids differ only in the last byte, so layers of one composition need different `n`; the same `n`
// gives the same id in every transition.
scene_draw::LayerId reserved_layer(std::uint8_t n) {
  scene_draw::LayerId id{};
  id[12] = 0x52;
  id[13] = 0x32;
  id[14] = 0x00;
  id[15] = n;
  return id;
}

scene_draw::LayerDraw plain_layer(std::uint8_t n, const scene_draw::Rect& rect, base::Shared<DrawList> content) {
  scene_draw::LayerDraw layer;
  layer.id = reserved_layer(n);
  layer.rect = rect;
  layer.content = std::move(content);
  return layer;
}

// The cross-fade between two different screens: an outer layer holding the
// old screen (kept where it showed) and the new one as two layers.
DrawList dissolve_layers(const PrototypeScreenRender& previous, const base::Shared<DrawList>& target,
                         const scene_draw::Rect& rect, base::Vec2 delta) {
  // The previous render's list may be shared, so the shift is applied to a clone, and nested lists
  // are unshared before the transform writes to them.
  DrawList old_screen = scene_draw::clone_display_list(*previous.list);
  playback::unshare_nested_lists(old_screen);
  playback::transform_display_list(old_screen, *previous.list, base::Affine2{1, 0, 0, 1, delta.x, delta.y});
  DrawList inner;
  // Order matters: the old screen is pushed first and the new one second, and playback fades them
  // by these positions. Both use the new screen's rectangle.
  inner.push_layer(plain_layer(1, rect, base::Shared<DrawList>(std::move(old_screen))));
  inner.push_layer(plain_layer(2, rect, target));
  DrawList outer;
  outer.push_layer(plain_layer(3, rect, base::Shared<DrawList>(std::move(inner))));
  return outer;
}

}  // namespace transition_from_detail

// Expects this render to be prepared for the new screen already: its current `list` becomes the
// target and is replaced by a composition at frame 0. The steps are to draw both sides into one
// list, pair the records, add nested plans or dissolve layers, then store the plan. Both error
// returns come before any member is written, so a refused call leaves the render as it was.
base::Result<void, PrototypeError> PrototypeScreenRender::transition_from(const PrototypeScreenRender& previous,
                                                                          const domain::Document& document,
                                                                          const domain::Transition& transition) {
  using domain::TransitionKind;
  using transition_from_detail::Side;
  // Success with nothing to play: the list prepared for the new screen simply stays.
  if (transition.duration_ms == 0 || transition.kind == TransitionKind::Instant) return {};
  const domain::SceneId& previous_id = screen_scene(previous.screen);
  const domain::SceneId& next_id = screen_scene(screen);
  const domain::Scene* previous_stored = document.scene(previous_id);
  if (previous_stored == nullptr) return std::unexpected(PrototypeError::SceneMissing{previous_id});
  const domain::Scene* next_stored = document.scene(next_id);
  if (next_stored == nullptr) return std::unexpected(PrototypeError::SceneMissing{next_id});
  // These four locals own what the two `Side` values refer to, so they have to live until the plan
  // is built.
  const auto previous_drawn = document.drawn(*previous_stored, domain::Overrides{});
  const auto next_drawn = document.drawn(*next_stored, domain::Overrides{});
  const auto previous_layout = layout::of(*previous_drawn);
  const auto next_layout = layout::of(*next_drawn);
  const Side before{*previous_drawn, *previous_layout, previous};
  const Side after{*next_drawn, *next_layout, *this};

  const bool same_screen = previous.screen == screen;
  // On the same screen the scroll indicators carry on from the previous render's quiet time; on
  // another screen the largest value makes them start hidden.
  quiet_ms = same_screen ? previous.quiet_ms : std::numeric_limits<std::uint64_t>::max();
  // Taken before `list` is replaced below; the plan needs it as the final picture.
  const base::Shared<scene_draw::DrawList> target = list;

  const playback::ScreenRoots previous_roots = transition_from_detail::roots_of(previous);
  const playback::ScreenRoots next_roots = transition_from_detail::roots_of(*this);
  const auto matches = playback::match_nodes(before.scene, previous_roots, after.scene, next_roots);
  // A dissolve between different screens fades two whole layers instead, so it needs no isolated
  // nodes; for the kinds not named here the set stays empty.
  const bool isolating = transition.kind == TransitionKind::SmartAnimate ||
                         (transition.kind == TransitionKind::Dissolve && same_screen);
  std::set<domain::NodeId> isolated;
  if (isolating) isolated = playback::isolated_nodes(before.scene, previous_roots, after.scene, next_roots, matches);

  scene_draw::DrawList composition;
  // Must be set before the first `collect_entry`, since the pairing reads the recorded spans.
  composition.record_spans = true;
  composition.smart_animate = transition.kind == TransitionKind::SmartAnimate;
  composition.isolated = base::Shared<std::set<domain::NodeId>>(std::move(isolated));

  // Both screens are drawn inside the new screen's own rectangle: the view
  // is wider than the screen where panels or a wide window leave room
  // beside it, and a screen that starts a slide one extent away must stay
  // out of sight there until it moves in.
  const scene_draw::Rect rect = transition_from_detail::screen_rect(after);
  const base::Vec2 extent{std::max(rect.max_x - rect.min_x, 0.0F), std::max(rect.max_y - rect.min_y, 0.0F)};
  scene_draw::QuadDraw clip_shape;
  clip_shape.axes = {1, 0, 0, 1};
  clip_shape.place = {rect.min_x, rect.min_y, extent.x, extent.y};
  clip_shape.color = {1, 1, 1, 1};
  // Pushed before either screen is drawn and popped after both, so it encloses all of them.
  const std::uint64_t clip = composition.push_clip(clip_shape);
  // Shifts the old screen onto the new one's centre: with the new screen 1000 units to the right,
  // a card at x 20 is drawn at 1020.
  const base::Vec2 delta{centre.x - previous.centre.x, centre.y - previous.centre.y};

  const bool moves = transition.kind == TransitionKind::Push || transition.kind == TransitionKind::SlideIn;
  // Fewer overlays on an unchanged screen means one is closing. Push and SlideIn keep the usual
  // order even then.
  const bool closing = same_screen && overlays.size() < previous.overlays.size() && !moves;
  using transition_from_detail::collect_entry;
  using transition_from_detail::moved;
  // When closing, the remaining screen is drawn first and the leaving overlays on top of it;
  // otherwise the old screen lies below and the new one above.
  if (closing) {
    collect_entry(after, root, {}, composition);
    for (const OverlayPlacement& overlay : overlays) collect_entry(after, overlay.root, overlay.transform, composition);
  } else {
    collect_entry(before, previous.root, moved({}, delta), composition);
    for (const OverlayPlacement& overlay : previous.overlays) {
      collect_entry(before, overlay.root, moved(overlay.transform, delta), composition);
    }
  }
  // Records with an index below `split` come from the side drawn first. It is 0 if nothing has
  // been recorded so far.
  const std::uint64_t split = composition.node_spans ? (*composition.node_spans)->size() : 0;
  if (closing) {
    // Overlays are told apart by position: with two before and one now, index 0 counts as staying
    // and index 1 is drawn as the leaving one.
    for (std::size_t i = overlays.size(); i < previous.overlays.size(); ++i) {
      const OverlayPlacement& overlay = previous.overlays[i];
      collect_entry(before, overlay.root, moved(overlay.transform, delta), composition);
    }
  } else {
    collect_entry(after, root, {}, composition);
    for (const OverlayPlacement& overlay : overlays) collect_entry(after, overlay.root, overlay.transform, composition);
  }
  composition.pop_clip(clip);

  // `first` is the previous screen and `second` the new one even when closing has drawn them the
  // other way round; `closing_overlays` passes that on.
  playback::PairingSides sides;
  sides.split = split;
  sides.same_screen = same_screen;
  sides.closing_overlays = closing;
  sides.kind = transition.kind;
  sides.first_scene = &before.scene;
  sides.first_root = previous.root;
  sides.second_scene = &after.scene;
  sides.second_root = root;
  const std::vector<playback::TransitionPair> pairs = playback::plan_pairs(composition, sides);

  playback::NestedPlans nested;
  const bool dissolving = transition.kind == TransitionKind::Dissolve && !same_screen;
  if (transition.kind == TransitionKind::SmartAnimate) {
    const playback::PlanScenes scenes{before.scene, before.layout, previous.scrolls,
                                      after.scene,  after.layout,  scrolls};
    nested = playback::nested_plans(composition, pairs, matches, scenes);
  } else if (dissolving) {
    // Replaces the spanned composition by layers, so this has to follow the pairing.
    // `dissolve_layers` in the plan marks which form `source` has.
    composition = transition_from_detail::dissolve_layers(previous, target, rect, delta);
  }

  // The shown list and the plan's source must be separate objects, nested lists included, so that
  // writing a frame into one leaves the other as the unchanged starting point.
  scene_draw::DrawList animated = scene_draw::clone_display_list(composition);
  playback::unshare_nested_lists(animated);
  list = base::Shared<scene_draw::DrawList>(std::move(animated));

  auto plan = std::make_shared<playback::ScreenTransition>();
  plan->pairs = pairs;
  plan->nested = std::move(nested);
  plan->duration_ms = transition.duration_ms;
  plan->kind = transition.kind;
  plan->easing = transition.easing;
  plan->direction = transition.direction;
  plan->source = base::Shared<scene_draw::DrawList>(std::move(composition));
  plan->target = target;
  plan->extent = extent;
  plan->dissolve_layers = dissolving;
  plan->reverse = closing;
  // `this->` is required because the parameter of the same name hides the member.
  this->transition = std::move(plan);
  // Needs the plan in place. It turns the raw composition, where both screens lie at their final
  // places, into the first frame.
  advance_playback(0);
  return {};
}

}  // namespace florn::renderer::prototype
