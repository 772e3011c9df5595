// Gizmo drags in a 3D scene, the orbit camera and the 3D pick the canvas
// tools read. The release (`TransformTool::release`) records the whole drag
// as one step.

#include "editor/input/gizmo_drag.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <variant>

#include <spdlog/spdlog.h>

#include "base/math/finite.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/document/document.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/input/canvas_tool.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/gizmo/gizmo.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/passes/scene3d/collect.hpp"

namespace florn::renderer::window {

namespace gizmo_drag_detail {


// The unit direction of `v`, or zero when its length has no finite, normal
// reciprocal.
base::Vec3 unit_or_zero(base::Vec3 v) {
  // A zero vector gives 1/0 = infinity and a NaN length gives NaN, which the first test refuses;
  // an infinite length gives 0, which the second refuses.
  const float inverse = 1.0F / v.length();
  if (!std::isfinite(inverse) || !std::isnormal(inverse)) return {0, 0, 0};
  return v * inverse;
}

// The world matrix of the node's parent: its ancestors' local matrices
// below the scene root; the identity without a parent, with a missing
// ancestor or after more steps than the scene has nodes.
base::Mat4 parent_world_3d(const domain::Scene& scene, const domain::Node& node) {
  base::Mat4 world;
  std::optional<domain::NodeId> at = node.parent;
  std::size_t steps = 0;
  // Each ancestor multiplies from the left, so under root > A > B the node gets A × B. The root's
  // own matrix is left out.
  while (at && *at != scene.root()) {
    const domain::Node* ancestor = scene.node(*at);
    if (ancestor == nullptr || ++steps > scene.nodes().size()) return base::Mat4{};
    world = ancestor->transform.matrix() * world;
    at = ancestor->parent;
  }
  return world;
}

// Whether the node and every ancestor below the root exist, are visible
// and unlocked (the climb bounded by the node count).
bool reachable_3d(const domain::Scene& scene, const domain::NodeId& id) {
  std::optional<domain::NodeId> at = id;
  std::size_t steps = 0;
  while (at && *at != scene.root()) {
    const domain::Node* node = scene.node(*at);
    // The step count is what ends the climb if the parent links form a loop. The root's own
    // visibility and lock are not looked at.
    if (node == nullptr || !node->visible || node->locked || ++steps > scene.nodes().size()) return false;
    at = node->parent;
  }
  return true;
}

// The rotation by `angle` about the unit `axis` (half-angle quaternion).
base::Quat about(base::Vec3 axis, float angle) {
  // A quarter turn about y, for example, gives (0, 0.707, 0, 0.707).
  const float s = std::sin(angle * 0.5F);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5F)};
}

// `a` applied after `b` (the Hamilton product a × b).
base::Quat after(const base::Quat& a, const base::Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

gizmo::Mode mode_of(GizmoMode mode) {
  switch (mode) {
    case GizmoMode::Translate:
      return gizmo::Move;
    case GizmoMode::Rotate:
      return gizmo::Rotate;
    case GizmoMode::Scale:
      return gizmo::Scale;
  }
  return gizmo::Move;
}

// The camera of a 3D scene as the orbit camera, or the defaults.
camera::Camera3d orbit_from(const domain::Scene& scene, base::Vec2 viewport) {
  camera::Camera3d orbit;
  // `reset_orbit` passes 0 × 0 while there is no renderer; the floor of one pixel keeps both sizes
  // positive.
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
  // A camera sitting on its target has no direction to derive angles from, so all the defaults
  // stay, the stored target and lens included. The negated test sends a NaN length the same way.
  if (!(length > std::ldexp(1.0F, -23))) return orbit;
  orbit.yaw = std::atan2(d.x, d.z);
  // Rounding can push the quotient just past 1, where asin gives NaN. With d = (0, 3, 4) the
  // length is 5, the yaw 0 and the pitch asin(0.6), about 36.9°.
  orbit.pitch = std::asin(std::clamp(d.y / length, -1.0F, 1.0F));
  orbit.distance = std::clamp(length, 0.05F, 10000.0F);
  orbit.target = stored->target;
  orbit.fov_y = stored->field_of_view_y;
  orbit.near = stored->near;
  orbit.far = stored->far;
  return orbit;
}

}  // namespace gizmo_drag_detail

// Keeps references only, so everything passed in must outlive this object. Holding the renderer's
// pointer by reference lets `reset_orbit` see a renderer made later.
GizmoDrag::GizmoDrag(const EditorContext& context, const PendingJobs& work, std::optional<camera::Camera3d>& orbit,
                     const SelectionOperations& selection, GizmoState& state, import::ImportedMeshes& meshes,
                     const std::unique_ptr<Gpu>& gpu)
    : context_(context), work_(work), orbit_(orbit), selection_(selection), state_(state), meshes_(meshes), gpu_(gpu) {}

void GizmoDrag::reset_orbit() {
  base::Vec2 viewport{0, 0};
  if (gpu_) {
    viewport = {static_cast<float>(gpu_->configuration().width), static_cast<float>(gpu_->configuration().height)};
  }
  const domain::Scene* scene = context_.session.open_scene_ptr();
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) {
    // An empty orbit is what makes `orbit`, `pick`, `grab` and `drag` refuse in a 2D scene.
    orbit_.reset();
    return;
  }
  orbit_ = gizmo_drag_detail::orbit_from(*scene, viewport);
}

void GizmoDrag::collect_open_scene() {
  const domain::Scene* scene = context_.session.open_scene_ptr();
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return;
  (void)scene3d::collect(*scene, meshes_);
}

// The scene's kind is checked beside the orbit, so a camera left from an earlier 3D scene is not
// handed out for a 2D one. The pointer leads into the shared optional and must not be kept across
// `reset_orbit`, which may empty it.
camera::Camera3d* GizmoDrag::orbit() {
  const DocumentSession& session = context_.session;
  const domain::Scene* scene = session.open_scene() ? session.document().scene(*session.open_scene()) : nullptr;
  if (!orbit_ || scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return nullptr;
  return &*orbit_;
}

std::optional<pick::Pick> GizmoDrag::pick(base::Vec2 pixel) {
  const DocumentSession& session = context_.session;
  const domain::Scene* scene = session.open_scene() ? session.document().scene(*session.open_scene()) : nullptr;
  // The scene's kind is not checked here: the pick relies on `reset_orbit` having run when the
  // open scene changed.
  if (scene == nullptr || !orbit_) return std::nullopt;
  const scene3d::Collection collection = scene3d::collect(*scene, meshes_);
  const auto ray = pick::ray_through(*orbit_, pixel.x, pixel.y);
  if (!ray) return std::nullopt;
  return pick::pick(*scene, collection.instances, *ray);
}

// Works in the order of gates, handle, nodes, starting measure and hold. The hold is the last step
// that can fail and the drag flag is set only after it, so a press that comes to nothing leaves no
// flag behind.
std::optional<TransformDrag> GizmoDrag::grab(base::Vec2 pixel) {
  using namespace gizmo_drag_detail;
  DocumentSession& session = context_.session;
  if (session.gesture() || work_.save_commit_pending() || !orbit_ || !session.open_scene()) return std::nullopt;
  const domain::Scene* scene = session.document().scene(*session.open_scene());
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return std::nullopt;
  const std::optional<GizmoTarget> target = selection_.gizmo_target(state_.gizmo_mode());
  if (!target) return std::nullopt;
  const gizmo::Gizmo placed =
      gizmo::at(target->centre, target->axes, mode_of(state_.gizmo_mode()), *orbit_, static_cast<float>(context_.view.scale));
  if (placed.mode == gizmo::None) return std::nullopt;
  const std::uint8_t handle = gizmo::hit(placed, *orbit_, pixel.x, pixel.y);
  if (handle == gizmo::no_handle) return std::nullopt;
  const std::optional<pick::Ray> ray = pick::ray_through(*orbit_, pixel.x, pixel.y);
  if (!ray) return std::nullopt;

  TransformDrag drag;
  drag.scene = *session.open_scene();
  for (const domain::NodeId& id : session.selection()) {
    const domain::Node* node = scene->node(id);
    if (node == nullptr || !reachable_3d(*scene, id)) continue;
    // Nodes store their transforms in the parent's space while the gizmo works in the world's. The
    // inverse is taken once here and reused for every movement; a node whose inverse is not finite
    // is left out and the others still follow.
    const base::Mat4 inverse = pick::inverse(parent_world_3d(*scene, *node));
    if (!std::ranges::all_of(inverse.elements, [](float e) { return std::isfinite(e); })) continue;
    TransformDragItem item{id, node->transform, base::Affine2{}};
    item.inverse_parent_3d = inverse;
    drag.items.push_back(item);
  }
  if (drag.items.empty()) return std::nullopt;

  const gizmo::Handle& h = placed.handles.at(handle);
  GizmoGrab grab;
  grab.centre = placed.centre;
  grab.axis = h.axis;
  grab.index = h.id;
  grab.reach = placed.reach(handle);
  if (placed.mode == gizmo::Rotate) {
    // u and v span the ring's plane from its centre, and the angle at the press becomes the first
    // reference, so the first movement turns by the difference alone.
    grab.u = unit_or_zero(h.a - placed.centre);
    grab.v = unit_or_zero(h.b - placed.centre);
    const std::optional<float> angle = gizmo::plane_angle(*ray, grab.centre, grab.u, grab.v, grab.reach);
    if (!angle) return std::nullopt;
    grab.last_angle = *angle;
    drag.mode = TransformDrag::Mode::GizmoRing;
  } else {
    const std::optional<float> t = gizmo::axis_parameter(*ray, grab.centre, grab.axis);
    if (!t) return std::nullopt;
    // Where along the axis the press landed; `drag` measures from here, so the nodes do not jump
    // to the pointer.
    grab.grab = *t;
    grab.scale = placed.mode == gizmo::Scale;
    // Tries the ratio of the grab to itself, so a grab point that cannot serve as the base of a
    // scale is refused at the press and not at each movement.
    if (grab.scale && !gizmo::scale_ratio(*t, *t, grab.reach)) return std::nullopt;
    drag.mode = TransformDrag::Mode::GizmoAxis;
  }
  drag.gizmo = grab;
  std::vector<domain::NodeId> held;
  held.reserve(drag.items.size());
  // The held nodes keep the order of `drag.items`, because `drag` names a node to
  // `preview_transform` by its index alone.
  for (const TransformDragItem& item : drag.items) held.push_back(item.node);
  if (!session.hold_drag_preview(drag.scene, held, SessionLocks{work_.save_commit_pending(), false, state_.gizmo_drag()})) {
    return std::nullopt;
  }
  state_.set_gizmo_drag(true);
  context_.redraw.request_redraw();
  return drag;
}

// Every new placement is computed into `next` before any is applied, so an unusable ray or a
// non-finite result for one node returns false with no node moved. Each placement starts from the
// transform at the press, not the current one, so rounding does not pile up in the nodes over a
// long drag.
bool GizmoDrag::drag(TransformDrag& drag, base::Vec2 pixel) {
  using namespace gizmo_drag_detail;
  DocumentSession& session = context_.session;
  if (!orbit_ || session.open_scene() != drag.scene) return false;
  const domain::Scene* scene = session.document().scene(drag.scene);
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return false;
  const std::optional<pick::Ray> ray = pick::ray_through(*orbit_, pixel.x, pixel.y);
  if (!ray) return false;
  GizmoGrab& grab = drag.gizmo;

  std::vector<domain::Transform3> next;
  next.reserve(drag.items.size());
  if (drag.mode == TransformDrag::Mode::GizmoRing) {
    const std::optional<float> angle = gizmo::plane_angle(*ray, grab.centre, grab.u, grab.v, grab.reach);
    if (!angle) return false;
    constexpr float pi = std::numbers::pi_v<float>;
    // Brings the difference into -π to π, the short way round. From 3.1 to -3.1 the raw difference
    // is -6.2; adding π gives -3.058, the lines below make that 3.225 and then 0.083, a small step
    // forward.
    float step = std::fmod(*angle - grab.last_angle + pi, 2.0F * pi);
    if (step < 0.0F) step += 2.0F * pi;
    step -= pi;
    if (!std::isfinite(step)) step = 0.0F;
    grab.last_angle = *angle;
    // The sum is not wrapped, so it can pass half a turn and count several turns.
    grab.turned += step;
    for (const TransformDragItem& item : drag.items) {
      // The parent's scale can change the axis' length, and `about` needs a unit axis, so it is
      // made unit again in the parent's space.
      const base::Vec3 axis = unit_or_zero(item.inverse_parent_3d.transform_vector(grab.axis));
      domain::Transform3 placed = item.press;
      placed.rotation = after(about(axis, grab.turned), item.press.rotation);
      if (!base::finite(placed.rotation)) return false;
      next.push_back(placed);
    }
  } else if (!grab.scale) {
    // The point of the axis nearest to the ray; nothing while the ray runs
    // along the axis.
    const base::Vec3 d = ray->direction;
    const base::Vec3 a = grab.axis;
    const float aa = a.dot(a);
    const float dd = d.dot(d);
    const float ad = a.dot(d);
    const float denominator = aa * dd - ad * ad;
    // For unit vectors this is the squared sine of the angle between ray and axis, so the drag
    // stops below about 0.18°. Written negated, the test refuses NaN too.
    if (!(std::abs(denominator) >= 1e-5F)) return false;
    const base::Vec3 w = grab.centre - ray->origin;
    // With the centre at the origin, the axis along x and a ray from (2, 0, 5) towards -z, d·w = 5
    // and a·w = -2, so t = 2. A grab at 0.5 then moves the nodes by 1.5.
    const float t = (ad * d.dot(w) - dd * a.dot(w)) / denominator;
    const base::Vec3 movement = a * (t - grab.grab);
    for (const TransformDragItem& item : drag.items) {
      domain::Transform3 placed = item.press;
      placed.translation = item.press.translation + item.inverse_parent_3d.transform_vector(movement);
      if (!base::finite(placed.translation)) return false;
      next.push_back(placed);
    }
  } else {
    const std::optional<float> t = gizmo::axis_parameter(*ray, grab.centre, grab.axis);
    if (!t) return false;
    const std::optional<float> ratio = gizmo::scale_ratio(grab.grab, *t, grab.reach);
    if (!ratio) return false;
    for (const TransformDragItem& item : drag.items) {
      domain::Transform3 placed = item.press;
      // Only the component of the grabbed axis changes: a ratio of 1.5 turns a press scale of 2
      // into 3 and leaves the other two.
      float& along = grab.index == 0 ? placed.scale.x : grab.index == 1 ? placed.scale.y : placed.scale.z;
      along *= *ratio;
      if (!std::isfinite(along)) return false;
      next.push_back(placed);
    }
  }

  for (std::size_t i = 0; i < drag.items.size(); ++i) {
    const TransformDragItem& item = drag.items[i];
    // The scene is looked up again for each item, since the preview before it changed the
    // document.
    scene = session.document().scene(drag.scene);
    const domain::Node* node = scene != nullptr ? scene->node(item.node) : nullptr;
    // A node already in place is skipped, so a drag that changes nothing leaves `moved` false.
    if (node == nullptr || node->transform == next[i]) continue;
    auto applied = session.preview_transform(i, next[i]);
    if (!applied) {
      spdlog::warn("a gizmo drag could not move a node error={} node={}", applied.error().message(),
                   item.node.to_string());
      // One refused node does not stop the rest, and the call still returns true.
      continue;
    }
    drag.moved = true;
  }
  return true;
}

}  // namespace florn::renderer::window
