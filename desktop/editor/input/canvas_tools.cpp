// The canvas tools: the press order, the transform drag (move, scale,
// rotate and the gizmo's), the marquee and the pan, each as the pointer
// events it is handed, the path and mesh-gradient point editing (their
// rules in path_edit/, served here the session, the view and the
// document's road). The snapping the drags share is canvas_tool.cpp's; the
// create tool lives beside its geometry (create_drag.cpp).

#include "editor/events/control_requests.hpp"
#include "editor/input/canvas_tools.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "domain/document/document.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/path_edit.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/edits/node_scaling.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {

namespace {

// In points, not scene units. The press handlers turn it into scene units with scale factor /
// zoom: at a scale factor of 2 and a zoom of 4 the reach is 6 * 2 / 4 = 3 scene units, so it
// covers the same distance on screen at every zoom.
constexpr float kPointReach = 6.0F;  // how near a point press must be, in points

// The world transform of `node`'s parent: the local transforms of its
// ancestors below the root composed from the top down; the identity for a
// child of the root, and when the chain is broken.
base::Affine2 parent_world(const domain::Scene& scene, const domain::NodeId& node) {
  const domain::Node* found = scene.node(node);
  if (found == nullptr || !found->parent) return {};
  // Collected from the nearest ancestor upwards, so the composition below has to walk it
  // backwards. The node itself is not in it: callers need the space its transform is written in.
  std::vector<domain::NodeId> chain;
  std::optional<domain::NodeId> at = found->parent;
  for (std::size_t steps = 0; at && *at != scene.root(); ++steps) {
    // A chain without a cycle cannot be longer than the scene has nodes, so a longer walk means
    // the parents form a loop. The identity is returned instead of looping forever.
    if (steps > scene.nodes().size()) return {};
    const domain::Node* ancestor = scene.node(*at);
    if (ancestor == nullptr) return {};
    chain.push_back(*at);
    at = ancestor->parent;
  }
  const auto resolved = layout::of(scene);
  base::Affine2 world;
  // Each ancestor's world is built on the one above it, so the topmost must come first. The loop
  // may read `scene.node(*it)` unchecked because every id in the chain was found while collecting.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    world = layout::world_of(resolved->get(*it), *scene.node(*it), world);
  }
  return world;
}

// The rotation `a` applied after `b` (the Hamilton product a × b).
base::Quat compose(const base::Quat& a, const base::Quat& b) {
  // The components are in the order x, y, z, w. For two turns about z the product reduces to z =
  // a.w * b.z + a.z * b.w and w = a.w * b.w - a.z * b.z, the sine and cosine of the summed half
  // angles.
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// `next` with `node` taken out when it is in it, else added at the end.
void toggle(std::vector<domain::NodeId>& next, const domain::NodeId& node) {
  // Both branches keep the order of the remaining nodes. That matters because the first selected
  // node is the primary one, whose frame carries the handles and the snapping: adding a node never
  // replaces it, removing it hands the role to the next.
  if (auto it = std::ranges::find(next, node); it != next.end()) {
    next.erase(it);
  } else {
    next.push_back(node);
  }
}

// The point of `segment` (drawn from `from`, placed by `world`) at `t`.
base::Vec2 segment_point(const domain::Segment& segment, base::Vec2 from, float t, const base::Affine2& world) {
  // The weights of the end points are 1 and 0 at t = 0 and 0 and 1 at t = 1, so the curve starts
  // at `from` and ends at the segment's own end. The point is built in the path's local space and
  // placed in the world last.
  const float u = 1.0F - t;
  base::Vec2 p = from;
  if (const auto* line = std::get_if<domain::Segment::Line>(&segment.kind)) {
    p = from * u + line->to * t;
  } else if (const auto* quadratic = std::get_if<domain::Segment::Quadratic>(&segment.kind)) {
    p = from * (u * u) + quadratic->control * (2.0F * u * t) + quadratic->to * (t * t);
  } else {
    const auto& cubic = std::get<domain::Segment::Cubic>(segment.kind);
    p = from * (u * u * u) + cubic.control1 * (3.0F * u * u * t) + cubic.control2 * (3.0F * u * t * t) +
        cubic.to * (t * t * t);
  }
  return world.transform_point(p);
}

// The parameter of the point of `segment` nearest `p` (in world space) and
// its distance: the nearest of evenly spaced samples, narrowed about it.
std::pair<float, float> nearest_on_segment(const domain::Segment& segment, base::Vec2 from,
                                           const base::Affine2& world, base::Vec2 p) {
  constexpr int kSamples = 64;
  // Measured after `world` is applied, so that a stretched or skewed node is still compared by the
  // distance seen in the scene, the space in which the reach is given.
  const auto distance = [&](float t) { return (segment_point(segment, from, t, world) - p).length(); };
  float best = 0.0F;
  float best_distance = distance(0.0F);
  // A curve can come near `p` in more than one place, where narrowing alone could settle on the
  // wrong dip. The samples pick the dip first. The strict comparison keeps the earliest of equally
  // near samples.
  for (int i = 1; i <= kSamples; ++i) {
    const float t = static_cast<float>(i) / kSamples;
    if (const float d = distance(t); d < best_distance) {
      best = t;
      best_distance = d;
    }
  }
  // The bracket reaches one sample to either side of the best one, cut to the segment's range: for
  // best = 0.5 it is 0.484375 to 0.515625, for best = 0 it is 0 to 0.015625.
  float low = std::max(0.0F, best - 1.0F / kSamples);
  float high = std::min(1.0F, best + 1.0F / kSamples);
  // A ternary search: each step drops the third beyond the farther probe, so two thirds remain.
  // After 40 steps the bracket is about a ten-millionth of its first width, near the limit of a
  // float.
  for (int step = 0; step < 40; ++step) {
    const float a = low + (high - low) / 3.0F;
    const float b = high - (high - low) / 3.0F;
    if (distance(a) <= distance(b)) {
      high = b;
    } else {
      low = a;
    }
  }
  const float t = (low + high) / 2.0F;
  // The narrowed point counts only when it beats the sample. When the nearest point is an end of
  // the segment, the middle of the bracket lies slightly inside, and the exact 0 or 1 is kept.
  if (const float d = distance(t); d < best_distance) return {t, d};
  return {best, best_distance};
}

// Where a press within `reach` of a segment (strictly inside it) lands: the
// subpath, the segment (a closed contour's closing edge counts as the one
// after its last) and the parameter. Subpaths and segments in order.
struct SegmentPress {
  std::size_t subpath = 0;
  std::size_t segment = 0;
  float t = 0.0F;
};
std::optional<SegmentPress> segment_at(const std::vector<domain::Subpath>& subpaths,
                                               const base::Affine2& world, base::Vec2 p, float reach) {
  for (std::size_t s = 0; s < subpaths.size(); ++s) {
    const domain::Subpath& subpath = subpaths[s];
    // A copy, because the closing edge is appended to it and the caller's path must stay as it is.
    std::vector<domain::Segment> segments = subpath.segments;
    const base::Vec2 last = segments.empty() ? subpath.start : segments.back().to();
    // The closing edge exists only when the last segment does not already end at the start. A
    // closed triangle drawn as A to B to C has two stored segments, and its edge from C to A gets
    // index 2.
    if (subpath.closed && !segments.empty() && last != subpath.start) {
      segments.push_back(domain::Segment{domain::Segment::Line{subpath.start}});
    }
    base::Vec2 from = subpath.start;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto [t, d] = nearest_on_segment(segments[i], from, world, p);
      // The ends are left out so that a point is never inserted practically on top of an existing
      // anchor. The first segment within reach wins, even if a later one is nearer.
      if (d <= reach && t > 0.001F && t < 0.999F) {
        return SegmentPress{s, i, t};
      }
      from = segments[i].to();
    }
  }
  return std::nullopt;
}

}  // namespace

// --------------------------------------------------------------- marquee

bool MarqueeTool::press(const PointerEvent& event) {
  if (open_scene_of(context_) == nullptr) return false;
  // A press on empty canvas breaks a run of clicks: the next press on a node must not be counted
  // as the second of a double click.
  repeat_click_.at.reset();
  std::vector<domain::NodeId> base =
      event.held(shell::Modifier::shift) ? context_.session().selection() : std::vector<domain::NodeId>{};
  // `base` is copied into the drag before it is moved into the selection, since every movement and
  // a cancel start from it. Without Shift it is empty, so a plain click on empty canvas clears the
  // selection at once.
  drag_ = MarqueeDrag{event.scene, event.scene, base};
  context_.selection.set_selection(std::move(base));
  return true;
}

// Builds the selection anew from `base` at each movement instead of adding to the current one. A
// node that the rectangle enclosed a moment ago drops out again when the rectangle shrinks, while
// the nodes kept by Shift stay.
void MarqueeTool::move(const PointerEvent& event) {
  if (!drag_) return;
  drag_->current = event.scene;
  const domain::Scene* scene = open_scene_of(context_);
  if (scene == nullptr) return;
  const domain::MaybeOwnedScene drawn = context_.session().document().drawn(*scene, domain::Overrides{});
  domain::NodeId container = drawn->root();
  // Inside an entered container the marquee looks for nodes in that container only. If it is no
  // longer part of the drawn scene, the search falls back to the root.
  if (const std::optional<domain::NodeId> entered = container_(); entered && drawn->node(*entered) != nullptr) {
    container = *entered;
  }
  const base::Vec2 a = drag_->start;
  const base::Vec2 b = drag_->current;
  // The drag may run in any direction, but the bounds need ordered corners: a press at (100, 80)
  // with the pointer at (40, 120) gives 40, 80, 100, 120.
  const domain::Bounds rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  std::vector<domain::NodeId> next = drag_->base;
  for (const hit::Hit& found : hit::enclosed_within(*drawn, container, rect)) {
    // With Shift a node may be both in `base` and inside the rectangle; it must be listed once, or
    // a later toggle would remove only one of its entries.
    if (std::ranges::find(next, found.node) == next.end()) next.push_back(found.node);
  }
  context_.selection.set_selection(std::move(next));
}

// The last movement has already set the selection, so ending the drag is all that is left to do.
void MarqueeTool::release(const PointerEvent& event) {
  (void)event;
  if (!drag_) return;
  drag_.reset();
}

void MarqueeTool::cancel() {
  if (!drag_) return;
  // Restores what the drag started from. After a press without Shift that is an empty selection,
  // as the press itself had cleared it. It must come before the reset, which destroys `base`.
  context_.selection.set_selection(drag_->base);
  drag_.reset();
}

void MarqueeTool::overlay(selection::Overlay& slot, const ToolOverlayStyle& style) const {
  if (!drag_) return;
  const base::Vec2 a = drag_->start;
  const base::Vec2 b = drag_->current;
  slot.merge(selection::marquee(style.view, style.outline, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                std::max(a.y, b.y), style.scale));
}

// ------------------------------------------------------------- transform

bool TransformTool::press(const PointerEvent& event) {
  const domain::Document& document = context_.session().document();
  const domain::Scene* scene = open_scene_of(context_);
  if (scene == nullptr) return false;
  // A 3D scene has neither selection frame nor marquee; everything below works in the flat scene
  // and its handles.
  if (scene->kind() == domain::SceneKind::ThreeD) return press_3d(event);
  const bool shift = event.held(shell::Modifier::shift);
  const std::vector<domain::NodeId>& selection = context_.session().selection();

  // A second click on a path opens its points even where the frame has a
  // handle (a straight line, a box's outline, the frame's edges); the first
  // such press records the click when it starts the handle's drag.
  constexpr shell::Modifiers kAnyModifier =
      shell::Modifier::shift | shell::Modifier::control | shell::Modifier::alt | shell::Modifier::command;
  bool pressed_path = false;
  // With a modifier held the press means something else (extending or picking deeper), so it is
  // never taken as half of a double click on a path.
  if ((event.modifiers & kAnyModifier) == 0) {
    if (const std::optional<NodeHandle> hit = context_.selection.canvas_hit(event.scene)) {
      const domain::Node* node = scene->node(hit->node);
      pressed_path = node != nullptr && node->data.get_if<domain::Path>() != nullptr;
    }
    if (pressed_path && event.click_count >= 2) {
      repeat_click_.at.reset();
      double_click(event.scene);
      return true;
    }
  }

  // The selection frame's handles: scale from a corner or side, rotate just
  // outside a corner.
  if (const std::optional<FrameHandle> handle = handle_at(event.pixel)) {
    // `begin` can refuse, for instance while a gesture is open or a save is pending. The press
    // then goes on below as if no handle were there and may still change the selection.
    if (begin(event, handle)) {
      if (pressed_path) repeat_click_ = {event.time, event.pixel};
      return true;
    }
  }

  if (event.held(shell::Modifier::command)) {
    // Command picks the topmost node itself, inside groups too.
    repeat_click_.at.reset();
    const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
    const std::optional<hit::Hit> found = hit::hit_test(*drawn, event.scene.x, event.scene.y);
    // Without Shift the list starts empty, so the toggle can only add and the node found replaces
    // the selection. With Shift a node already selected is taken out. A press that finds nothing
    // and has no Shift clears the selection.
    std::vector<domain::NodeId> next = shift ? selection : std::vector<domain::NodeId>{};
    if (found) toggle(next, found->node);
    context_.selection.set_selection(std::move(next));
    (void)begin(event);
    // The press is consumed even when nothing was hit or the drag was refused, so a press with
    // Command held never starts a marquee.
    return true;
  }

  // Whether the press lands on the selection: the topmost node there, or one
  // of its ancestors, is selected, or the target a click would select is.
  const std::optional<NodeHandle> target = context_.selection.canvas_hit(event.scene);
  bool on_selection = target && std::ranges::find(selection, target->node) != selection.end();
  // A selected group shows no hit of its own when an entered container or nesting makes the click
  // target another node. Walking up from the topmost node finds it, so pressing its content drags
  // the group instead of selecting something else.
  if (!on_selection) {
    const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
    if (const std::optional<hit::Hit> top = hit::hit_test(*drawn, event.scene.x, event.scene.y)) {
      std::optional<domain::NodeId> at = top->node;
      // Bounded by the number of nodes, so that a loop among the parents cannot hang the press.
      for (std::size_t steps = 0; at && steps <= drawn->nodes().size(); ++steps) {
        if (std::ranges::find(selection, *at) != selection.end()) {
          on_selection = true;
          break;
        }
        const domain::Node* node = drawn->node(*at);
        at = node != nullptr ? node->parent : std::nullopt;
      }
    }
  }

  // Empty canvas is the marquee's.
  if (!on_selection && !target) return false;
  // Shift only edits the selection and starts no drag. When the press lies on the selection but a
  // click there has no target, it is still consumed; otherwise the marquee would begin on top of a
  // selected node.
  if (shift) {
    repeat_click_.at.reset();
    if (!target) return true;
    std::vector<domain::NodeId> next = selection;
    toggle(next, target->node);
    context_.selection.set_selection(std::move(next));
    return true;
  }
  if (event.click_count >= 2) {
    repeat_click_.at.reset();
    double_click(event.scene);
    return true;
  }
  // Recorded before the drag begins: a click on a node is also a drag of no length, and
  // `click_count` compares the next press with this time and place.
  repeat_click_ = {event.time, event.pixel};
  // A press on a node that is already selected leaves the whole selection alone, so that several
  // nodes can be dragged together. Only a press elsewhere replaces it.
  if (!on_selection) {
    context_.selection.set_selection(target ? std::vector<domain::NodeId>{target->node} : std::vector<domain::NodeId>{});
  }
  (void)begin(event);
  return true;
}

// Tries the meanings of a double click in order: a scene instance, a text, a path and last a
// container. Each one that applies ends the method, so the order decides what a node that fits
// several does.
void TransformTool::double_click(base::Vec2 p) {
  const std::optional<NodeHandle> target = context_.selection.canvas_hit(p);
  if (!target) return;
  // Instances are entered with the Select tool only; under another tool the `&&` skips the call
  // and the node is treated like any other.
  if (context_.surroundings.tool() == protocol::Tool::Select && context_.surroundings.enter_scene_instance(target->node)) return;
  // A text node is edited in place instead of entered.
  if (const domain::Scene* open = open_scene_of(context_); open != nullptr) {
    const domain::Node* node = open->node(target->node);
    if (node != nullptr && node->data.get_if<domain::Text>() != nullptr) {
      context_.selection.set_selection({target->node});
      context_.typing.begin(target->node);
      return;
    }
  }
  if (path_edit_.enter(target->node)) return;
  // Enter a group or frame: what lies under the pointer inside it is selected.
  const domain::Scene* scene = open_scene_of(context_);
  if (scene == nullptr) return;
  const domain::MaybeOwnedScene drawn = context_.session().document().drawn(*scene, domain::Overrides{});
  // Looks only beneath the container. When the pointer is over none of its content the container
  // is not entered and the selection stays.
  const std::optional<hit::Hit> inner = hit::hit_test_within(*drawn, target->node, p.x, p.y);
  if (!inner) return;
  context_.selection.put_entered_container(target->node);
  spdlog::info("entered a container node={}", target->node.to_string());
  // The node found is selected: inside nested groups that is the node under
  // the pointer, not the container's child holding it (which is what a
  // later click inside the container takes).
  context_.selection.set_selection({inner->node});
}

// Tries the gizmo before the scene, because its handles are drawn over nodes and would otherwise
// be lost to whatever lies behind them. Every path consumes the press.
bool TransformTool::press_3d(const PointerEvent& event) {
  if (std::optional<TransformDrag> grabbed = context_.gizmo.grab(event.pixel)) {
    drag_ = std::move(*grabbed);
    return true;
  }
  const bool shift = event.held(shell::Modifier::shift);
  const std::optional<pick::Pick> picked = context_.gizmo.pick(event.pixel);
  // Shift on empty space keeps the selection, so a missed click does not lose a set being
  // gathered. Without Shift the same click clears it below.
  if (!picked && shift) return true;
  std::vector<domain::NodeId> next = shift ? context_.session().selection() : std::vector<domain::NodeId>{};
  if (picked) {
    // `next` is empty unless Shift is held, so a plain click always ends in the second branch and
    // selects just the picked node. With Shift a picked node that is already selected is removed.
    if (auto it = std::ranges::find(next, picked->node); shift && it != next.end()) {
      next.erase(it);
    } else if (it == next.end()) {
      next.push_back(picked->node);
    }
  }
  context_.selection.set_selection(std::move(next));
  return true;
}

// The frame belongs to the first selected node only, whatever else is selected. While path points
// are being edited there is no frame, so the press cannot be taken for a scale of the node.
std::optional<FrameHandle> TransformTool::handle_at(base::Vec2 pixel) const {
  const domain::Document& document = context_.session().document();
  const domain::Scene* scene = open_scene_of(context_);
  const std::vector<domain::NodeId>& selection = context_.session().selection();
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD || selection.empty() ||
      path_edit_.session().has_value()) {
    return std::nullopt;
  }
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> frame = hit_with_world_transform(*drawn, selection.front());
  if (!frame) return std::nullopt;
  // The handles and the rotation zone the pointer's cursor shows.
  const HandleHit hit = window::handle_at(scene_to_pixels(context_.camera()) * frame->transform, frame->bounds, pixel,
                                          static_cast<float>(context_.scale_factor()));
  switch (hit.kind) {
    case HandleHit::Kind::None:
      return std::nullopt;
    case HandleHit::Kind::Resize:
      return FrameHandle{FrameHandle::Kind::Scale, {hit.u, hit.v}};
    case HandleHit::Kind::Rotate:
      return FrameHandle{FrameHandle::Kind::Rotate, {hit.u, hit.v}};
  }
  // A further kind of `HandleHit` needs its own case above: leaving the switch reaches
  // `std::unreachable`, which is undefined behaviour.
  std::unreachable();
}

// Prepares the whole drag in a local value and stores it only after the last check has passed, so
// a refusal leaves `drag_` untouched. `handle` is empty for a move.
bool TransformTool::begin(const PointerEvent& event, std::optional<FrameHandle> handle) {
  const domain::Document& document = context_.session().document();
  const std::optional<domain::SceneId> open = context_.session().open_scene();
  const domain::Scene* scene = open_scene_of(context_);
  const std::vector<domain::NodeId>& selection = context_.session().selection();
  // An open gesture excludes a new drag: both would write previews to the same document, and one's
  // rewind would undo the other's.
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD || context_.session().gesture().has_value() || selection.empty()) {
    return false;
  }
  if (context_.surroundings.save_commit_pending()) return false;
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> primary = hit_with_world_transform(*drawn, selection.front());
  if (!primary) return false;
  TransformDrag drag{*open, event.scene, *primary, {}, std::nullopt, false};
  for (const domain::NodeId& id : selection) {
    // The press transform is read from the document's own scene, as that is what gets previewed
    // and recorded, while the parent's world comes from the drawn scene the user sees. Nodes whose
    // place comes from a layout are passed over, since a transform of their own would not move
    // them.
    const domain::Node* node = scene->node(id);
    if (node == nullptr || !path_edit::reachable(*scene, id) || layout::is_placed(*scene, id)) continue;
    const base::Affine2 parent = parent_world(*drawn, id);
    // A parent flattened to zero area, or with non-finite numbers, has no inverse, so pointer
    // movement could not be expressed in its space. The node is left out of the drag.
    if (parent.determinant() == 0.0F || !std::isfinite(parent.determinant())) continue;
    drag.items.push_back(TransformDragItem{id, node->transform, parent.inverse()});
  }
  // The items keep the order of the selection, so the first item is the primary node unless it was
  // skipped. Snapping, anchor and centre are all taken from the primary, hence no drag without it.
  if (drag.items.empty() || drag.items.front().node != selection.front()) return false;
  if (handle) {
    drag.mode = handle->kind == FrameHandle::Kind::Scale ? TransformDrag::Mode::Scale : TransformDrag::Mode::Rotate;
    drag.handle = handle->fractions;
  }
  // Only the Scale tool with a scale handle works through a gesture, because it rewrites the
  // nodes' content and not just their transforms. Moves and rotations made with that tool take the
  // other branch.
  if (context_.surroundings.tool() == protocol::Tool::Scale && drag.mode == TransformDrag::Mode::Scale) {
    if (!context_.document.begin_gesture()) return false;
    drag.preview = true;
  } else {
    // Listed in the order of `drag.items`: `move` later addresses each preview by the item's
    // index, so the two lists have to stay aligned.
    std::vector<domain::NodeId> held;
    held.reserve(drag.items.size());
    for (const TransformDragItem& item : drag.items) held.push_back(item.node);
    if (!context_.session().hold_drag_preview(drag.scene, held, context_.document.session_locks())) return false;
  }
  // The candidates are the siblings of the primary node, without any dragged node. A dragged node
  // among them would move along and the box would snap to its own past place.
  if (const domain::Node* pressed = drawn->node(drag.primary.node); pressed != nullptr && pressed->parent) {
    std::vector<domain::NodeId> moving;
    moving.reserve(drag.items.size());
    for (const TransformDragItem& item : drag.items) moving.push_back(item.node);
    drag.snap_targets = snap_targets(*drawn, *pressed->parent, moving);
  }
  drag_ = std::move(drag);
  // Like a gizmo's, the drag holds the document until its release.
  context_.gizmo.hold();
  return true;
}


// Works out each step from the press and not from the previous step. Rounding and snapping
// therefore never add up, and bringing the pointer back to the press brings the nodes back too.
void TransformTool::move(const PointerEvent& event) {
  if (!drag_) return;
  TransformDrag& drag = *drag_;
  if (drag.mode == TransformDrag::Mode::GizmoAxis || drag.mode == TransformDrag::Mode::GizmoRing) {
    if (context_.gizmo.drag(drag, event.pixel)) {
      context_.edits.sync_colour_picker();
    }
    return;
  }
  if (drag.preview) {
    preview_scale(drag, event.scene - drag.grab, event);
    return;
  }
  const domain::Scene* scene = context_.session().document().scene(drag.scene);
  // The document can change under a running drag. If its scene is gone or another one is open, the
  // movement is ignored.
  if (scene == nullptr || context_.session().open_scene() != drag.scene) return;
  const domain::Node* primary = scene->node(drag.primary.node);
  if (primary == nullptr || !primary->parent) return;
  const base::Vec2 d = event.scene - drag.grab;
  // Guides belong to one step. Without this a guide would stay on screen after the box has left
  // it.
  drag.snapping.reset();
  std::vector<domain::Transform3> next;
  next.reserve(drag.items.size());
  // Starts from the press transforms, so a pointer exactly back at the press restores the nodes
  // through the same loop as any other step.
  for (const TransformDragItem& item : drag.items) next.push_back(item.press);
  if (d.x != 0.0F || d.y != 0.0F) {
    std::optional<std::vector<domain::Transform3>> moved;
    switch (drag.mode) {
      case TransformDrag::Mode::Move:
        moved = move_previews(drag, d, snap_settings_of(context_, event.modifiers));
        break;
      case TransformDrag::Mode::Scale:
        moved = scale_previews(drag, d, event);
        break;
      case TransformDrag::Mode::Rotate:
        moved = rotate_previews(drag, event);
        break;
      case TransformDrag::Mode::GizmoAxis:
      case TransformDrag::Mode::GizmoRing:
        return;
    }
    // A non-finite step leaves the nodes where the last one put them.
    if (!moved) return;
    next = std::move(*moved);
  }
  // Preview: each node at its new place, held by the session outside the
  // history; the release records the whole drag as one step.
  DocumentSession& session = context_.session();
  // A turn moves the origin of a node about the centre; rounding that origin would make the node
  // wobble about the centre as it rotates.
  const bool round = session.document().snap_to_pixel() && drag.mode != TransformDrag::Mode::Rotate;
  for (std::size_t i = 0; i < drag.items.size(); ++i) {
    const TransformDragItem& item = drag.items[i];
    domain::Transform3 placed = next[i];
    const domain::Node* node = scene->node(item.node);
    if (node == nullptr) continue;
    // No rounding when the pointer is back at the press: a node that stood at x = 12.4 returns to
    // 12.4 and not to 12.
    if (round && (d.x != 0.0F || d.y != 0.0F)) {
      placed.translation.x = std::round(placed.translation.x);
      placed.translation.y = std::round(placed.translation.y);
      // Only a scale changes the size; a move keeps the node's own scale.
      const std::optional<base::Vec2> size =
          drag.mode == TransformDrag::Mode::Scale ? node->data.stored_size() : std::nullopt;
      if (size) {
        // Adjusts the factor so that the drawn length is a whole number of pixels, at least 1. A
        // length of 33 with factor 1.5 gives 49.5, rounded to 50, so the factor becomes 50 / 33,
        // about 1.515. `copysign` keeps a mirrored node mirrored, and a length of zero keeps its
        // factor, as there is nothing to divide by.
        const auto whole = [](float length, float factor) {
          if (!(length > 0.0F)) return factor;
          const float extent = std::max(std::round(std::abs(length * factor)), 1.0F);
          return std::copysign(extent / length, factor);
        };
        placed.scale.x = whole(size->x, placed.scale.x);
        placed.scale.y = whole(size->y, placed.scale.y);
      }
    }
    // Skipping an unchanged node saves a preview, and it keeps `moved` false for a press without
    // movement, so that a plain click records no undo step.
    if (node->transform == placed) continue;
    auto applied = session.preview_transform(i, placed);
    if (!applied) {
      spdlog::warn("2D drag refused error={}", applied.error().message());
      continue;
    }
    drag.moved = true;
    // The preview changed the document, so the scene is looked up again before the next item's
    // node is read from it.
    scene = session.document().scene(drag.scene);
    if (scene == nullptr) break;
  }
}

// Snaps the primary node's box once and gives every item the same corrected movement, so the
// selection keeps its shape. `d` is a copy and the correction does not reach the caller.
std::optional<std::vector<domain::Transform3>> TransformTool::move_previews(TransformDrag& drag, base::Vec2 d,
                                                                            const SnapSettings& snap) {
  // Snap the moved box of the primary node to its siblings.
  const domain::Bounds box = world_box(drag.primary.transform, drag.primary.bounds);
  const domain::Bounds moved{box.min_x + d.x, box.min_y + d.y, box.max_x + d.x, box.max_y + d.y};
  if (std::optional<selection::snap::SnapResult> result = snap_moving(drag.snap_targets, moved, snap)) {
    // The correction is the distance from the moved box to the snapped one: a left edge moved to
    // 96 and snapped to 100 adds 4 to the movement.
    d.x += result->snapped.min_x - moved.min_x;
    d.y += result->snapped.min_y - moved.min_y;
    if (result->guides) drag.snapping = std::move(*result);
  }
  std::vector<domain::Transform3> next;
  for (const TransformDragItem& item : drag.items) {
    domain::Transform3 placed = item.press;
    // The movement is a direction, so it is taken into the parent's space without the parent's
    // translation. Under a parent scaled by 2, a movement of 10 in the scene becomes 5 in the
    // node's translation.
    const base::Vec2 local = item.inverse_parent.transform_vector(d);
    placed.translation.x += local.x;
    placed.translation.y += local.y;
    // One bad item rejects the whole step. Placing only the others would pull the selection apart.
    if (!std::isfinite(placed.translation.x) || !std::isfinite(placed.translation.y)) return std::nullopt;
    next.push_back(placed);
  }
  return next;
}

// Turns the pointer's movement into two factors and the local point that stays fixed.
// `scale_previews` and `preview_scale` share it, and `drag.preview` selects the rules of the Scale
// tool.
std::optional<TransformTool::ScaleStep> TransformTool::scale_step(TransformDrag& drag, base::Vec2 d,
                                                                  const PointerEvent& event) {
  const hit::LocalBounds& local = drag.primary.bounds;
  const base::Vec2 origin{local.x, local.y};
  const base::Vec2 size{local.width, local.height};
  const base::Vec2 h = drag.handle;
  const bool alt = event.held(shell::Modifier::alt);
  const bool shift = event.held(shell::Modifier::shift);
  // The fixed point is opposite the handle: for the right side, fractions (1, 0.5), it is at (0,
  // 0.5). With Option it is the centre, so both sides move apart equally.
  const base::Vec2 anchor = alt ? base::Vec2{origin.x + size.x * 0.5F, origin.y + size.y * 0.5F}
                                : base::Vec2{origin.x + size.x * (1.0F - h.x), origin.y + size.y * (1.0F - h.y)};
  const base::Vec2 handle_point{origin.x + size.x * h.x, origin.y + size.y * h.y};
  // The handle point moved in world space, snapped as a box of no size, and
  // the movement taken back into the frame's own space.
  const base::Affine2& world = drag.primary.transform;
  const base::Vec2 at = world.transform_point(handle_point);
  base::Vec2 target = at + d;
  // A box of no size makes the handle point itself snap, not the edges of the node.
  if (std::optional<selection::snap::SnapResult> result = snap_moving(
          drag.snap_targets, domain::Bounds{target.x, target.y, target.x, target.y},
          snap_settings_of(context_, event.modifiers))) {
    const base::Vec2 snapped{result->snapped.min_x, result->snapped.min_y};
    if (result->guides) {
      auto& [gx, gy] = *result->guides;
      // A guide stays only where the handle really lies on it.
      if (gx && (std::abs(snapped.x - gx->coordinate) > 0.001F || h.x == 0.5F)) gx.reset();
      if (gy && (std::abs(snapped.y - gy->coordinate) > 0.001F || h.y == 0.5F)) gy.reset();
      if (gx || gy) drag.snapping = *result;
    }
    target = snapped;
  }
  const float det = world.determinant();
  // A flattened node has no inverse, so the movement cannot be read in its own axes and the step
  // is refused.
  if (det == 0.0F || !std::isfinite(det)) return std::nullopt;
  const base::Vec2 movement = world.linear().inverse().transform_vector(target - at);
  const base::Vec2 extent = handle_point - anchor;
  // The factor compares the handle's new distance from the anchor with the old one. On a width of
  // 100, dragging the right handle by 20 gives 1 + 20 / 100 = 1.2; the left handle has an extent
  // of -100 and a movement of -20, again 1.2. With Option the extent is 50 and the same drag gives
  // 1.4. An axis the handle does not drive stays at 1.
  float fx = h.x == 0.5F ? 1.0F : 1.0F + movement.x / extent.x;
  float fy = h.y == 0.5F ? 1.0F : 1.0F + movement.y / extent.y;
  // The Scale tool leaves an axis of no extent alone; it scales corners
  // proportionally unless Shift is held, and sides never.
  if (drag.preview) {
    if (extent.x == 0.0F) fx = 1.0F;
    if (extent.y == 0.0F) fy = 1.0F;
  }
  const bool corner = h.x != 0.5F && h.y != 0.5F;
  // Shift has opposite meanings here: it frees a corner of the Scale tool from its proportions,
  // while for the other tools it asks for them.
  const bool uniform = drag.preview ? corner && !shift : shift;
  if (uniform) {
    float magnitude = std::max(std::abs(fx), std::abs(fy));
    if (h.x == 0.5F || (drag.preview && extent.x == 0.0F)) magnitude = std::abs(fy);
    if (drag.preview && extent.y == 0.0F && extent.x != 0.0F) magnitude = std::abs(fx);
    // Both axes get the same size of factor but keep their own sign, so a drag across the anchor
    // still mirrors. At a corner, 1.5 and -1.2 become 1.5 and -1.5.
    fx = std::copysign(magnitude, fx);
    fy = std::copysign(magnitude, fy);
  }
  // Scaling through zero mirrors the node but never flattens it.
  const auto floor_factor = [](float f) {
    // NaN arises from 0 / 0, a node of no extent whose handle did not move on that axis. Other
    // factors near zero are pushed out to 0.001 with their sign kept, so -0.0004 becomes -0.001
    // and the transform stays invertible.
    if (std::isnan(f)) return 0.001F;
    return std::abs(f) < 0.001F ? std::copysign(0.001F, f) : f;
  };
  fx = floor_factor(fx);
  fy = floor_factor(fy);
  // A movement on an axis of no extent divides by zero and gives infinity; the step is refused and
  // the nodes stay where the last one put them.
  if (std::isinf(fx) || std::isinf(fy)) return std::nullopt;
  return ScaleStep{{fx, fy}, anchor};
}

std::optional<std::vector<domain::Transform3>> TransformTool::scale_previews(TransformDrag& drag, base::Vec2 d,
                                                                             const PointerEvent& event) {
  const std::optional<ScaleStep> step = scale_step(drag, d, event);
  if (!step) return std::nullopt;
  const auto [fx, fy] = step->factors;
  const base::Vec2 anchor = step->anchor;
  std::vector<domain::Transform3> next;
  for (const TransformDragItem& item : drag.items) {
    domain::Transform3 placed = item.press;
    // Multiplies the scale of the press, not the current one, which already holds the previous
    // preview.
    placed.scale.x = item.press.scale.x * fx;
    placed.scale.y = item.press.scale.y * fy;
    if (fx != 1.0F || fy != 1.0F) {
      // Scaling works about the node's origin, so the anchor would drift. The translation takes
      // back the difference between where the anchor was and where the new scale puts it: for an
      // unrotated node of scale 1, an anchor at x = 100 and a factor of 1.2 it is 100 - 120 = -20.
      const base::Affine2 m = item.press.to_affine_2d().linear();
      const base::Vec2 keep = m.transform_vector(anchor) - m.transform_vector({anchor.x * fx, anchor.y * fy});
      placed.translation.x = item.press.translation.x + keep.x;
      placed.translation.y = item.press.translation.y + keep.y;
    }
    if (!std::isfinite(placed.scale.x) || !std::isfinite(placed.scale.y) || !std::isfinite(placed.translation.x) ||
        !std::isfinite(placed.translation.y)) {
      return std::nullopt;
    }
    next.push_back(placed);
  }
  return next;
}

// Applies the scale as a real command inside the open gesture. The rewind comes before every early
// return, so a pointer back at the press, or a step that is refused, shows the document without
// any scale.
void TransformTool::preview_scale(TransformDrag& drag, base::Vec2 d, const PointerEvent& event) {
  // Each movement starts again from the document as the press found it.
  if (context_.session().gesture().has_value()) {
    if (auto rewound = context_.document.restart_gesture_previews(); !rewound) {
      spdlog::warn("could not rewind scale preview error={}", rewound.error().message());
    }
  }
  drag.snapping.reset();
  const domain::Scene* scene = context_.session().document().scene(drag.scene);
  if (scene == nullptr || context_.session().open_scene() != drag.scene || !context_.session().gesture().has_value()) return;
  const domain::Node* primary = scene->node(drag.primary.node);
  if (primary == nullptr || !primary->parent || (d.x == 0.0F && d.y == 0.0F)) return;
  const std::optional<ScaleStep> step = scale_step(drag, d, event);
  // Factors of exactly 1 would only run a command that changes nothing.
  if (!step || (step->factors.x == 1.0F && step->factors.y == 1.0F)) return;
  std::vector<domain::NodeId> nodes;
  nodes.reserve(drag.items.size());
  for (const TransformDragItem& item : drag.items) nodes.push_back(item.node);
  // The command takes the fixed point in world space. It is derived from the primary's transform
  // at the press, so it does not wander as the previews change the node.
  const base::Vec2 anchor = drag.primary.transform.transform_point(step->anchor);
  std::variant<protocol::Reply, domain::command::Command> built = scale_nodes_command(
      context_.session().document(), drag.scene, nodes, step->factors.x, step->factors.y, anchor);
  // Building may answer with a reply instead of a command. The nodes then stay at the rewound
  // state until a later movement succeeds.
  if (auto* reply = std::get_if<protocol::Reply>(&built)) {
    const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value);
    spdlog::warn("scale drag refused reply={}", refused != nullptr ? refused->message : std::string("not a command"));
    return;
  }
  if (auto applied = context_.document.apply_command(std::move(std::get<domain::command::Command>(built))); !applied) {
    spdlog::warn("scale drag refused error={}", applied.error().message());
  }
}

std::optional<std::vector<domain::Transform3>> TransformTool::rotate_previews(TransformDrag& drag,
                                                                              const PointerEvent& event) {
  const hit::LocalBounds& local = drag.primary.bounds;
  const base::Vec2 local_centre{local.x + local.width * 0.5F, local.y + local.height * 0.5F};
  const base::Vec2 centre = drag.primary.transform.transform_point(local_centre);
  const bool shift = event.held(shell::Modifier::shift);
  constexpr float kStep = 0.2617994F;  // 15 degrees
  std::vector<domain::Transform3> next;
  for (const TransformDragItem& item : drag.items) {
    // The angle is measured in the parent's space because the node's rotation is stored relative
    // to its parent. Under a mirrored parent it thus comes out with the sign the node needs.
    const base::Vec2 c = item.inverse_parent.transform_point(centre);
    const base::Vec2 u = item.inverse_parent.transform_point(drag.grab) - c;
    const base::Vec2 v = item.inverse_parent.transform_point(event.scene) - c;
    // The cross product over the dot product gives the signed angle from the press direction to
    // the pointer: from (10, 0) to (0, 10) it is atan2(100, 0), a quarter turn. It needs no unit
    // vectors, and its range is half a turn to either side.
    float angle = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
    // Shift rounds the turn itself and not the final rotation: 40 degrees become 45, added to
    // whatever angle the node had at the press.
    if (shift) angle = std::round(angle / kStep) * kStep;
    if (!std::isfinite(angle)) return std::nullopt;
    domain::Transform3 placed = item.press;
    if (angle != 0.0F) {
      // A quaternion holds half the angle. The turn is then applied after the press rotation, so a
      // node that is already rotated turns further.
      const base::Quat turn{0.0F, 0.0F, std::sin(angle * 0.5F), std::cos(angle * 0.5F)};
      placed.rotation = compose(turn, item.press.rotation);
      const float z = placed.rotation.z;
      const float w = placed.rotation.w;
      // Reads the angle about z back out of the combined rotation. When z and w are both nearly
      // zero that angle is undefined, and 0 is used.
      const float turned = z * z + w * w <= 1.1920929e-7F ? 0.0F : 2.0F * std::atan2(z, w);
      const base::Vec2 scaled{local_centre.x * item.press.scale.x, local_centre.y * item.press.scale.y};
      const base::Vec2 rotated{scaled.x * std::cos(turned) - scaled.y * std::sin(turned),
                               scaled.x * std::sin(turned) + scaled.y * std::cos(turned)};
      // The translation is chosen so that the local centre, scaled and turned, lands on `c` again.
      // With the centre at (50, 25), scale 1 and a quarter turn from zero it becomes (-25, 50);
      // with c at (50, 25) the translation is (75, -25).
      placed.translation.x = c.x - rotated.x;
      placed.translation.y = c.y - rotated.y;
    }
    if (!std::isfinite(placed.translation.x) || !std::isfinite(placed.translation.y)) return std::nullopt;
    next.push_back(placed);
  }
  return next;
}

void TransformTool::release(const PointerEvent& event) {
  (void)event;
  finish(false);
}

void TransformTool::cancel() { finish(true); }

void TransformTool::finish(bool cancel) {
  if (!drag_) return;
  // Taken out and cleared first, so the tool is already idle while the calls below change the
  // document.
  TransformDrag drag = std::move(*drag_);
  drag_.reset();
  context_.gizmo.release();
  const bool gizmo = drag.mode == TransformDrag::Mode::GizmoAxis || drag.mode == TransformDrag::Mode::GizmoRing;
  const unsigned axis = gizmo ? drag.gizmo.index : 0U;
  // Only for the log line at the end; it has no part in how the drag is recorded.
  const GizmoMode kind = !gizmo                                        ? GizmoMode::Translate
                         : drag.mode == TransformDrag::Mode::GizmoRing ? GizmoMode::Rotate
                         : drag.gizmo.scale                            ? GizmoMode::Scale
                                                                       : GizmoMode::Translate;
  if (drag.preview) {
    // The gesture holds the last preview: it is the whole drag.
    if (cancel) {
      context_.document.abandon_gesture();
    } else if (context_.session().gesture().has_value()) {
      // The gesture may have been ended by something else during the drag; then there is nothing
      // left to commit.
      if (auto committed = context_.document.commit_gesture(); !committed) {
        spdlog::warn("scale drag commit refused error={}", committed.error().message());
      }
    }
    return;
  }
  // The session puts the previews back; the final places are recorded as
  // one step.
  const bool found = context_.session().document().scene(drag.scene) != nullptr;
  // Runs before the checks that return early: the session must give up its hold even if the scene
  // has gone or nothing moved.
  auto released = context_.session().release_drag_preview();
  if (!found || !drag.moved) return;
  if (!released) {
    spdlog::warn("could not rewind a drag before recording it error={}", released.error().message());
    return;
  }
  std::vector<domain::command::Command> moves = std::move(*released);
  // The previews are already rewound here. Cancelling records nothing, but what is derived from
  // the document still shows the last preview and has to be refreshed.
  if (moves.empty() || cancel) {
    context_.document.document_changed();
    return;
  }
  // Counted before the list is moved into the batch, which leaves it empty for the log.
  const std::size_t count = moves.size();
  // One batch makes one undo step, however many nodes the drag carried.
  auto recorded = context_.document.apply_command(domain::command::Batch(std::move(moves)));
  if (!recorded) spdlog::warn("a gizmo drag could not be recorded error={}", recorded.error().message());
  // The gizmo's axis index and handle kind; both 0 for the 2D drags.
  spdlog::info("transformed about an axis nodes={} axis={} mode={}", count, axis, static_cast<unsigned>(kind));
}

void TransformTool::overlay(selection::Overlay& slot, const ToolOverlayStyle& style) const {
  // The guides of a snapped move; Command hides them.
  if (drag_ && drag_->snapping && (style.modifiers & shell::Modifier::command) == 0) {
    slot.merge(selection::guides(*drag_->snapping, style.view, style.outline, style.scale));
  }
}

// Reads the handle grabbed at the press, so the cursor does not flicker when the pointer leaves
// the handle. Moves and gizmo drags hold no frame handle and return none.
std::optional<HandleHit> TransformTool::cursor() const {
  if (drag_ && drag_->mode == TransformDrag::Mode::Scale) {
    return HandleHit{HandleHit::Kind::Resize, drag_->handle.x, drag_->handle.y};
  }
  if (drag_ && drag_->mode == TransformDrag::Mode::Rotate) return HandleHit{HandleHit::Kind::Rotate, 0.0F, 0.0F};
  return std::nullopt;
}

// ------------------------------------------------------------------- pan

bool PanTool::begin_space(base::Vec2 pixel) {
  // `from_` is set exactly while a pan follows the pointer, so a second button or key cannot take
  // over a running pan and make the view jump.
  if (from_) return false;
  space_ = true;
  from_ = pixel;
  return true;
}

bool PanTool::begin_middle(base::Vec2 pixel) {
  if (from_) return false;
  middle_ = true;
  from_ = pixel;
  return true;
}

void PanTool::move(const PointerEvent& event) {
  if (!from_) return;
  // Measured from the last event, unlike the transform drag: the camera is changed in place, and
  // `from_` is moved on at the end of each step.
  const base::Vec2 delta = event.pixel - *from_;
  if (camera::Camera3d* orbit = context_.gizmo.orbit()) {
    if (event.held(shell::Modifier::shift)) {
      (void)orbit->pan_by(delta.x, delta.y);
    } else {
      // Dragging across the full width turns the camera once around: at a width of 1200, 300
      // pixels give a quarter turn. The lower limit of 1 avoids dividing by zero before the view
      // has a size.
      const float turn = 2.0F * std::numbers::pi_v<float> / std::max(orbit->width, 1.0F);
      orbit->yaw -= delta.x * turn;
      // Stops just short of a quarter turn either way, so the camera never looks straight up or
      // down, where its upward direction would be lost.
      orbit->pitch = std::clamp(orbit->pitch + delta.y * turn, -1.5697963F, 1.5697963F);
    }
  } else {
    camera::Camera2d& camera = context_.camera();
    // The centre moves against the pointer so that the scene appears to follow it. At a zoom of 2,
    // a drag of 10 pixels to the right shifts the centre by 5 to the left.
    camera.center = camera.center - base::Vec2{delta.x / camera.zoom, delta.y / camera.zoom};
  }
  from_ = event.pixel;
}

// Releasing the primary button ends a space pan only; a pan with the middle button goes on until
// `end_middle`.
void PanTool::release(const PointerEvent& event) {
  (void)event;
  (void)end_space();
}

// The result tells whether a space pan was held, even if `stop` has already ended its movement.
bool PanTool::end_space() {
  if (!space_) return false;
  space_ = false;
  from_.reset();
  return true;
}

void PanTool::end_middle() {
  if (!middle_) return;
  middle_ = false;
  from_.reset();
}

// Stops following the pointer but leaves `space_` and `middle_` set, so the matching end call
// still finds its pan. `cancel` clears all three.
void PanTool::stop(bool keep_middle) {
  if (keep_middle && middle_) return;
  from_.reset();
}

void PanTool::cancel() {
  from_.reset();
  middle_ = false;
  space_ = false;
}


// ---------------------------------------------------------- point editing

namespace {

// What both point editing rules read: the session's document, selection
// and gesture, the view and the pointer.
class PointEditingBase {
 public:
  PointEditingBase(const ToolContext& context, const PointerAt& pointer)
      : context_(context), pointer_(pointer) {}

 protected:
  [[nodiscard]] const domain::Document& document_of() const { return context_.session().document(); }
  [[nodiscard]] const domain::Scene* open_scene_ptr() const { return open_scene_of(context_); }
  // Taken from the drawn scene, so the points are hit where they appear. Empty when no scene is
  // open or the node is not drawn.
  [[nodiscard]] std::optional<base::Affine2> world_of(const domain::NodeId& node) const {
    const domain::Scene* scene = open_scene_ptr();
    if (scene == nullptr) return std::nullopt;
    const domain::MaybeOwnedScene drawn = document_of().drawn(*scene, domain::Overrides{});
    const std::optional<hit::Hit> found = hit::hit_for(*drawn, node);
    if (!found) return std::nullopt;
    return found->transform;
  }
  // Reads the stored pointer, not an event, because the point rules are handed none. `CanvasTools`
  // must therefore update the pointer before it forwards a movement or a release.
  [[nodiscard]] base::Vec2 pointer_scene() const { return context_.camera().screen_to_scene(pointer_.pixel); }
  const ToolContext& context_;
  // A reference: it has to outlive this object, and a change of the pointer is seen at once.
  const PointerAt& pointer_;
};

// The path edit tool's session served to the path point rules. Made for
// one operation.
class PathEditing final : public PointEditingBase, public path_edit::PathEditHost {
 public:
  PathEditing(const ToolContext& context, const PointerAt& pointer,
              std::optional<path_edit::PathEditSession>& session)
      : PointEditingBase(context, pointer), session_(session) {}

  // Hands out the optional itself, so a rule can start, replace or end the tool's session through
  // it.
  std::optional<path_edit::PathEditSession>& path_edit_session() override { return session_; }
  const domain::Document& document() const override { return document_of(); }
  std::optional<domain::SceneId> open_scene() const override { return context_.session().open_scene(); }
  std::vector<domain::NodeId> selected_node_ids() const override { return context_.session().selection(); }
  std::optional<base::Affine2> world_transform(const domain::NodeId& node) const override { return world_of(node); }
  bool gesture_open() const override { return context_.session().gesture().has_value(); }
  base::Vec2 pointer_scene_position() const override { return pointer_scene(); }
  float scene_units_per_point() const override {
    // The scene length of one point on screen: a scale factor of 2 at a zoom of 0.5 gives 4 scene
    // units.
    return static_cast<float>(context_.scale_factor()) / context_.camera().zoom;
  }
  bool option_held() const override { return pointer_.option_held(); }
  base::Result<void, std::string> apply_command(domain::command::Command command) override {
    auto applied = context_.document.apply_command(std::move(command));
    if (!applied) return std::unexpected(applied.error().message());
    return {};
  }
  // `tool_apply` has already refreshed what derives from the document; the
  // session is kept in step with the new document here.
  void document_changed() override { path_edit::settle_path_edit(*this); }
  void apply_point_kind(const domain::NodeId& node, path_edit::PointRef point, bool smooth) override {
    // The protocol edit "set_point_kind", done here as one undo step.
    const domain::Scene* scene = open_scene_ptr();
    const domain::Node* found = scene != nullptr ? scene->node(node) : nullptr;
    const domain::Path* path = found != nullptr ? found->data.get_if<domain::Path>() : nullptr;
    if (path == nullptr) return;
    // Works out new subpaths without touching the node's own. No result means that the point's
    // kind cannot be changed, and then no undo step is made.
    auto changed = domain::path_edit::set_point_kind(path->subpaths, point.subpath, point.point, smooth);
    if (!changed) return;
    (void)context_.document.apply_command(domain::command::SetPathGeometry{scene->id(), node, std::move(*changed)});
  }
  void commit_gesture() override {
    (void)context_.edits.control(protocol::Request{protocol::Command{protocol::Command::CommitGesture{}}});
  }
  void abandon_gesture() override { context_.document.abandon_gesture(); }
  std::optional<selection::snap::SnapResult> snap_point(base::Vec2 point, const domain::NodeId& parent,
                                                        const domain::NodeId& node) override {
    const domain::Scene* scene = open_scene_ptr();
    if (scene == nullptr) return std::nullopt;
    const domain::MaybeOwnedScene drawn = document_of().drawn(*scene, domain::Overrides{});
    // The point snaps as a box of no size. The path being edited is excluded, or its point would
    // snap to the outline it is itself changing.
    return snap_moving(snap_targets(*drawn, parent, {node}), domain::Bounds{point.x, point.y, point.x, point.y},
                       snap_settings_of(context_, pointer_.modifiers));
  }
  void select_tool() override { context_.surroundings.back_to_select_tool(); }
  void select_only(const domain::NodeId& node) override {
    const domain::Scene* scene = open_scene_ptr();
    // A node that no longer exists leaves the list empty, so the selection is cleared instead of
    // keeping a stale id.
    std::vector<domain::NodeId> next;
    if (scene != nullptr && scene->node(node) != nullptr) next.push_back(node);
    // Settling is needed only after a real change, and stopping here also ends the exchange when
    // settling asks for the same selection again.
    if (next == context_.session().selection()) return;
    context_.session().put_selection(std::move(next));
    path_edit::settle_path_edit(*this);
  }
  // Nothing to do: `PathEditTool::press` records or forgets the click itself once it knows what
  // was hit.
  void forget_last_click() override {}

 private:
  std::optional<path_edit::PathEditSession>& session_;
};

// The mesh point tool's edit served to the mesh-gradient point rules. Made
// for one operation.
class MeshEditing final : public PointEditingBase, public path_edit::MeshEditHost {
 public:
  MeshEditing(const ToolContext& context, const PointerAt& pointer,
              path_edit::MeshPointEdit& edit, PathEditTool& path_edit)
      : PointEditingBase(context, pointer), edit_(edit), path_edit_(path_edit) {}

  path_edit::MeshPointEdit& mesh_point_edit() override { return edit_; }
  const domain::Document& document() const override { return document_of(); }
  std::optional<domain::SceneId> open_scene() const override { return context_.session().open_scene(); }
  std::vector<domain::NodeId> selected_node_ids() const override { return context_.session().selection(); }
  std::optional<std::vector<domain::Paint>> node_paints(const domain::NodeId& node, path_edit::MeshPaintList list,
                                                        std::uint64_t stroke_index) const override {
    const domain::Scene* scene = open_scene_ptr();
    if (scene == nullptr) return std::nullopt;
    const domain::MaybeOwnedScene drawn = document_of().drawn(*scene, domain::Overrides{});
    const domain::Node* found = drawn->node(node);
    if (found == nullptr) return std::nullopt;
    // Node kinds differ in whether they have fills or strokes. The `requires` tests are settled
    // when compiling for each kind, so a kind without the member gives no paints, as does a stroke
    // index past the end.
    return std::visit(
        [&](const auto& payload) -> std::optional<std::vector<domain::Paint>> {
          if constexpr (requires { payload.fill; }) {
            if (list == path_edit::MeshPaintList::Fills) return payload.fill;
          }
          if constexpr (requires { payload.strokes; }) {
            if (list == path_edit::MeshPaintList::Strokes && stroke_index < payload.strokes.size()) {
              return payload.strokes[stroke_index].paints;
            }
          }
          return std::nullopt;
        },
        found->data.kind);
  }
  std::optional<base::Affine2> world_transform(const domain::NodeId& node) const override { return world_of(node); }
  std::optional<domain::Bounds> resolved_box(const domain::NodeId& node) const override {
    const domain::Scene* scene = open_scene_ptr();
    if (scene == nullptr) return std::nullopt;
    const domain::MaybeOwnedScene drawn = document_of().drawn(*scene, domain::Overrides{});
    const std::optional<domain::layout::ResolvedFrame> frame = layout::of(*drawn)->get(node);
    if (!frame) return std::nullopt;
    // Converts an origin and a size into two corners; the mesh points are placed as fractions of
    // this box.
    return domain::Bounds{frame->origin.x, frame->origin.y, frame->origin.x + frame->width,
                          frame->origin.y + frame->height};
  }
  base::Vec2 pointer_scene_position() const override { return pointer_scene(); }
  void send(protocol::Command command) override {
    (void)context_.edits.control(protocol::Request{std::move(command)});
  }
  // Cancels a press in progress as well, so a half-finished path drag is not recorded when the
  // mesh points take over.
  void end_path_edit() override { path_edit_.end(true); }

 private:
  path_edit::MeshPointEdit& edit_;
  PathEditTool& path_edit_;
};

}  // namespace

// ------------------------------------------------ mesh-gradient points

bool MeshPointTool::press(const PointerEvent& event) {
  const base::Vec2 p = event.scene;
  if (!edit_.on()) {
    // The edit was switched off during a drag; its gesture is still open and is aborted before the
    // press is passed on.
    if (edit_.gesture_pending) finish_gesture(true);
    return false;
  }
  const std::optional<path_edit::MeshEditTarget> target = this->target();
  if (target) {
    const auto* mesh = std::get_if<domain::Paint::MeshGradient>(&target->paint.kind);
    const float reach = kPointReach * static_cast<float>(context_.scale_factor()) / context_.camera().zoom;
    const domain::Bounds& box = target->box;
    for (std::size_t i = 0; mesh != nullptr && i < mesh->points.size(); ++i) {
      // Mesh points are stored as fractions of the node's box: with a left edge at 10 and a width
      // of 200, a position of 0.25 lies at x = 60.
      const base::Vec2 local{box.min_x + mesh->points[i].position.x * (box.max_x - box.min_x),
                             box.min_y + mesh->points[i].position.y * (box.max_y - box.min_y)};
      if ((target->world.transform_point(local) - p).length() > reach) continue;
      const protocol::Reply begun =
          context_.edits.control(protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}});
      // A refused gesture still consumes the press. Passing it on would let the tools below drag
      // the node whose mesh point was pressed.
      if (std::holds_alternative<protocol::Reply::Refused>(begun.value)) return true;
      // Set only after the gesture has opened: `move` needs both flags, and `finish` takes
      // `gesture_pending` as the sign that a gesture must be closed.
      edit_.drag_active = true;
      edit_.dragged = i;
      edit_.gesture_pending = true;
      return true;
    }
  }
  // The press missed every point. A gesture left from before is committed, not aborted, and the
  // press goes on to the next tool.
  if (edit_.gesture_pending) finish_gesture(false);
  edit_.drag_active = false;
  return false;
}

void MeshPointTool::move(const PointerEvent& event) {
  (void)event;
  if (!edit_.drag_active || !edit_.gesture_pending) return;
  MeshEditing editing(context_, pointer_, edit_, path_edit_);
  path_edit::drag_mesh_point(editing);
}

void MeshPointTool::release(const PointerEvent& event) {
  (void)event;
  finish(false);
}

void MeshPointTool::cancel() { finish(true); }

void MeshPointTool::finish(bool cancel) {
  if (!edit_.gesture_pending) return;
  // Cleared before the gesture is closed, so no movement arriving meanwhile is taken for part of
  // the drag.
  edit_.drag_active = false;
  finish_gesture(cancel);
}

std::optional<path_edit::MeshEditTarget> MeshPointTool::target() {
  MeshEditing editing(context_, pointer_, edit_, path_edit_);
  return path_edit::mesh_edit_target(editing);
}

void MeshPointTool::begin(path_edit::MeshPaintList list, std::uint64_t stroke_index, std::uint64_t paint_index) {
  MeshEditing editing(context_, pointer_, edit_, path_edit_);
  path_edit::begin_mesh_point_edit(editing, list, stroke_index, paint_index);
}

void MeshPointTool::finish_gesture(bool abort) {
  MeshEditing editing(context_, pointer_, edit_, path_edit_);
  path_edit::finish_mesh_point_gesture(editing, abort);
}

// ------------------------------------------------------------- text entry

bool TextEntryTool::press(const PointerEvent& event) {
  const std::optional<TypedText> typed = context_.typing.typed_text();
  if (!typed) return false;
  // With Command held the press is meant for picking nodes, so it ends the typing even inside the
  // text.
  if (!event.held(shell::Modifier::command) && typed->scene == context_.session().open_scene()) {
    const domain::Scene* scene = open_scene_of(context_);
    const domain::MaybeOwnedScene drawn = context_.session().document().drawn(*scene, domain::Overrides{});
    const std::optional<hit::Hit> placed = hit::hit_for(*drawn, typed->node);
    // Zero stands for a text that is not drawn as well as for a flattened one. Neither has an
    // inverse to find the caret with.
    const float det = placed ? placed->transform.determinant() : 0.0F;
    if (placed && det != 0.0F && std::isfinite(det)) {
      const base::Vec2 local = placed->transform.inverse().transform_point(event.scene);
      const hit::LocalBounds& b = placed->bounds;
      // Compared in the text's own space, so a rotated text is hit within its real outline. The
      // edges count as inside.
      if (local.x >= b.x && local.y >= b.y && local.x <= b.x + b.width && local.y <= b.y + b.height) {
        // The caret's place is measured from the corner of the text's box, which need not be at
        // the local origin.
        context_.typing.place_caret(event.held(shell::Modifier::shift), {local.x - b.x, local.y - b.y});
        return true;
      }
    }
  }
  context_.typing.end();
  // Ending the typing does not use up the press: the tools after this one still get it, so a
  // single click leaves the text and selects another node. Without an open scene it stops here.
  return open_scene_of(context_) == nullptr;
}

// ------------------------------------------------------------ path points

bool PathEditTool::press(const PointerEvent& event) {
  if (!take(event)) return false;
  // A press on empty space forgets the last click, so that a quick press on
  // an anchor after it is no double click; a point's press records itself.
  if (session_ && session_->pending &&
      std::holds_alternative<path_edit::PathEditPress::Marquee>(session_->pending->kind)) {
    repeat_click_.at.reset();
  } else {
    repeat_click_ = {event.time, event.pixel};
  }
  return true;
}

// Looks for what lies under the pointer in a fixed order: handles, anchors, segments, empty space.
// Handles come first because they may lie over another anchor, and only those of selected anchors
// are considered.
bool PathEditTool::take(const PointerEvent& event) {
  // The document may have changed since the last event. Settling first keeps the selected points
  // from referring to ones that are gone.
  settle();
  const std::optional<path_edit::PathEditTarget> target = this->target();
  if (!session_ || !target) return false;
  const base::Vec2 p = event.scene;
  const float reach = kPointReach * static_cast<float>(context_.scale_factor()) / context_.camera().zoom;
  const bool shift = event.held(shell::Modifier::shift);
  // A double click on an anchor (without Shift or Option) switches its kind.
  const bool double_click = event.click_count >= 2 && !shift && !event.held(shell::Modifier::alt);
  path_edit::PathEditSession& session = *session_;
  std::optional<path_edit::PathEditPress::Kind> kind;
  std::optional<path_edit::PathEditPress::PointKindClick> point_kind;

  // Handles of the selected anchors first.
  for (const path_edit::PointRef& ref : session.selected) {
    if (kind) break;
    if (ref.subpath >= target->subpaths.size()) continue;
    const std::optional<base::Vec2> anchor = path_edit::anchor_position(target->subpaths, ref);
    for (const domain::HandleEntry& handle : domain::path_edit::handles_at(target->subpaths[ref.subpath], ref.point)) {
      // A handle of no length sits exactly on its anchor; if it counted, the anchor beneath could
      // no longer be grabbed.
      if (anchor && (handle.position - *anchor).length() == 0.0F) continue;
      if ((target->world.transform_point(handle.position) - p).length() > reach) continue;
      kind = path_edit::PathEditPress::DragHandle{ref, handle.handle};
      break;
    }
  }
  // Then anchors.
  if (!kind) {
    for (const path_edit::PointRef& ref : path_edit::anchors(target->subpaths)) {
      const std::optional<base::Vec2> anchor = path_edit::anchor_position(target->subpaths, ref);
      if (!anchor || (target->world.transform_point(*anchor) - p).length() > reach) continue;
      const auto it = std::ranges::find(session.selected, ref);
      const bool was_selected = it != session.selected.end();
      bool collapse = false;
      if (shift) {
        if (was_selected) {
          session.selected.erase(it);
        } else {
          session.selected.push_back(ref);
        }
      } else if (!was_selected) {
        session.selected = {ref};
      } else {
        // Pressing one of several selected anchors changes nothing yet, since they may be about to
        // be dragged together. `collapse` records the case for the rules that handle the release.
        collapse = session.selected.size() > 1;
      }
      if (double_click) {
        // Decided from the path as it is at the press, before a small movement during the click
        // can alter the point.
        point_kind = path_edit::PathEditPress::PointKindClick{
            ref, path_edit::point_kind_click_smooth(target->subpaths[ref.subpath], ref.point)};
      }
      kind = path_edit::PathEditPress::MoveAnchors{ref, collapse};
      break;
    }
  }
  // Then segments: a press on one adds a point there.
  if (!kind) {
    if (const std::optional<SegmentPress> on = segment_at(target->subpaths, target->world, p, reach)) {
      // The point is inserted as an edit of its own, without a gesture or a pending press, so
      // holding the button does not drag it. A refused insertion falls through to the marquee.
      const std::optional<protocol::Reply> inserted = context_.edits.apply_edit(protocol::Edit{
          protocol::Edit::InsertPathPoint{session.node, on->subpath, on->segment, on->t}});
      if (inserted && inserted->refusal() == nullptr) {
        session.pending.reset();
        return true;
      }
    }
  }
  if (!kind) kind = path_edit::PathEditPress::Marquee{shift ? session.selected : std::vector<path_edit::PointRef>{}};
  // A marquee only selects points. The other kinds change the path and need the gesture, which
  // makes the drag one undo step.
  if (!std::holds_alternative<path_edit::PathEditPress::Marquee>(*kind)) {
    const protocol::Reply begun =
        context_.edits.control(protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}});
    if (std::holds_alternative<protocol::Reply::Refused>(begun.value)) return true;
  }
  // Opening the gesture goes through the editor, which may have ended the session; the reference
  // taken above must not be used after that.
  if (!session_) return true;
  // Keeps the subpaths of the press, so a drag can be computed from the original shape and not
  // from its own last preview.
  session_->pending = path_edit::PathEditPress{std::move(*kind), p, point_kind, target->subpaths};
  return true;
}

void PathEditTool::move(const PointerEvent& event) {
  (void)event;
  if (!session_ || !session_->pending) return;
  PathEditing editing(context_, pointer_, session_);
  path_edit::drag_path_edit(editing);
}

void PathEditTool::release(const PointerEvent& event) {
  (void)event;
  if (!session_) return;
  PathEditing editing(context_, pointer_, session_);
  path_edit::release_pointer_press(editing, false);
}

void PathEditTool::cancel() {
  if (!session_) return;
  PathEditing editing(context_, pointer_, session_);
  path_edit::release_pointer_press(editing, true);
}

std::optional<path_edit::PathEditTarget> PathEditTool::target() {
  PathEditing editing(context_, pointer_, session_);
  return path_edit::path_edit_target(editing);
}

bool PathEditTool::enter(const domain::NodeId& node) {
  PathEditing editing(context_, pointer_, session_);
  // False means that the node has no points to edit; `double_click` then goes on to try it as a
  // container.
  return path_edit::enter_path_edit(editing, node);
}

void PathEditTool::settle() {
  PathEditing editing(context_, pointer_, session_);
  path_edit::settle_path_edit(editing);
}

path_edit::PathEditOutcome PathEditTool::remove_selected_points() {
  PathEditing editing(context_, pointer_, session_);
  return path_edit::remove_selected_points(editing);
}

void PathEditTool::end(bool cancel) {
  PathEditing editing(context_, pointer_, session_);
  // The rules need the session to close the press and its gesture, so it is dropped only
  // afterwards.
  path_edit::release_pointer_press(editing, cancel);
  session_.reset();
}

// ----------------------------------------------------------------- tools

CanvasTools::CanvasTools(ToolContext context, WindowTools window,
                         std::function<std::optional<domain::NodeId>()> container)
    : prototype_link_(std::move(window.prototype_link)),
      comment_(std::move(window.comment)),
      path_edit_(context, repeat_click_, pointer_),
      mesh_point_(context, path_edit_, pointer_),
      text_entry_(context),
      create_(context, repeat_click_, primary_held_),
      transform_(context, repeat_click_, path_edit_),
      marquee_(context, repeat_click_, std::move(container)),
      pan_(context) {}

// The first tool that takes a press ends the search, so the order is a ranking. Point editing and
// typing come before the tools that would select or create, and the marquee is last because it
// takes any press in an open scene. A 3D scene gets only the tools that work there.
std::vector<CanvasTool*> CanvasTools::press_order(domain::SceneKind kind) {
  if (kind == domain::SceneKind::ThreeD) return {&prototype_link_, &comment_, &transform_};
  return {&prototype_link_, &comment_, &mesh_point_, &path_edit_, &text_entry_, &create_, &transform_, &marquee_};
}

bool CanvasTools::press(const PointerEvent& event, domain::SceneKind kind) {
  for (CanvasTool* tool : press_order(kind)) {
    if (tool->press(event)) {
      shown_.moved();
      return true;
    }
  }
  return false;
}

bool CanvasTools::move(const PointerEvent& event) {
  // Stored before any tool runs: the point tools ignore the event and read this pointer, and would
  // otherwise lag one movement behind.
  pointer_ = PointerAt{event.pixel, event.modifiers};
  // Only a running drag follows the pointer, and what it draws moves with it.
  if (busy()) shown_.moved();
  mesh_point_.move(event);
  path_edit_.move(event);
  // The other tools check for themselves whether a drag runs. The transform also needs the primary
  // button held, so a drag whose release has not arrived does not follow a free pointer.
  if (transform_.active() && primary_held_) transform_.move(event);
  marquee_.move(event);
  create_.move(event);
  return transform_.active() || marquee_.active() || create_.active() || path_edit_.active();
}

void CanvasTools::release(const PointerEvent& event) {
  pointer_ = PointerAt{event.pixel, event.modifiers};
  // Every tool is told; those without a drag return at once. The pointer was updated first, so the
  // point tools finish at the place of the release.
  mesh_point_.release(event);
  path_edit_.release(event);
  transform_.release(event);
  create_.release(event);
  marquee_.release(event);
  shown_.moved();
}

// Leaves no drag behind. The others are cancelled, which undoes their previews, but the marquee is
// dropped: its `cancel` would write the selection from the press back over the current one.
void CanvasTools::settle() {
  mesh_point_.cancel();
  path_edit_.cancel();
  transform_.cancel();
  marquee_.drop();
  create_.cancel();
  pan_.cancel();
  shown_.moved();
}

bool CanvasTools::busy() const {
  return transform_.active() || marquee_.active() || pan_.active() || create_.active() || path_edit_.active() ||
         mesh_point_.active();
}

std::uint8_t CanvasTools::click_count(Instant time, base::Vec2 pixel) const {
  // Never more than 2: a third quick press counts as a second one again if the press before it was
  // recorded, and as a first if the record was cleared, as a double click does.
  return within_double_click_at(time, repeat_click_.at, repeat_click_.position, pixel) ? 2 : 1;
}

std::optional<HandleHit> CanvasTools::cursor() const { return transform_.cursor(); }

}  // namespace florn::renderer::window
