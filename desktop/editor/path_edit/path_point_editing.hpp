#pragma once
// The path point editing operations: entering a session, keeping it in step
// with the document and the selection, dragging what a press grabbed,
// releasing the press, writing a new geometry and removing the selected
// points. They act on the window through `PathEditHost`, which the editor
// window implements; the session itself is the path edit tool's
// (`PathEditTool`, input/canvas_tools.hpp).

#include <optional>
#include <string>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "editor/path_edit/path_edit_session.hpp"
#include "renderer/interaction/selection/snap.hpp"

namespace florn::renderer::window::path_edit {

// A refused point edit, with the text shown to the person or the client.
struct PathEditRefusal {
  std::string text;
  [[nodiscard]] const std::string& message() const { return text; }
  friend bool operator==(const PathEditRefusal&, const PathEditRefusal&) = default;
};

using PathEditOutcome = base::Result<void, PathEditRefusal>;

// What the operations need of the editor window.
class PathEditHost {
 public:
  virtual ~PathEditHost() = default;

  // The window's session slot.
  virtual std::optional<PathEditSession>& path_edit_session() = 0;
  virtual const domain::Document& document() const = 0;
  virtual std::optional<domain::SceneId> open_scene() const = 0;
  // The node ids of the selection, in order.
  virtual std::vector<domain::NodeId> selected_node_ids() const = 0;
  // The node's world transform in the open scene as drawn, or none.
  virtual std::optional<base::Affine2> world_transform(const domain::NodeId& node) const = 0;
  virtual bool gesture_open() const = 0;
  // The pointer in scene coordinates.
  virtual base::Vec2 pointer_scene_position() const = 0;
  // Scene units per point on screen (scale ÷ zoom).
  virtual float scene_units_per_point() const = 0;
  virtual bool option_held() const = 0;

  // Applies one scene command as one undoable step (inside an open gesture
  // it joins the gesture); the refusal's text on failure.
  virtual base::Result<void, std::string> apply_command(domain::command::Command command) = 0;
  virtual void document_changed() = 0;
  // The protocol edit "set_point_kind"; its outcome is not examined.
  virtual void apply_point_kind(const domain::NodeId& node, PointRef point, bool smooth) = 0;
  // "commitgesture" through the control path, reply discarded.
  virtual void commit_gesture() = 0;
  // Aborts an open gesture, restoring the document; nothing without one.
  virtual void abandon_gesture() = 0;
  // The canvas snapper for a point drag (mode 1): a box of zero size at
  // `candidate` moving with `node` under `parent`.
  virtual std::optional<selection::snap::SnapResult> snap_point(base::Vec2 candidate, const domain::NodeId& parent,
                                                                const domain::NodeId& node) = 0;
  // Makes select the tool (keeps the session).
  virtual void select_tool() = 0;
  // Makes `node` the whole selection (empty when it has no handle).
  virtual void select_only(const domain::NodeId& node) = 0;
  // The next click will not count as the second of a double click.
  virtual void forget_last_click() = 0;
};

// The edited path's subpaths and world transform while point editing is
// active; none when the session no longer fits.
struct PathEditTarget {
  std::vector<domain::Subpath> subpaths;
  base::Affine2 world;
};

[[nodiscard]] std::optional<PathEditTarget> path_edit_target(PathEditHost& host);
// Opens a session on a path node of the open 2D scene; false when the node
// is missing, unreachable or no path, or a gesture is open.
bool enter_path_edit(PathEditHost& host, const domain::NodeId& node);
// Ends a session that no longer fits (abandoning its drag's gesture), else
// drops selected points that no longer exist.
void settle_path_edit(PathEditHost& host);
// One pointer move while a press is pending.
void drag_path_edit(PathEditHost& host);
// Consumes the pending press at the release (`cancel` false) or when canvas
// input is interrupted (`cancel` true).
void release_pointer_press(PathEditHost& host, bool cancel);
// Writes new subpaths of the edited path as one command; an equal geometry
// writes nothing.
PathEditOutcome apply_path_edit(PathEditHost& host, std::vector<domain::Subpath> subpaths);
// Removes the selected points; refused while a gesture is open.
PathEditOutcome remove_selected_points(PathEditHost& host);

}  // namespace florn::renderer::window::path_edit
