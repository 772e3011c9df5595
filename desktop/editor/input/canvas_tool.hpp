#pragma once
// One tool of the canvas (`CanvasTool`) and what every tool is handed: the
// pointer event it takes, the editor's context it reads and changes the
// document through (`ToolContext`), the records of the drags the tools
// share (the transform drag, the marquee, the press that may begin a double
// click) and the snapping they share. The tools themselves are
// canvas_tools.hpp's, the create tool create_drag.hpp's.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/mat4.hpp"
#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/geometry/transform.hpp"
#include "domain/scene/ids.hpp"
#include "editor/input/handle_hit.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/input/tool_calls.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"
#include "renderer/interaction/selection/snap.hpp"
#include "shell/shell.hpp"

namespace florn::domain {
class Scene;
}  // namespace florn::domain

namespace florn::renderer::window {

class DocumentEdits;
class GizmoDrag;
class SelectionOperations;

// One pointer event on the canvas: where (window pixels and the scene point
// under them), with which modifiers, when, and which press of a run of
// clicks it is (2 for the second press of a double click).
struct PointerEvent {
  base::Vec2 pixel;
  base::Vec2 scene;
  shell::Modifiers modifiers = 0;
  Instant time{};
  std::uint8_t click_count = 1;

  [[nodiscard]] bool held(shell::Modifiers bit) const { return (modifiers & bit) != 0; }
};

// One node a transform drag carries: its transform at the press and the
// inverse of its parent's world transform.
struct TransformDragItem {
  domain::NodeId node;
  domain::Transform3 press;
  base::Affine2 inverse_parent;
  // A gizmo drag's: the inverse of the parent's 3D linear part.
  base::Mat4 inverse_parent_3d;
};

// A handle of the 2D selection frame: a scale handle with its place on the
// primary node's rectangle (fractions 0, 0.5 or 1 per axis; 0.5 is the
// middle of a side), or the rotation zone just outside a corner.
struct FrameHandle {
  enum class Kind : std::uint8_t { Scale, Rotate };
  Kind kind = Kind::Scale;
  base::Vec2 fractions;

  friend bool operator==(const FrameHandle&, const FrameHandle&) = default;
};

// What a gizmo drag grabbed: the gizmo's centre and reach, the axis (its
// direction and index 0 x, 1 y, 2 z), for an axis handle whether it scales
// and the axis parameter of the grab, for a ring the two directions of its
// plane, the last pointer angle and the rotation turned so far.
struct GizmoGrab {
  base::Vec3 centre;
  base::Vec3 axis;
  std::uint8_t index = 0;
  bool scale = false;
  float grab = 0.0F;
  float reach = 0.0F;
  base::Vec3 u;
  base::Vec3 v;
  float last_angle = 0.0F;
  float turned = 0.0F;
};

// The one transform drag: the 2D selection moved, scaled or rotated from
// the press to the release, or the 3D selection dragged by a gizmo handle
// (an axis to move or scale along, a ring to turn about). Its steps are
// previews on the document; the release records them as one step.
struct TransformDrag {
  enum class Mode : std::uint8_t { Move, Scale, Rotate, GizmoAxis, GizmoRing };
  domain::SceneId scene;
  base::Vec2 grab;   // scene point of the press
  hit::Hit primary;  // the first selected node at the press
  std::vector<TransformDragItem> items;
  std::optional<selection::snap::SnapResult> snapping;
  bool moved = false;  // a preview changed the document
  Mode mode = Mode::Move;
  base::Vec2 handle;  // Scale: the grabbed handle's fractions
  // The Scale tool's drags scale the nodes' content inside a gesture
  // opened at the press, each movement replacing the last preview.
  bool preview = false;
  // The world boxes the drag snaps to, taken once at the press: only the
  // dragged nodes move while it lasts, and they are never candidates.
  selection::snap::Targets snap_targets;
  GizmoGrab gizmo;  // the gizmo modes
};

// A marquee selection: the press point, the pointer and the selection it
// started from (scene points).
struct MarqueeDrag {
  base::Vec2 start;
  base::Vec2 current;
  std::vector<domain::NodeId> base;
};

// The press that may begin a double click: when and where (pixels).
struct RepeatClick {
  std::optional<Instant> at;
  base::Vec2 position;
};

// What a box moved among the children of `container` of the drawn scene
// snaps to: their world boxes but those of `excluded` (only visible,
// unlocked frames, texts, notes, paths, images and instances) and the
// container's own box when it is not the scene root; nothing under a hidden
// or locked container.
[[nodiscard]] selection::snap::Targets snap_targets(const domain::Scene& drawn, const domain::NodeId& container,
                                                    const std::vector<domain::NodeId>& excluded);

// How a drag snaps: the modifiers held, the view's zoom, the display's
// scale factor and whether the document rounds to whole pixels.
struct SnapSettings {
  shell::Modifiers modifiers = 0;
  float zoom = 1.0F;
  double scale = 1.0;
  bool to_pixel = false;
};

// A box snapped to `targets` within 6 points, pixel rounded when the
// document asks; none with Command held, or with nothing to snap to.
[[nodiscard]] std::optional<selection::snap::SnapResult> snap_moving(const selection::snap::Targets& targets,
                                                                     const domain::Bounds& moving,
                                                                     const SnapSettings& settings);

// What the tools read and reach: the editor's context (the document
// session and the view), the editor around the canvas (the tool chosen, the
// pending save, the scene instances a double click enters), the text being
// typed into, the selection, the 3D scene's camera, pick and gizmo, the
// session's road for scene commands and gestures, and the edits and
// commands a tool sends on.
struct ToolContext {
  const EditorContext& editor;
  ToolSurroundings& surroundings;
  TextTyping& typing;
  SelectionOperations& selection;
  GizmoDrag& gizmo;
  // One scene command, the gestures and the refresh of previews written
  // straight to the session's document.
  DocumentEdits& document;
  // New nodes, the control requests of a gesture or a mesh point's paint,
  // the commands, the image placement and the pickers' follow-up.
  ToolEdits& edits;

  [[nodiscard]] DocumentSession& session() const { return editor.session; }
  [[nodiscard]] camera::Camera2d& camera() const { return editor.view.camera; }
  [[nodiscard]] double scale_factor() const { return editor.view.scale; }
};

// Where the pointer was last seen over the canvas (physical pixels) and
// the modifiers held then; point drags read them.
struct PointerAt {
  base::Vec2 pixel;
  shell::Modifiers modifiers = 0;

  [[nodiscard]] bool option_held() const { return (modifiers & shell::Modifier::alt) != 0; }
};

// What a tool's overlay is drawn with.
struct ToolOverlayStyle {
  const camera::Camera2d& view;
  selection::Color outline;
  float scale = 1.0F;
  shell::Modifiers modifiers = 0;
};

// One tool of the canvas.
class CanvasTool {
 public:
  virtual ~CanvasTool() = default;
  // True when the press is this tool's (it may have started a drag).
  virtual bool press(const PointerEvent& event) = 0;
  // The pointer moved, or the modifiers changed, while a drag of this tool
  // runs; nothing otherwise.
  virtual void move(const PointerEvent& event) { (void)event; }
  // The primary button came up: the drag ends as one undo step.
  virtual void release(const PointerEvent& event) { (void)event; }
  // The drag ends without a step: the document and selection as the press
  // found them.
  virtual void cancel() {}
  // Whether a drag of this tool runs.
  [[nodiscard]] virtual bool active() const = 0;
  // What the drag draws over the canvas.
  virtual void overlay(selection::Overlay& slot, const ToolOverlayStyle& style) const {
    (void)slot;
    (void)style;
  }
  // The handle a drag holds, whose cursor it keeps wherever the pointer goes.
  [[nodiscard]] virtual std::optional<HandleHit> cursor() const { return std::nullopt; }
};

// The open scene of the session; none when no scene is open.
[[nodiscard]] const domain::Scene* open_scene_of(const ToolContext& context);

// How a drag snaps with `modifiers` held, at the view's zoom, the display's
// scale factor and the document's pixel rounding.
[[nodiscard]] SnapSettings snap_settings_of(const ToolContext& context, shell::Modifiers modifiers);

// The world box of a local rectangle under a transform.
[[nodiscard]] domain::Bounds world_box(const base::Affine2& world, const hit::LocalBounds& local);

}  // namespace florn::renderer::window
