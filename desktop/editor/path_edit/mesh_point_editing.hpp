#pragma once
// Mesh-gradient point editing: the inspector asks to edit one mesh-gradient
// paint of the single selected node; a press on one of its points (the
// mesh point tool, `MeshPointTool` in input/canvas_tools.hpp) opens a
// gesture, each pointer move sends the paint with the moved point as
// "selectionpaint", and the release commits, so one drag is one undo step.
// The tool keeps `MeshPointEdit`; the window serves the operations through
// `MeshEditHost`.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/command.hpp"

namespace florn::renderer::window::path_edit {

// Which paint list of the node is edited; `None` means editing is off.
enum class MeshPaintList : std::uint8_t { None, Fills, Strokes };

struct MeshPointEdit {
  MeshPaintList list = MeshPaintList::None;
  std::uint64_t stroke_index = 0;  // with `Strokes`
  std::uint64_t paint_index = 0;
  domain::NodeId node;
  domain::SceneId scene;
  bool drag_active = false;
  std::uint64_t dragged = 0;
  // The press handler opened a gesture that this state must still commit
  // or abort.
  bool gesture_pending = false;

  [[nodiscard]] bool on() const { return list != MeshPaintList::None; }
};

// The paint being edited, where the node is and its box (the coordinates
// the world transform maps to the scene).
struct MeshEditTarget {
  domain::Paint paint;
  base::Affine2 world;
  domain::Bounds box;
};

// What the operations need of the editor window.
class MeshEditHost {
 public:
  virtual ~MeshEditHost() = default;

  virtual MeshPointEdit& mesh_point_edit() = 0;
  virtual const domain::Document& document() const = 0;
  virtual std::optional<domain::SceneId> open_scene() const = 0;
  virtual std::vector<domain::NodeId> selected_node_ids() const = 0;
  // The node's fill paints, or the paints of its stroke `stroke_index`, as
  // its panel view gives them; none when the scene cannot be drawn or the
  // stroke does not exist.
  virtual std::optional<std::vector<domain::Paint>> node_paints(const domain::NodeId& node, MeshPaintList list,
                                                                std::uint64_t stroke_index) const = 0;
  // The node's world transform in the open scene as drawn, or none.
  virtual std::optional<base::Affine2> world_transform(const domain::NodeId& node) const = 0;
  // The node's resolved layout frame (position and size), or none.
  virtual std::optional<domain::Bounds> resolved_box(const domain::NodeId& node) const = 0;
  // The pointer in scene coordinates.
  virtual base::Vec2 pointer_scene_position() const = 0;
  // Runs a control command on `RequestDispatcher`; the reply is not examined.
  virtual void send(protocol::Command command) = 0;
  // Cancels the path editing press and drops the path editing session.
  virtual void end_path_edit() = 0;
};

[[nodiscard]] std::optional<MeshEditTarget> mesh_edit_target(MeshEditHost& host);
// Starts editing one paint of the single selected node; editing stays off
// when that paint is no enabled mesh gradient of a 2D node.
void begin_mesh_point_edit(MeshEditHost& host, MeshPaintList list, std::uint64_t stroke_index,
                           std::uint64_t paint_index);
// One pointer move of a drag: the dragged point follows the pointer inside
// the node's box, pinned at its edges.
void drag_mesh_point(MeshEditHost& host);
// Commits (or aborts) the pending gesture; editing stays on.
void finish_mesh_point_gesture(MeshEditHost& host, bool abort);

// The point's position (0 to 1 on each axis) for a pointer at `scene_point`:
// a box of zero width or height counts as 0.000001 wide.
[[nodiscard]] base::Vec2 mesh_position(const MeshEditTarget& target, base::Vec2 scene_point);

}  // namespace florn::renderer::window::path_edit
