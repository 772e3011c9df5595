#pragma once
// `CanvasTools`: what the pointer does on the canvas, one object a tool.
// Each tool takes a press as a `PointerEvent` argument, and keeps its drag
// from the press to the release (or a cancel) in its own state, which ends
// with the drag. A press asks the tools in one order (`CanvasTools::press`);
// the first that takes it owns what follows. The tools read the document
// session, the view, the selection and the 3D gizmo from the editor's
// context (`ToolContext`), and change the document over its road there.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/mat4.hpp"
#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/geometry/transform.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/input/handle_hit.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/control/activity.hpp"
#include "editor/documents/canvas_drags.hpp"
#include "editor/input/canvas_tool.hpp"
#include "editor/input/create_drag.hpp"
#include "editor/images/image_placing.hpp"
#include "editor/documents/node_handle.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/path_edit/mesh_point_editing.hpp"
#include "editor/path_edit/path_edit_session.hpp"
#include "editor/path_edit/path_point_editing.hpp"
#include "editor/context/mutation_error.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"
#include "renderer/interaction/selection/snap.hpp"
#include "shell/shell.hpp"

namespace florn::domain {
class Document;
class Scene;
}  // namespace florn::domain

namespace florn::renderer::window {


// Editing a path's points: while a session is on, a press on a handle of a
// selected anchor drags that handle, one on an anchor selects it (Shift
// toggles it) and drags the selected anchors, a double click on an anchor
// switches its kind, and any other press drags out a marquee of points.
// The handle and anchor drags are one gesture from the press to the
// release. The session (which path, its selected anchors, the pending
// press) is the tool's; it outlives a drag. The rules are path_edit/'s.
class PathEditTool final : public CanvasTool {
 public:
  PathEditTool(ToolContext context, RepeatClick& repeat_click, const PointerAt& pointer)
      : context_(context), repeat_click_(repeat_click), pointer_(pointer) {}
  bool press(const PointerEvent& event) override;
  void move(const PointerEvent& event) override;
  void release(const PointerEvent& event) override;
  void cancel() override;
  [[nodiscard]] bool active() const override { return session_ && session_->pending; }
  // The points being edited; none while no path's are.
  [[nodiscard]] const std::optional<path_edit::PathEditSession>& session() const { return session_; }
  // The session is `session` from now on; none ends it without a step or
  // a rewind.
  void put_session(std::optional<path_edit::PathEditSession> session) { session_ = std::move(session); }
  // The session's selected points become `points`; nothing without one.
  void select_points(std::vector<path_edit::PointRef> points) {
    if (session_) session_->selected = std::move(points);
  }

  // The edited path's subpaths and world transform; none when the session
  // no longer fits.
  [[nodiscard]] std::optional<path_edit::PathEditTarget> target();
  // Opens a session on a path node of the open 2D scene; false when none
  // can open there.
  bool enter(const domain::NodeId& node);
  // Keeps the session in step with the document and the selection: it ends
  // when it no longer fits, else drops the points that are gone.
  void settle();
  // Removes the selected points as one step; refused during a drag.
  path_edit::PathEditOutcome remove_selected_points();
  // The pending press ends (as one step, or rewound with `cancel`), then
  // the session.
  void end(bool cancel);

 private:
  // The press as the session takes it; false when it is not the tool's.
  bool take(const PointerEvent& event);
  ToolContext context_;
  RepeatClick& repeat_click_;
  const PointerAt& pointer_;
  std::optional<path_edit::PathEditSession> session_;
};

// Editing a mesh gradient's points: while the inspector has one of them
// on, a press on a point drags it inside a gesture opened at the press, so
// the drag is one undo step; a press elsewhere ends any pending drag and
// is not the tool's. What is edited (the node and the paint) and the drag
// are the tool's; editing them ends a path's point editing.
class MeshPointTool final : public CanvasTool {
 public:
  MeshPointTool(ToolContext context, PathEditTool& path_edit, const PointerAt& pointer)
      : context_(context), path_edit_(path_edit), pointer_(pointer) {}
  bool press(const PointerEvent& event) override;
  void move(const PointerEvent& event) override;
  void release(const PointerEvent& event) override;
  void cancel() override;
  [[nodiscard]] bool active() const override { return edit_.gesture_pending; }
  [[nodiscard]] const path_edit::MeshPointEdit& edit() const { return edit_; }
  // Editing ends: no paint's points are edited (a pending drag is the
  // caller's to finish first).
  void end_edit() { edit_ = path_edit::MeshPointEdit{}; }

  // The mesh gradient whose points are edited, where its node is and its
  // box; none when it no longer fits.
  [[nodiscard]] std::optional<path_edit::MeshEditTarget> target();
  // Starts editing one paint of the single selected node (editing stays
  // off when it is no mesh gradient there).
  void begin(path_edit::MeshPaintList list, std::uint64_t stroke_index, std::uint64_t paint_index);
  // The pending drag's gesture committed, or aborted with `abort`.
  void finish_gesture(bool abort);

 private:
  // Ends the pending drag: its gesture committed, or aborted on `cancel`.
  void finish(bool cancel);
  ToolContext context_;
  PathEditTool& path_edit_;
  const PointerAt& pointer_;
  path_edit::MeshPointEdit edit_;
};

// Typing into a text: a press on the text moves the caret (Shift extends
// the selection); any other press (or one with Command) ends the entry and
// goes on to the tools after it.
class TextEntryTool final : public CanvasTool {
 public:
  TextEntryTool(ToolContext context) : context_(context) {}
  bool press(const PointerEvent& event) override;
  // The caret is placed by the press; nothing is dragged.
  [[nodiscard]] bool active() const override { return false; }

 private:
  ToolContext context_;
};

// A tool whose logic is still the window's: each call runs the window's
// own code. Calls left empty do nothing (`active` then says no).
struct WindowToolCalls {
  std::function<bool(const PointerEvent&)> press;
  std::function<void(const PointerEvent&)> move;
  std::function<void(const PointerEvent&)> release;
  std::function<void()> cancel;
  std::function<bool()> active;
};

class WindowTool final : public CanvasTool {
 public:
  explicit WindowTool(WindowToolCalls calls) : calls_(std::move(calls)) {}
  bool press(const PointerEvent& event) override { return calls_.press && calls_.press(event); }
  void move(const PointerEvent& event) override {
    if (calls_.move) calls_.move(event);
  }
  void release(const PointerEvent& event) override {
    if (calls_.release) calls_.release(event);
  }
  void cancel() override {
    if (calls_.cancel) calls_.cancel();
  }
  [[nodiscard]] bool active() const override { return calls_.active && calls_.active(); }

 private:
  WindowToolCalls calls_;
};

// The marquee: a press on empty canvas drags out a rectangle; the nodes it
// encloses (inside the entered container, if any) join the selection it
// started from. It takes every press it is asked about.
class MarqueeTool final : public CanvasTool {
 public:
  MarqueeTool(ToolContext context, RepeatClick& repeat_click,
              std::function<std::optional<domain::NodeId>()> container)
      : context_(context), repeat_click_(repeat_click), container_(std::move(container)) {}
  bool press(const PointerEvent& event) override;
  void move(const PointerEvent& event) override;
  void release(const PointerEvent& event) override;
  // Escape: the selection the marquee started from.
  void cancel() override;
  [[nodiscard]] bool active() const override { return drag_.has_value(); }
  void overlay(selection::Overlay& slot, const ToolOverlayStyle& style) const override;
  // Ends the drag with the selection as it stands.
  void drop() { drag_.reset(); }
  [[nodiscard]] const std::optional<MarqueeDrag>& drag() const { return drag_; }

 private:
  ToolContext context_;
  RepeatClick& repeat_click_;
  std::function<std::optional<domain::NodeId>()> container_;
  std::optional<MarqueeDrag> drag_;
};

// Selection and the transform drag. In a 2D scene a press on a handle of
// the selection frame scales or rotates the selection; Command picks the
// topmost node itself and moves it; a press on the selection moves it,
// Shift toggles the node under the pointer, a double click enters it, and
// any other press selects the node under it and moves it. A press on empty
// canvas is not taken (the marquee's). In a 3D scene a press on the gizmo
// drags it; any other press selects (Shift toggles) the node picked.
class TransformTool final : public CanvasTool {
 public:
  TransformTool(ToolContext context, RepeatClick& repeat_click, PathEditTool& path_edit)
      : context_(context), repeat_click_(repeat_click), path_edit_(path_edit) {}
  bool press(const PointerEvent& event) override;
  void move(const PointerEvent& event) override;
  void release(const PointerEvent& event) override;
  void cancel() override;
  [[nodiscard]] bool active() const override { return drag_.has_value(); }
  void overlay(selection::Overlay& slot, const ToolOverlayStyle& style) const override;
  [[nodiscard]] std::optional<HandleHit> cursor() const override;

  // Starts a move (no handle), scale or rotate drag of the 2D selection at
  // the event; false when none can start.
  bool begin(const PointerEvent& event, std::optional<FrameHandle> handle = std::nullopt);
  // The scale handle or rotation zone of the 2D selection frame under the
  // pixel; none off the frame, with no 2D selection, or in a 3D scene.
  [[nodiscard]] std::optional<FrameHandle> handle_at(base::Vec2 pixel) const;
  [[nodiscard]] const std::optional<TransformDrag>& drag() const { return drag_; }

 private:
  bool press_3d(const PointerEvent& event);
  // A double click at the scene point: enter a scene instance (Select
  // tool), type into a text, edit a path's points, or enter a group or
  // frame, selecting what lies under the point inside it.
  void double_click(base::Vec2 p);
  // Ends the drag: its previews recorded as one step, or rewound.
  void finish(bool cancel);
  // The new transforms of the drag's items for a pointer movement `d`
  // (move, scale) or at `pointer` (rotate); none when a step is not finite.
  std::optional<std::vector<domain::Transform3>> move_previews(TransformDrag& drag, base::Vec2 d,
                                                               const SnapSettings& snap);
  std::optional<std::vector<domain::Transform3>> scale_previews(TransformDrag& drag, base::Vec2 d,
                                                                const PointerEvent& event);
  std::optional<std::vector<domain::Transform3>> rotate_previews(TransformDrag& drag, const PointerEvent& event);
  // The scale factors of a handle drag by `d` and the point they keep in
  // place (the frame's local space); none when a factor is not finite.
  struct ScaleStep {
    base::Vec2 factors;
    base::Vec2 anchor;
  };
  std::optional<ScaleStep> scale_step(TransformDrag& drag, base::Vec2 d, const PointerEvent& event);
  // The Scale tool's preview: the previous one taken back, the nodes'
  // content scaled inside the drag's gesture.
  void preview_scale(TransformDrag& drag, base::Vec2 d, const PointerEvent& event);
  ToolContext context_;
  RepeatClick& repeat_click_;
  // While a path's points are edited the selection frame offers no
  // handles; a double click on a path opens its points.
  PathEditTool& path_edit_;
  std::optional<TransformDrag> drag_;
};

// Panning the view: Space or the middle button held, the pointer drags the
// 2D view along (in a 3D scene it orbits the camera, or pans it with Shift).
// A pan by one way does not start while one by the other runs.
class PanTool final : public CanvasTool {
 public:
  PanTool(ToolContext context) : context_(context) {}
  // A press while Space is held: a pan starts unless one runs.
  bool press(const PointerEvent& event) override { return begin_space(event.pixel); }
  bool begin_space(base::Vec2 pixel);
  bool begin_middle(base::Vec2 pixel);
  void move(const PointerEvent& event) override;
  // The primary button came up: a Space pan ends.
  void release(const PointerEvent& event) override;
  void cancel() override;
  [[nodiscard]] bool active() const override { return from_.has_value(); }
  // Space came up, or the middle button: the pan that way ends; true when
  // one that way was on.
  bool end_space();
  void end_middle();
  // The keyboard went elsewhere: the pan stops following the pointer (a
  // middle-button pan goes on when `keep_middle`).
  void stop(bool keep_middle);
  [[nodiscard]] bool space() const { return space_; }
  [[nodiscard]] bool middle() const { return middle_; }

 private:
  ToolContext context_;
  std::optional<base::Vec2> from_;
  bool space_ = false;
  bool middle_ = false;
};

// The canvas tools, asked in one order.
class CanvasTools final : public CanvasDrags {
 public:
  // The tools whose logic is still the window's, in press order.
  struct WindowTools {
    WindowToolCalls prototype_link;
    WindowToolCalls comment;
  };
  CanvasTools(ToolContext context, WindowTools window,
              std::function<std::optional<domain::NodeId>()> container);
  CanvasTools(const CanvasTools&) = delete;
  CanvasTools& operator=(const CanvasTools&) = delete;

  // The press order, written once. A 2D scene: prototype link, comment
  // (and a prompt note's Run), mesh point, path edit, text entry, create,
  // transform, marquee. A 3D scene: prototype link, comment, transform,
  // which takes every press. Panning never gets here: Space and the middle
  // button start it before the canvas is asked.
  [[nodiscard]] std::vector<CanvasTool*> press_order(domain::SceneKind kind);
  // Offers the press to the tools in order; true when one took it.
  bool press(const PointerEvent& event, domain::SceneKind kind);
  // The pointer moved (the pan, which takes it alone, asked first by the
  // window): it is noted where it is, then each running drag follows it: mesh point, path edit,
  // transform while the button is held, marquee, create. True when a
  // transform, marquee, create or path edit drag runs (no hover then).
  bool move(const PointerEvent& event);
  // The primary button came up (the pointer noted where it is): mesh
  // point, path edit, transform, create, marquee end their drags.
  void release(const PointerEvent& event);
  // Everything in flight ends without a step (focus lost, close): mesh
  // point, path edit, transform, marquee (as it stands), create; the pan.
  void settle();
  // Whether a drag runs (the pan's included).
  [[nodiscard]] bool busy() const;
  // 2 for the second press of a double click (after the recorded press,
  // within its time and distance), else 1.
  [[nodiscard]] std::uint8_t click_count(Instant time, base::Vec2 pixel) const;
  // The handle whose cursor a running drag keeps.
  [[nodiscard]] std::optional<HandleHit> cursor() const;
  // CanvasDrags.
  [[nodiscard]] bool document_drag_running() const override {
    return transform_.active() || marquee_.active() || path_edit_.active() || mesh_point_.active();
  }
  void forget_repeat_click() override { repeat_click_ = RepeatClick{}; }
  // Moved by every operation that changes what the tools draw over the
  // canvas (a press a tool took, a move or release during a drag, the
  // operations below); the window draws a frame when it moved.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

  // The tools, read; what changes them outside a press, a move and a
  // release is below, tool by tool.
  [[nodiscard]] const TransformTool& transform() const { return transform_; }
  [[nodiscard]] const MarqueeTool& marquee() const { return marquee_; }
  [[nodiscard]] const MeshPointTool& mesh_point() const { return mesh_point_; }
  [[nodiscard]] const PathEditTool& path_edit() const { return path_edit_; }
  [[nodiscard]] const CreateTool& create() const { return create_; }
  [[nodiscard]] const PanTool& pan() const { return pan_; }

  // The transform drag follows the pointer where it stands (a modifier
  // changed); Escape rewinds it.
  void follow_transform(const PointerEvent& event) {
    transform_.move(event);
    shown_.moved();
  }
  void cancel_transform() {
    transform_.cancel();
    shown_.moved();
  }
  // The marquee: Escape gives back the selection it started from; `drop`
  // ends it with the selection as it stands.
  void cancel_marquee() {
    marquee_.cancel();
    shown_.moved();
  }
  void drop_marquee() {
    marquee_.drop();
    shown_.moved();
  }
  // A mesh gradient's points: editing begins on one paint of the single
  // selected node, a pending drag's gesture is committed (or aborted), and
  // editing ends. A press offered to the mesh point tool alone; true when
  // it took it.
  void begin_mesh_points(path_edit::MeshPaintList list, std::uint64_t stroke_index, std::uint64_t paint_index) {
    mesh_point_.begin(list, stroke_index, paint_index);
    shown_.moved();
  }
  void finish_mesh_point_gesture(bool abort) {
    mesh_point_.finish_gesture(abort);
    shown_.moved();
  }
  void end_mesh_points() {
    mesh_point_.end_edit();
    shown_.moved();
  }
  bool press_mesh_points(const PointerEvent& event) {
    const bool took = mesh_point_.press(event);
    if (took) shown_.moved();
    return took;
  }
  [[nodiscard]] std::optional<path_edit::MeshEditTarget> mesh_point_target() { return mesh_point_.target(); }
  // A path's points (`PathEditTool`): the session opened on a path node,
  // kept in step with the document, its selected points removed, ended, or
  // replaced as a whole; its selected points chosen.
  bool enter_path_edit(const domain::NodeId& node) {
    const bool entered = path_edit_.enter(node);
    shown_.moved();
    return entered;
  }
  void settle_path_edit() {
    path_edit_.settle();
    shown_.moved();
  }
  path_edit::PathEditOutcome remove_selected_points() {
    shown_.moved();
    return path_edit_.remove_selected_points();
  }
  void end_path_edit(bool cancel) {
    path_edit_.end(cancel);
    shown_.moved();
  }
  void put_path_edit_session(std::optional<path_edit::PathEditSession> session) {
    path_edit_.put_session(std::move(session));
    shown_.moved();
  }
  void select_path_points(std::vector<path_edit::PointRef> points) {
    path_edit_.select_points(std::move(points));
    shown_.moved();
  }
  [[nodiscard]] std::optional<path_edit::PathEditTarget> path_edit_target() { return path_edit_.target(); }
  // The pen's path ends (closed or open) as one step; any create drag ends
  // without one.
  void finish_pen(bool closed) {
    create_.finish_pen(closed);
    shown_.moved();
  }
  void cancel_create() {
    create_.cancel();
    shown_.moved();
  }
  // Panning (`PanTool`): a pan by Space or the middle button begins (false
  // while one runs), follows the pointer, ends, or stops following it when
  // the keyboard went elsewhere.
  bool begin_space_pan(base::Vec2 pixel) { return pan_.begin_space(pixel); }
  bool begin_middle_pan(base::Vec2 pixel) { return pan_.begin_middle(pixel); }
  void move_pan(const PointerEvent& event) { pan_.move(event); }
  void release_pan(const PointerEvent& event) { pan_.release(event); }
  bool end_space_pan() { return pan_.end_space(); }
  void end_middle_pan() { pan_.end_middle(); }
  void stop_pan(bool keep_middle) { pan_.stop(keep_middle); }
  // The press that may begin a double click.
  [[nodiscard]] const RepeatClick& repeat_click() const { return repeat_click_; }
  // The next press counts as the second click after one at `position`
  // (pixels) at `at`; none makes it a first click.
  void expect_repeat_click(base::Vec2 position, std::optional<Instant> at) { repeat_click_ = RepeatClick{at, position}; }
  // Where the pointer was last seen; the modifiers also change on their own.
  [[nodiscard]] const PointerAt& pointer() const { return pointer_; }
  void note_modifiers(shell::Modifiers modifiers) { pointer_.modifiers = modifiers; }
  // Whether the primary button is down on the canvas.
  [[nodiscard]] bool primary_held() const { return primary_held_; }
  void set_primary_held(bool held) { primary_held_ = held; }

 private:
  RepeatClick repeat_click_;
  bool primary_held_ = false;
  PointerAt pointer_;
  ShownStamp shown_;
  WindowTool prototype_link_;
  WindowTool comment_;
  PathEditTool path_edit_;
  MeshPointTool mesh_point_;
  TextEntryTool text_entry_;
  CreateTool create_;
  TransformTool transform_;
  MarqueeTool marquee_;
  PanTool pan_;
};

}  // namespace florn::renderer::window
