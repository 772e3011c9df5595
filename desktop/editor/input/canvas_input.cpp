// The canvas side of the editor window's input: what a press on the canvas
// does (mesh-gradient points, path points, selection, the double click, a
// move drag or a marquee), the drag and its release as one undo step, the
// hover, wheel panning and zooming, and the canvas keys (Escape, point
// removal, undo and redo). Also the selection itself, node handles, the 3D gizmo's
// target and the 3D camera hooks the window calls when it becomes ready.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <utility>

#include <spdlog/spdlog.h>

#include "domain/geometry/path_edit.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/agent/text_entry.hpp"
#include "base/text/describe_record.hpp"
#include "editor/editor_window.hpp"
#include "editor/input/selection_entry.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/interaction/shortcuts/binding.hpp"
#include "renderer/passes/scene3d/collect.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kGrabPoints = 6.0F;        // how near a point press must be, in points
constexpr float kSnapPoints = 6.0F;        // the snapping distance, in points
constexpr float kTopBarPoints = 48.0F;
constexpr float kTopBarLeftPoints = 88.0F;
constexpr float kLinePixels = 40.0F;
constexpr float kLineZoom = 1.12F;
constexpr float kPixelZoom = 1.003F;

bool held(shell::Modifiers modifiers, shell::Modifiers bit) { return (modifiers & bit) != 0; }

const domain::Scene* scene_of(const domain::Document& document, const std::optional<domain::SceneId>& id) {
  return id ? document.scene(*id) : nullptr;
}

// The world box of a local rectangle under a transform.
domain::Bounds world_box(const base::Affine2& world, const hit::LocalBounds& local) {
  const std::array<base::Vec2, 4> corners{base::Vec2{local.x, local.y}, base::Vec2{local.x + local.width, local.y},
                                          base::Vec2{local.x, local.y + local.height},
                                          base::Vec2{local.x + local.width, local.y + local.height}};
  domain::Bounds box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const base::Vec2 corner : corners) {
    const base::Vec2 p = world.transform_point(corner);
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
  }
  return box;
}

// The world transform of `node`'s parent: the local transforms of its
// ancestors below the root composed from the top down; the identity for a
// child of the root, and when the chain is broken.
base::Affine2 parent_world(const domain::Scene& scene, const domain::NodeId& node) {
  const domain::Node* found = scene.node(node);
  if (found == nullptr || !found->parent) return {};
  std::vector<domain::NodeId> chain;
  std::optional<domain::NodeId> at = found->parent;
  for (std::size_t steps = 0; at && *at != scene.root(); ++steps) {
    if (steps > scene.nodes().size()) return {};
    const domain::Node* ancestor = scene.node(*at);
    if (ancestor == nullptr) return {};
    chain.push_back(*at);
    at = ancestor->parent;
  }
  const auto resolved = layout::of(scene);
  base::Affine2 world;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    world = layout::world_of(resolved->get(*it), *scene.node(*it), world);
  }
  return world;
}

// The rotation `a` applied after `b` (the Hamilton product a × b).
base::Quat compose(const base::Quat& a, const base::Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The camera of a 3D scene as the orbit camera, or the defaults.
camera::Camera3d orbit_from(const domain::Scene& scene, base::Vec2 viewport) {
  camera::Camera3d orbit;
  orbit.width = std::max(viewport.x, 1.0F);
  orbit.height = std::max(viewport.y, 1.0F);
  orbit.target = {0, 0, 0};
  orbit.distance = 8.0F;
  orbit.yaw = std::numbers::pi_v<float> / 4;
  orbit.pitch = std::numbers::pi_v<float> / 6;
  orbit.fov_y = std::numbers::pi_v<float> / 4;
  orbit.near = 0.1F;
  orbit.far = 1000.0F;
  const auto* stored = std::get_if<domain::SceneCamera::Perspective>(&scene.camera().kind);
  if (stored == nullptr) return orbit;
  const base::Vec3 d{stored->position.x - stored->target.x, stored->position.y - stored->target.y,
                     stored->position.z - stored->target.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(length > std::ldexp(1.0F, -23))) return orbit;
  orbit.yaw = std::atan2(d.x, d.z);
  orbit.pitch = std::asin(std::clamp(d.y / length, -1.0F, 1.0F));
  orbit.distance = std::clamp(length, 0.05F, 10000.0F);
  orbit.target = stored->target;
  orbit.fov_y = stored->field_of_view_y;
  orbit.near = stored->near;
  orbit.far = stored->far;
  return orbit;
}

}  // namespace

// ------------------------------------------------------------- selection

base::Vec2 EditorWindow::pointer_scene() const {
  return camera_.screen_to_scene({static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)});
}

std::optional<NodeHandle> EditorWindow::node_handle(const domain::NodeId& node) const {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->node(node) == nullptr) return std::nullopt;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    import::ImportedMeshes meshes = imported_meshes_;
    const scene3d::Collection collection = scene3d::collect(*scene, meshes);
    std::optional<pick::WorldBox> bounds = pick::node_bounds(collection.instances, node);
    if (!bounds) return std::nullopt;
    return NodeHandle{node, std::nullopt, bounds};
  }
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  std::optional<hit::Hit> found = hit_with_world_transform(*drawn, node);
  if (!found) return std::nullopt;
  return NodeHandle{node, std::move(found), std::nullopt};
}

std::optional<NodeHandle> EditorWindow::canvas_hit() const {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return std::nullopt;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  domain::NodeId root = drawn->root();
  if (entered_container_ && drawn->node(*entered_container_) != nullptr) root = *entered_container_;
  const base::Vec2 p = pointer_scene();
  const std::optional<hit::Hit> found = hit::hit_test_within(*drawn, root, p.x, p.y);
  if (!found) return std::nullopt;
  // Groups and frames are taken whole until they are entered.
  domain::NodeId node = found->node;
  for (std::size_t steps = 0; steps <= drawn->nodes().size(); ++steps) {
    const domain::Node* at = drawn->node(node);
    if (at == nullptr || !at->parent || *at->parent == root) break;
    node = *at->parent;
  }
  std::optional<hit::Hit> whole = hit_with_world_transform(*drawn, node);
  if (!whole) return std::nullopt;
  return NodeHandle{node, std::move(whole), std::nullopt};
}

std::optional<NodeHandle> EditorWindow::hover_target() const {
  const auto scale = static_cast<float>(std::max(scale_factor_, 0.1));
  const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  const canvas_chrome::ChromeLayout chrome{camera_.viewport.x, camera_.viewport.y, scale, 0.0F, 0.0F};
  if (canvas_chrome::covers(pixel, chrome) || panels_cover(pixel.x / scale, pixel.y / scale)) return std::nullopt;
  if (pixel.y / scale <= kTopBarPoints && pixel.x / scale >= kTopBarLeftPoints) return std::nullopt;
  return canvas_hit();
}

std::optional<GizmoTarget> EditorWindow::gizmo_target() const {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD || session_.selection().empty()) return std::nullopt;
  import::ImportedMeshes meshes = imported_meshes_;
  const scene3d::Collection collection = scene3d::collect(*scene, meshes);
  std::optional<pick::WorldBox> box;
  GizmoTarget target;
  for (const domain::NodeId& node : session_.selection()) {
    if (!path_edit::reachable(*scene, node)) continue;
    const std::optional<pick::WorldBox> bounds = pick::node_bounds(collection.instances, node);
    if (!bounds) continue;
    target.nodes.push_back(node);
    if (!box) {
      box = bounds;
      continue;
    }
    box->min = {std::min(box->min.x, bounds->min.x), std::min(box->min.y, bounds->min.y),
                std::min(box->min.z, bounds->min.z)};
    box->max = {std::max(box->max.x, bounds->max.x), std::max(box->max.y, bounds->max.y),
                std::max(box->max.z, bounds->max.z)};
  }
  if (!box) return std::nullopt;
  target.centre = {(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2, (box->min.z + box->max.z) / 2};
  return target;
}

// ------------------------------------------------------------ 3D camera

void EditorWindow::reset_orbit_camera() {
  base::Vec2 viewport{0, 0};
  if (gpu_) {
    viewport = {static_cast<float>(gpu_->configuration().width), static_cast<float>(gpu_->configuration().height)};
  }
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) {
    orbit_.reset();
    return;
  }
  orbit_ = orbit_from(*scene, viewport);
}

void EditorWindow::collect_open_scene_3d() {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return;
  // Collecting reads the models the scene shows into the mesh cache, so the
  // first frame finds them.
  (void)scene3d::collect(*scene, imported_meshes_);
}

std::optional<pick::Pick> EditorWindow::pick_3d_at(float x, float y) {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || !orbit_) return std::nullopt;
  const scene3d::Collection collection = scene3d::collect(*scene, imported_meshes_);
  const auto ray = pick::ray_through(*orbit_, x, y);
  if (!ray) return std::nullopt;
  return pick::pick(*scene, collection.instances, *ray);
}

// ---------------------------------------------------------------- press

void EditorWindow::canvas_press() {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr) return;
  const bool shift = held(modifiers_, shell::Modifier::shift);
  const bool command = held(modifiers_, shell::Modifier::command);
  const Instant now = button_at_;
  const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  const bool double_click = within_double_click_at(now, repeat_click_.at, repeat_click_.position, pixel);

  if (press_prototype_link()) return;
  if (press_comment_tool()) return;
  if (press_note_run()) return;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    if (begin_gizmo_drag()) return;
    const std::optional<pick::Pick> picked =
        pick_3d_at(static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y));
    if (!picked && shift) return;
    std::vector<domain::NodeId> next = shift ? session_.selection() : std::vector<domain::NodeId>{};
    if (picked) {
      if (auto it = std::ranges::find(next, picked->node); shift && it != next.end()) {
        next.erase(it);
      } else if (it == next.end()) {
        next.push_back(picked->node);
      }
    }
    set_selection(std::move(next));
    request_redraw();
    return;
  }
  if (press_mesh_point()) return;
  if (press_path_edit(double_click && !shift && !held(modifiers_, shell::Modifier::alt))) {
    repeat_click_ = {now, pixel};
    return;
  }
  // Typing into a text: a press on it moves the caret (Shift extends the
  // selection); any other press ends the entry.
  if (text_entry_) {
    if (!command && text_entry_->scene == *session_.open_scene()) {
      const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
      const std::optional<hit::Hit> placed = hit::hit_for(*drawn, text_entry_->node);
      const float det = placed ? placed->transform.determinant() : 0.0F;
      if (placed && det != 0.0F && std::isfinite(det)) {
        const base::Vec2 local = placed->transform.inverse().transform_point(pointer_scene());
        const hit::LocalBounds& b = placed->bounds;
        if (local.x >= b.x && local.y >= b.y && local.x <= b.x + b.width && local.y <= b.y + b.height) {
          commit_text_entry();
          const float k = text_entry_->scale;
          text_entry_->session->place_caret(*text_entry_->shaper, shift, (local.x - b.x) * k, (local.y - b.y) * k);
          request_redraw();
          return;
        }
      }
    }
    end_text_entry();
    scene = scene_of(session_.document(), session_.open_scene());
    if (scene == nullptr) return;
  }
  if (starts_create_drag()) {
    begin_create_drag();
    return;
  }

  // The selection frame's handles: scale from a corner or side, rotate just
  // outside a corner.
  if (const std::optional<FrameHandle> handle = selection_handle_at_pointer()) {
    if (begin_selection_drag(handle)) {
      request_redraw();
      return;
    }
  }

  if (command) {
    // Command picks the topmost node itself, inside groups too.
    repeat_click_.at.reset();
    const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
    const base::Vec2 p = pointer_scene();
    const std::optional<hit::Hit> found = hit::hit_test(*drawn, p.x, p.y);
    std::vector<domain::NodeId> next = shift ? session_.selection() : std::vector<domain::NodeId>{};
    if (found) {
      if (auto it = std::ranges::find(next, found->node); it != next.end()) {
        next.erase(it);
      } else {
        next.push_back(found->node);
      }
    }
    set_selection(std::move(next));
    (void)begin_selection_drag();
    request_redraw();
    return;
  }

  // Whether the press lands on the selection: the topmost node there, or one
  // of its ancestors, is selected, or the target a click would select is.
  const std::optional<NodeHandle> target = canvas_hit();
  bool on_selection = target && std::ranges::find(session_.selection(), target->node) != session_.selection().end();
  if (!on_selection) {
    const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
    const base::Vec2 p = pointer_scene();
    if (const std::optional<hit::Hit> top = hit::hit_test(*drawn, p.x, p.y)) {
      std::optional<domain::NodeId> at = top->node;
      for (std::size_t steps = 0; at && steps <= drawn->nodes().size(); ++steps) {
        if (std::ranges::find(session_.selection(), *at) != session_.selection().end()) {
          on_selection = true;
          break;
        }
        const domain::Node* node = drawn->node(*at);
        at = node != nullptr ? node->parent : std::nullopt;
      }
    }
  }

  if (!on_selection && !target) {
    repeat_click_.at.reset();
    std::vector<domain::NodeId> base = shift ? session_.selection() : std::vector<domain::NodeId>{};
    const base::Vec2 p = pointer_scene();
    marquee_ = MarqueeDrag{p, p, base};
    set_selection(std::move(base));
    request_redraw();
    return;
  }
  if (shift) {
    repeat_click_.at.reset();
    if (!target) return;
    std::vector<domain::NodeId> next = session_.selection();
    if (auto it = std::ranges::find(next, target->node); it != next.end()) {
      next.erase(it);
    } else {
      next.push_back(target->node);
    }
    set_selection(std::move(next));
    request_redraw();
    return;
  }
  if (double_click) {
    repeat_click_.at.reset();
    double_click_at_pointer();
    request_redraw();
    return;
  }
  repeat_click_ = {now, pixel};
  if (!on_selection) set_selection(target ? std::vector<domain::NodeId>{target->node} : std::vector<domain::NodeId>{});
  (void)begin_selection_drag();
  request_redraw();
}

void EditorWindow::double_click_at_pointer() {
  const std::optional<NodeHandle> target = canvas_hit();
  if (!target) return;
  if (tool_ == protocol::Tool::Select && enter_scene_instance(target->node)) return;
  // A text node is edited in place instead of entered.
  if (const domain::Scene* open = scene_of(session_.document(), session_.open_scene()); open != nullptr) {
    const domain::Node* node = open->node(target->node);
    if (node != nullptr && node->data.get_if<domain::Text>() != nullptr) {
      set_selection({target->node});
      begin_text_entry(target->node);
      return;
    }
  }
  if (enter_path_edit(target->node)) return;
  // Enter a group or frame: what lies under the pointer inside it is selected.
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr) return;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const base::Vec2 p = pointer_scene();
  const std::optional<hit::Hit> inner = hit::hit_test_within(*drawn, target->node, p.x, p.y);
  if (!inner) return;
  entered_container_ = target->node;
  spdlog::info("entered a container node={}", target->node.to_string());
  // The child of the container that holds the node found.
  domain::NodeId node = inner->node;
  for (std::size_t steps = 0; steps <= drawn->nodes().size(); ++steps) {
    const domain::Node* at = drawn->node(node);
    if (at == nullptr || !at->parent || *at->parent == target->node) break;
    node = *at->parent;
  }
  set_selection({node});
}

bool EditorWindow::press_mesh_point() {
  if (!mesh_point_edit_.on()) {
    if (mesh_point_edit_.gesture_pending) finish_mesh_point_gesture(true);
    return false;
  }
  const std::optional<path_edit::MeshEditTarget> target = mesh_edit_target();
  if (target) {
    const auto* mesh = std::get_if<domain::Paint::MeshGradient>(&target->paint.kind);
    const float reach = kGrabPoints * static_cast<float>(scale_factor_) / camera_.zoom;
    const base::Vec2 p = pointer_scene();
    const domain::Bounds& box = target->box;
    for (std::size_t i = 0; mesh != nullptr && i < mesh->points.size(); ++i) {
      const base::Vec2 local{box.min_x + mesh->points[i].position.x * (box.max_x - box.min_x),
                             box.min_y + mesh->points[i].position.y * (box.max_y - box.min_y)};
      if ((target->world.transform_point(local) - p).length() > reach) continue;
      const protocol::Reply begun = control(protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}});
      if (std::holds_alternative<protocol::Reply::Refused>(begun.value)) return true;
      mesh_point_edit_.drag_active = true;
      mesh_point_edit_.dragged = i;
      mesh_point_edit_.gesture_pending = true;
      request_redraw();
      return true;
    }
  }
  if (mesh_point_edit_.gesture_pending) finish_mesh_point_gesture(false);
  mesh_point_edit_.drag_active = false;
  return false;
}

bool EditorWindow::press_path_edit(bool double_click) {
  settle_path_edit();
  if (!path_edit_) return false;
  const std::optional<path_edit::PathEditTarget> target = path_edit_target();
  if (!target) return false;
  const base::Vec2 p = pointer_scene();
  const float reach = kGrabPoints * static_cast<float>(scale_factor_) / camera_.zoom;
  const bool shift = held(modifiers_, shell::Modifier::shift);
  path_edit::PathEditSession& session = *path_edit_;
  std::optional<path_edit::PathEditPress::Kind> kind;
  std::optional<path_edit::PathEditPress::PointKindClick> point_kind;

  // Handles of the selected anchors first.
  for (const path_edit::PointRef& ref : session.selected) {
    if (kind) break;
    if (ref.subpath >= target->subpaths.size()) continue;
    const std::optional<base::Vec2> anchor = path_edit::anchor_position(target->subpaths, ref);
    for (const domain::HandleEntry& handle : domain::path_edit::handles_at(target->subpaths[ref.subpath], ref.point)) {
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
        collapse = session.selected.size() > 1;
      }
      if (double_click) {
        point_kind = path_edit::PathEditPress::PointKindClick{
            ref, path_edit::point_kind_click_smooth(target->subpaths[ref.subpath], ref.point)};
      }
      kind = path_edit::PathEditPress::MoveAnchors{ref, collapse};
      break;
    }
  }
  if (!kind) kind = path_edit::PathEditPress::Marquee{shift ? session.selected : std::vector<path_edit::PointRef>{}};
  if (!std::holds_alternative<path_edit::PathEditPress::Marquee>(*kind)) {
    const protocol::Reply begun = control(protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}});
    if (std::holds_alternative<protocol::Reply::Refused>(begun.value)) return true;
  }
  if (!path_edit_) return true;
  path_edit_->pending = path_edit::PathEditPress{std::move(*kind), p, point_kind, target->subpaths};
  request_redraw();
  return true;
}

// ------------------------------------------------------------ move drag

std::optional<FrameHandle> EditorWindow::selection_handle_at_pointer() const {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD || session_.selection().empty() || path_edit_) {
    return std::nullopt;
  }
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> frame = hit_with_world_transform(*drawn, session_.selection().front());
  if (!frame) return std::nullopt;
  // The handles and the rotation zone the pointer's cursor shows.
  const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  const HandleHit hit = handle_at(scene_to_pixels(camera_) * frame->transform, frame->bounds, pixel, static_cast<float>(scale_factor_));
  switch (hit.kind) {
    case HandleHit::Kind::None: return std::nullopt;
    case HandleHit::Kind::Resize: return FrameHandle{FrameHandle::Kind::Scale, {hit.u, hit.v}};
    case HandleHit::Kind::Rotate: return FrameHandle{FrameHandle::Kind::Rotate, {hit.u, hit.v}};
  }
  std::unreachable();
}

bool EditorWindow::begin_selection_drag(std::optional<FrameHandle> handle) {
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD || session_.gesture() || session_.selection().empty()) return false;
  if (work_.save_commit_pending()) return false;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> primary = hit_with_world_transform(*drawn, session_.selection().front());
  if (!primary) return false;
  TransformDrag drag{*session_.open_scene(), pointer_scene(), *primary, {}, std::nullopt, false};
  for (const domain::NodeId& id : session_.selection()) {
    const domain::Node* node = scene->node(id);
    if (node == nullptr || !path_edit::reachable(*scene, id) || layout::is_placed(*scene, id)) continue;
    const base::Affine2 parent = parent_world(*drawn, id);
    if (parent.determinant() == 0.0F || !std::isfinite(parent.determinant())) continue;
    drag.items.push_back(TransformDragItem{id, node->transform, parent.inverse()});
  }
  if (drag.items.empty() || drag.items.front().node != session_.selection().front()) return false;
  if (handle) {
    drag.mode = handle->kind == FrameHandle::Kind::Scale ? TransformDrag::Mode::Scale : TransformDrag::Mode::Rotate;
    drag.handle = handle->fractions;
  }
  if (tool_ == protocol::Tool::Scale && drag.mode == TransformDrag::Mode::Scale) {
    if (!begin_gesture()) return false;
    drag.preview = true;
  }
  if (const domain::Node* pressed = drawn->node(drag.primary.node); pressed != nullptr && pressed->parent) {
    std::vector<domain::NodeId> moving;
    moving.reserve(drag.items.size());
    for (const TransformDragItem& item : drag.items) moving.push_back(item.node);
    drag.snap_targets = snap_targets(*drawn, *pressed->parent, moving);
  }
  transform_drag_ = std::move(drag);
  return true;
}

selection::snap::Targets EditorWindow::snap_targets(const domain::Scene& drawn, const domain::NodeId& container,
                                                   const std::vector<domain::NodeId>& excluded) const {
  selection::snap::Targets targets;
  const domain::Node* holder = drawn.node(container);
  if (holder == nullptr) return targets;
  // A hidden or locked container, or one under a hidden or locked
  // ancestor, offers nothing; the climb is bounded by the node count.
  {
    std::optional<domain::NodeId> at = container;
    std::size_t steps = 0;
    while (at && *at != drawn.root()) {
      const domain::Node* node = drawn.node(*at);
      if (node == nullptr || !node->visible || node->locked || ++steps > drawn.nodes().size()) return targets;
      at = node->parent;
    }
  }
  const auto snappable = [](const domain::Node& node) {
    return node.data.get_if<domain::Frame>() != nullptr || node.data.get_if<domain::Text>() != nullptr ||
           node.data.get_if<domain::Note>() != nullptr || node.data.get_if<domain::Path>() != nullptr ||
           node.data.get_if<domain::Image>() != nullptr || node.data.get_if<domain::SceneInstance>() != nullptr;
  };
  for (const domain::NodeId& child : holder->children) {
    const domain::Node* sibling = drawn.node(child);
    if (sibling == nullptr || !sibling->visible || sibling->locked || !snappable(*sibling)) continue;
    if (std::ranges::find(excluded, child) != excluded.end()) continue;
    if (const std::optional<hit::Hit> h = hit::hit_for(drawn, child)) {
      targets.candidates.push_back(world_box(h->transform, h->bounds));
    }
  }
  if (container != drawn.root() && snappable(*holder)) {
    if (const std::optional<hit::Hit> h = hit::hit_for(drawn, container)) {
      targets.container = world_box(h->transform, h->bounds);
    }
  }
  return targets;
}

std::optional<selection::snap::SnapResult> EditorWindow::snap_moving(const selection::snap::Targets& targets,
                                                                     const domain::Bounds& moving) const {
  // Command switches snapping off.
  if (held(modifiers_, shell::Modifier::command)) return std::nullopt;
  if (targets.candidates.empty() && !targets.container) return std::nullopt;
  const float threshold = static_cast<float>(scale_factor_) * kSnapPoints / camera_.zoom;
  return selection::snap::snap_box(moving, targets, threshold, session_.document().snap_to_pixel());
}

void EditorWindow::update_transform_drag() {
  if (!transform_drag_) return;
  TransformDrag& drag = *transform_drag_;
  if (drag.mode == TransformDrag::Mode::GizmoAxis || drag.mode == TransformDrag::Mode::GizmoRing) {
    update_gizmo_drag(drag);
    return;
  }
  if (drag.preview) {
    preview_scale(drag, pointer_scene() - drag.grab);
    return;
  }
  const domain::Scene* scene = session_.document().scene(drag.scene);
  if (scene == nullptr || session_.open_scene() != drag.scene) return;
  const domain::Node* primary = scene->node(drag.primary.node);
  if (primary == nullptr || !primary->parent) return;
  const base::Vec2 pointer = pointer_scene();
  const base::Vec2 d = pointer - drag.grab;
  drag.snapping.reset();
  std::vector<domain::Transform3> next;
  next.reserve(drag.items.size());
  for (const TransformDragItem& item : drag.items) next.push_back(item.press);
  if (d.x != 0.0F || d.y != 0.0F) {
    std::optional<std::vector<domain::Transform3>> moved;
    switch (drag.mode) {
      case TransformDrag::Mode::Move:
        moved = move_previews(drag, d);
        break;
      case TransformDrag::Mode::Scale:
        moved = scale_previews(drag, d);
        break;
      case TransformDrag::Mode::Rotate:
        moved = rotate_previews(drag, pointer);
        break;
      case TransformDrag::Mode::GizmoAxis:
      case TransformDrag::Mode::GizmoRing:
        return;
    }
    // A non-finite step leaves the nodes where the last one put them.
    if (!moved) return;
    next = std::move(*moved);
  }
  // Preview: each node at its new place straight on the document; the
  // release records the whole drag as one step.
  const bool round = session_.document().snap_to_pixel() && drag.mode != TransformDrag::Mode::Rotate;
  for (std::size_t i = 0; i < drag.items.size(); ++i) {
    const TransformDragItem& item = drag.items[i];
    domain::Transform3 placed = next[i];
    const domain::Node* node = scene->node(item.node);
    if (node == nullptr) continue;
    if (round && (d.x != 0.0F || d.y != 0.0F)) {
      placed.translation.x = std::round(placed.translation.x);
      placed.translation.y = std::round(placed.translation.y);
      // Only a scale changes the size; a move keeps the node's own scale.
      const std::optional<base::Vec2> size =
          drag.mode == TransformDrag::Mode::Scale ? node->data.stored_size() : std::nullopt;
      if (size) {
        const auto whole = [](float length, float factor) {
          if (!(length > 0.0F)) return factor;
          const float extent = std::max(std::round(std::abs(length * factor)), 1.0F);
          return std::copysign(extent / length, factor);
        };
        placed.scale.x = whole(size->x, placed.scale.x);
        placed.scale.y = whole(size->y, placed.scale.y);
      }
    }
    if (node->transform == placed) continue;
    auto applied =
        domain::command::Command::apply(domain::command::SetTransform{drag.scene, item.node, placed}, session_.document());
    if (!applied) {
      spdlog::warn("2D drag refused error={}", applied.error().message());
      continue;
    }
    drag.moved = true;
    scene = session_.document().scene(drag.scene);
    if (scene == nullptr) break;
  }
  request_redraw();
}

std::optional<std::vector<domain::Transform3>> EditorWindow::move_previews(TransformDrag& drag, base::Vec2 d) {
  // Snap the moved box of the primary node to its siblings.
  const domain::Bounds box = world_box(drag.primary.transform, drag.primary.bounds);
  const domain::Bounds moved{box.min_x + d.x, box.min_y + d.y, box.max_x + d.x, box.max_y + d.y};
  if (std::optional<selection::snap::SnapResult> result = snap_moving(drag.snap_targets, moved)) {
    d.x += result->snapped.min_x - moved.min_x;
    d.y += result->snapped.min_y - moved.min_y;
    if (result->guides) drag.snapping = std::move(*result);
  }
  std::vector<domain::Transform3> next;
  for (const TransformDragItem& item : drag.items) {
    domain::Transform3 placed = item.press;
    const base::Vec2 local = item.inverse_parent.transform_vector(d);
    placed.translation.x += local.x;
    placed.translation.y += local.y;
    if (!std::isfinite(placed.translation.x) || !std::isfinite(placed.translation.y)) return std::nullopt;
    next.push_back(placed);
  }
  return next;
}

std::optional<EditorWindow::ScaleStep> EditorWindow::scale_step(TransformDrag& drag, base::Vec2 d) {
  const hit::LocalBounds& local = drag.primary.bounds;
  const base::Vec2 origin{local.x, local.y};
  const base::Vec2 size{local.width, local.height};
  const base::Vec2 h = drag.handle;
  const bool alt = held(modifiers_, shell::Modifier::alt);
  const bool shift = held(modifiers_, shell::Modifier::shift);
  const base::Vec2 anchor = alt ? base::Vec2{origin.x + size.x * 0.5F, origin.y + size.y * 0.5F}
                                : base::Vec2{origin.x + size.x * (1.0F - h.x), origin.y + size.y * (1.0F - h.y)};
  const base::Vec2 handle_point{origin.x + size.x * h.x, origin.y + size.y * h.y};
  // The handle point moved in world space, snapped as a box of no size, and
  // the movement taken back into the frame's own space.
  const base::Affine2& world = drag.primary.transform;
  const base::Vec2 at = world.transform_point(handle_point);
  base::Vec2 target = at + d;
  if (std::optional<selection::snap::SnapResult> result =
          snap_moving(drag.snap_targets, domain::Bounds{target.x, target.y, target.x, target.y})) {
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
  if (det == 0.0F || !std::isfinite(det)) return std::nullopt;
  const base::Vec2 movement = world.linear().inverse().transform_vector(target - at);
  const base::Vec2 extent = handle_point - anchor;
  float fx = h.x == 0.5F ? 1.0F : 1.0F + movement.x / extent.x;
  float fy = h.y == 0.5F ? 1.0F : 1.0F + movement.y / extent.y;
  // The Scale tool leaves an axis of no extent alone; it scales corners
  // proportionally unless Shift is held, and sides never.
  if (drag.preview) {
    if (extent.x == 0.0F) fx = 1.0F;
    if (extent.y == 0.0F) fy = 1.0F;
  }
  const bool corner = h.x != 0.5F && h.y != 0.5F;
  const bool uniform = drag.preview ? corner && !shift : shift;
  if (uniform) {
    float magnitude = std::max(std::abs(fx), std::abs(fy));
    if (h.x == 0.5F || (drag.preview && extent.x == 0.0F)) magnitude = std::abs(fy);
    if (drag.preview && extent.y == 0.0F && extent.x != 0.0F) magnitude = std::abs(fx);
    fx = std::copysign(magnitude, fx);
    fy = std::copysign(magnitude, fy);
  }
  // Scaling through zero mirrors the node but never flattens it.
  const auto floor_factor = [](float f) {
    if (std::isnan(f)) return 0.001F;
    return std::abs(f) < 0.001F ? std::copysign(0.001F, f) : f;
  };
  fx = floor_factor(fx);
  fy = floor_factor(fy);
  if (std::isinf(fx) || std::isinf(fy)) return std::nullopt;
  return ScaleStep{{fx, fy}, anchor};
}

std::optional<std::vector<domain::Transform3>> EditorWindow::scale_previews(TransformDrag& drag, base::Vec2 d) {
  const std::optional<ScaleStep> step = scale_step(drag, d);
  if (!step) return std::nullopt;
  const auto [fx, fy] = step->factors;
  const base::Vec2 anchor = step->anchor;
  std::vector<domain::Transform3> next;
  for (const TransformDragItem& item : drag.items) {
    domain::Transform3 placed = item.press;
    placed.scale.x = item.press.scale.x * fx;
    placed.scale.y = item.press.scale.y * fy;
    if (fx != 1.0F || fy != 1.0F) {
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

void EditorWindow::preview_scale(TransformDrag& drag, base::Vec2 d) {
  // Each movement starts again from the document as the press found it.
  if (session_.gesture()) {
    if (auto rewound = restart_gesture_previews(); !rewound) {
      spdlog::warn("could not rewind scale preview error={}", rewound.error().message());
    }
  }
  drag.snapping.reset();
  request_redraw();
  const domain::Scene* scene = session_.document().scene(drag.scene);
  if (scene == nullptr || session_.open_scene() != drag.scene || !session_.gesture()) return;
  const domain::Node* primary = scene->node(drag.primary.node);
  if (primary == nullptr || !primary->parent || (d.x == 0.0F && d.y == 0.0F)) return;
  const std::optional<ScaleStep> step = scale_step(drag, d);
  if (!step || (step->factors.x == 1.0F && step->factors.y == 1.0F)) return;
  std::vector<domain::NodeId> nodes;
  nodes.reserve(drag.items.size());
  for (const TransformDragItem& item : drag.items) nodes.push_back(item.node);
  const base::Vec2 anchor = drag.primary.transform.transform_point(step->anchor);
  std::variant<protocol::Reply, domain::command::Command> built =
      scale_nodes_command(drag.scene, nodes, step->factors.x, step->factors.y, anchor);
  if (auto* reply = std::get_if<protocol::Reply>(&built)) {
    const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value);
    spdlog::warn("scale drag refused reply={}", refused != nullptr ? refused->message : std::string("not a command"));
    return;
  }
  if (auto applied = apply_command(std::move(std::get<domain::command::Command>(built))); !applied) {
    spdlog::warn("scale drag refused error={}", applied.error().message());
  }
}

std::optional<std::vector<domain::Transform3>> EditorWindow::rotate_previews(TransformDrag& drag, base::Vec2 pointer) {
  const hit::LocalBounds& local = drag.primary.bounds;
  const base::Vec2 local_centre{local.x + local.width * 0.5F, local.y + local.height * 0.5F};
  const base::Vec2 centre = drag.primary.transform.transform_point(local_centre);
  const bool shift = held(modifiers_, shell::Modifier::shift);
  constexpr float kStep = 0.2617994F;  // 15 degrees
  std::vector<domain::Transform3> next;
  for (const TransformDragItem& item : drag.items) {
    const base::Vec2 c = item.inverse_parent.transform_point(centre);
    const base::Vec2 u = item.inverse_parent.transform_point(drag.grab) - c;
    const base::Vec2 v = item.inverse_parent.transform_point(pointer) - c;
    float angle = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
    if (shift) angle = std::round(angle / kStep) * kStep;
    if (!std::isfinite(angle)) return std::nullopt;
    domain::Transform3 placed = item.press;
    if (angle != 0.0F) {
      const base::Quat turn{0.0F, 0.0F, std::sin(angle * 0.5F), std::cos(angle * 0.5F)};
      placed.rotation = compose(turn, item.press.rotation);
      const float z = placed.rotation.z;
      const float w = placed.rotation.w;
      const float turned = z * z + w * w <= 1.1920929e-7F ? 0.0F : 2.0F * std::atan2(z, w);
      const base::Vec2 scaled{local_centre.x * item.press.scale.x, local_centre.y * item.press.scale.y};
      const base::Vec2 rotated{scaled.x * std::cos(turned) - scaled.y * std::sin(turned),
                               scaled.x * std::sin(turned) + scaled.y * std::cos(turned)};
      placed.translation.x = c.x - rotated.x;
      placed.translation.y = c.y - rotated.y;
    }
    if (!std::isfinite(placed.translation.x) || !std::isfinite(placed.translation.y)) return std::nullopt;
    next.push_back(placed);
  }
  return next;
}

void EditorWindow::finish_transform_drag(bool cancel) {
  if (!transform_drag_) return;
  TransformDrag drag = std::move(*transform_drag_);
  transform_drag_.reset();
  gizmo_drag_ = false;
  request_redraw();
  const bool gizmo = drag.mode == TransformDrag::Mode::GizmoAxis || drag.mode == TransformDrag::Mode::GizmoRing;
  const unsigned axis = gizmo ? drag.gizmo.index : 0U;
  const GizmoMode kind = !gizmo                                    ? GizmoMode::Translate
                         : drag.mode == TransformDrag::Mode::GizmoRing ? GizmoMode::Rotate
                         : drag.gizmo.scale                             ? GizmoMode::Scale
                                                                        : GizmoMode::Translate;
  if (drag.preview) {
    // The gesture holds the last preview: it is the whole drag.
    if (cancel) {
      abandon_gesture();
    } else if (session_.gesture()) {
      if (auto committed = commit_gesture(); !committed) {
        spdlog::warn("scale drag commit refused error={}", committed.error().message());
      }
    }
    return;
  }
  const domain::Scene* scene = session_.document().scene(drag.scene);
  if (scene == nullptr || !drag.moved) return;
  std::vector<domain::command::Command> moves;
  // Rewind the previews, then record the final places as one step.
  for (const TransformDragItem& item : drag.items) {
    scene = session_.document().scene(drag.scene);
    const domain::Node* node = scene != nullptr ? scene->node(item.node) : nullptr;
    if (node == nullptr || node->transform == item.press) continue;
    moves.emplace_back(domain::command::SetTransform{drag.scene, item.node, node->transform});
    auto rewound = domain::command::Command::apply(domain::command::SetTransform{drag.scene, item.node, item.press},
                                                   session_.document());
    if (!rewound) {
      spdlog::warn("could not rewind a drag before recording it error={}", rewound.error().message());
      return;
    }
  }
  if (moves.empty() || cancel) {
    document_changed();
    return;
  }
  const std::size_t count = moves.size();
  auto recorded = apply_command(domain::command::Batch(std::move(moves)));
  if (!recorded) spdlog::warn("a gizmo drag could not be recorded error={}", recorded.error().message());
  // The gizmo's axis index and handle kind; both 0 for the 2D drags.
  spdlog::info("transformed about an axis nodes={} axis={} mode={}", count, axis, static_cast<unsigned>(kind));
}

// -------------------------------------------------------------- marquee

void EditorWindow::drag_marquee() {
  if (!marquee_) return;
  marquee_->current = pointer_scene();
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  if (scene == nullptr) return;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  domain::NodeId container = drawn->root();
  if (entered_container_ && drawn->node(*entered_container_) != nullptr) container = *entered_container_;
  const base::Vec2 a = marquee_->start;
  const base::Vec2 b = marquee_->current;
  const domain::Bounds rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  std::vector<domain::NodeId> next = marquee_->base;
  for (const hit::Hit& found : hit::enclosed_within(*drawn, container, rect)) {
    if (std::ranges::find(next, found.node) == next.end()) next.push_back(found.node);
  }
  set_selection(std::move(next));
  request_redraw();
}

// ------------------------------------------------------ pointer and keys

void EditorWindow::pointer_moved() {
  const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  if (pan_from_) {
    const base::Vec2 delta = pixel - *pan_from_;
    if (orbit_ && scene_of(session_.document(), session_.open_scene()) != nullptr &&
        scene_of(session_.document(), session_.open_scene())->kind() == domain::SceneKind::ThreeD) {
      if (held(modifiers_, shell::Modifier::shift)) {
        (void)orbit_->pan_by(delta.x, delta.y);
      } else {
        const float turn = 2.0F * std::numbers::pi_v<float> / std::max(orbit_->width, 1.0F);
        orbit_->yaw -= delta.x * turn;
        orbit_->pitch = std::clamp(orbit_->pitch + delta.y * turn, -1.5697963F, 1.5697963F);
      }
    } else {
      camera_.center = camera_.center - base::Vec2{delta.x / camera_.zoom, delta.y / camera_.zoom};
    }
    pan_from_ = pixel;
    request_redraw();
    return;
  }
  set_pointer(pixel, held(modifiers_, shell::Modifier::alt));
  if (mesh_point_edit_.drag_active && mesh_point_edit_.gesture_pending) drag_mesh_point();
  if (path_edit_ && path_edit_->pending) drag_path_edit();
  if (transform_drag_ && primary_held_) update_transform_drag();
  if (marquee_) drag_marquee();
  if (create_drag_) drag_create_to_pointer();
  if (transform_drag_ || marquee_ || create_drag_ || (path_edit_ && path_edit_->pending)) return;
  std::optional<NodeHandle> next = hover_target();
  const bool changed = next.has_value() != hover_.has_value() || (next && hover_ && next->node != hover_->node);
  hover_ = std::move(next);
  if (changed) request_redraw();
}

void EditorWindow::canvas_release() {
  const base::Vec2 pixel{static_cast<float>(cursor_position_.x), static_cast<float>(cursor_position_.y)};
  set_pointer(pixel, held(modifiers_, shell::Modifier::alt));
  if (mesh_point_edit_.gesture_pending) {
    mesh_point_edit_.drag_active = false;
    finish_mesh_point_gesture(false);
  }
  if (path_edit_) release_pointer_press(false);
  finish_transform_drag(false);
  finish_create_drag();
  if (marquee_) {
    marquee_.reset();
    request_redraw();
  }
}

void EditorWindow::settle_canvas_input() {
  if (mesh_point_edit_.gesture_pending) {
    mesh_point_edit_.drag_active = false;
    finish_mesh_point_gesture(true);
  }
  if (path_edit_) release_pointer_press(true);
  finish_transform_drag(true);
  marquee_.reset();
  cancel_create_drag();
  abandon_gesture();
  pan_from_.reset();
  middle_pan_ = false;
  space_pan_ = false;
  space_held_ = false;
  primary_held_ = false;
  modifiers_ = 0;
  if (hover_) {
    hover_.reset();
    request_redraw();
  }
}

void EditorWindow::secondary_click() {
  // No context menu in this build: a right press only ends a pending drag.
  if (transform_drag_ || marquee_) canvas_release();
}

// ---------------------------------------------------------------- wheel

void EditorWindow::scroll_canvas(std::optional<base::Vec2> lines, std::optional<base::Vec2> pixels) {
  end_text_entry();
  const domain::Scene* scene = scene_of(session_.document(), session_.open_scene());
  const bool control_held = held(modifiers_, shell::Modifier::control) || held(modifiers_, shell::Modifier::command);
  if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD && orbit_) {
    if (held(modifiers_, shell::Modifier::shift)) {
      const base::Vec2 d = pixels ? *pixels : base::Vec2{lines->x * kLinePixels, lines->y * kLinePixels};
      (void)orbit_->pan_by(d.x, d.y);
    } else {
      const float exponent = pixels ? pixels->y * 0.025F : lines->y;
      const float factor = std::pow(kLineZoom, exponent);
      if (std::isnormal(factor) && factor > 0) orbit_->distance = std::clamp(orbit_->distance / factor, 0.05F, 10000.0F);
    }
    request_redraw();
    return;
  }
  const float x = static_cast<float>(cursor_position_.x);
  const float y = static_cast<float>(cursor_position_.y);
  if (pixels) {
    if (control_held) {
      camera_.zoom_by_at(std::pow(kPixelZoom, pixels->y), x, y);
    } else {
      camera_.center = camera_.center - base::Vec2{pixels->x / camera_.zoom, pixels->y / camera_.zoom};
    }
  } else if (lines) {
    if (control_held || lines->x == 0.0F) {
      camera_.zoom_by_at(std::pow(kLineZoom, lines->y), x, y);
    } else {
      camera_.center = camera_.center + base::Vec2{lines->x * -kLinePixels / camera_.zoom,
                                                   lines->y * -kLinePixels / camera_.zoom};
    }
  }
  request_redraw();
}

// --------------------------------------------------------- window upkeep

void EditorWindow::upload_ready_images() {
  if (gpu_) admit_held_images();
}

bool EditorWindow::canvas_panning() const { return space_held_ || middle_pan_ || pan_from_.has_value(); }

bool EditorWindow::canvas_busy() const {
  return transform_drag_.has_value() || marquee_.has_value() || pan_from_.has_value() || create_drag_.has_value() ||
         (path_edit_ && path_edit_->pending) || mesh_point_edit_.gesture_pending;
}

void EditorWindow::refit_prototype_screen() {
  // Playback draws the prototype's screen into the window's own view,
  // which follows the window size; nothing is prepared per size here.
}

}  // namespace florn::renderer::window
