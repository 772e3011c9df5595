#pragma once
// `GizmoDrag`: the 3D scene's side of the canvas tools: the orbit camera of
// the open scene, the pick under a pixel and the gizmo's drags. A press on
// a handle of the placed gizmo grabs the reachable selected nodes; each
// pointer movement moves them along the axis, scales them along it or turns
// them about it, straight on the scene, and the document is held for the
// drag until it is released. The transform tool records the whole drag as
// one step. A newly open scene's camera and models are taken up here too.

#include <memory>
#include <optional>

#include "base/math/vec2.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/interaction/pick/pick.hpp"

namespace florn::renderer {
class Gpu;
}  // namespace florn::renderer

namespace florn::renderer::import {
class ImportedMeshes;
}  // namespace florn::renderer::import

namespace florn::renderer::window {

class SelectionOperations;
class PendingJobs;
struct EditorContext;
struct TransformDrag;

class GizmoDrag {
 public:
  // `orbit` is the open scene's orbit camera (none in a 2D scene), `state`
  // what the gizmo changes and whether a drag holds the document; the
  // renderer (none before the window is ready) gives the camera's viewport.
  GizmoDrag(const EditorContext& context, const PendingJobs& work, std::optional<camera::Camera3d>& orbit,
            const SelectionOperations& selection, GizmoState& state, import::ImportedMeshes& meshes,
            const std::unique_ptr<Gpu>& gpu);

  // The orbit camera of an open 3D scene; none in a 2D scene.
  [[nodiscard]] camera::Camera3d* orbit();
  // The open scene's orbit camera from its stored camera, over the
  // renderer's surface; none unless a 3D scene is open.
  void reset_orbit();
  // Reads the models the open 3D scene shows into the mesh cache, so the
  // first frame finds them; nothing in a 2D scene.
  void collect_open_scene();
  // The 3D pick under a window pixel; none without an orbit camera (a 2D
  // scene) or when the ray hits nothing.
  [[nodiscard]] std::optional<pick::Pick> pick(base::Vec2 pixel);
  // A press on a handle of the placed gizmo: the drag it starts (the
  // document then held for it), else none.
  [[nodiscard]] std::optional<TransformDrag> grab(base::Vec2 pixel);
  // The drag's nodes placed for the pointer at `pixel`, straight on the
  // scene; false when the pointer gave no step (nothing was placed).
  bool drag(TransformDrag& drag, base::Vec2 pixel);
  // A 2D transform drag holds the document as a gizmo's does.
  void hold() { state_.set_gizmo_drag(true); }
  // The drag is over: the document is free again.
  void release() { state_.set_gizmo_drag(false); }
  [[nodiscard]] bool dragging() const { return state_.gizmo_drag(); }

 private:
  const EditorContext& context_;
  const PendingJobs& work_;
  std::optional<camera::Camera3d>& orbit_;
  const SelectionOperations& selection_;
  GizmoState& state_;
  import::ImportedMeshes& meshes_;
  const std::unique_ptr<Gpu>& gpu_;
};

}  // namespace florn::renderer::window
