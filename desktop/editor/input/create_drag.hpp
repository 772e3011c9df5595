#pragma once
// `CreateDrag`: the drag that a drawing tool (or the pen) makes from the
// press to the release, with the pure geometry its preview and its release
// share: the outline of a shape, the endpoints of a line and the subpath of
// the pen's anchors; and `CreateTool`, the canvas tool that makes it.

#include <functional>
#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/scene/ids.hpp"
#include "editor/input/canvas_tool.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/interaction/selection/snap.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

// One pen anchor (canvas units) and its symmetric handle offset; (0, 0) is
// a corner.
struct PenPoint {
  base::Vec2 anchor;
  base::Vec2 handle;
  friend bool operator==(const PenPoint&, const PenPoint&) = default;
};

struct CreateDrag {
  protocol::Tool tool = protocol::Tool::Rectangle;
  domain::SceneId scene;
  shell::Modifiers modifiers = 0;
  base::Vec2 start;
  base::Vec2 current;
  std::optional<domain::Bounds> outline;
  // The pen's anchors, the path it created and whether the last anchor's
  // handle follows the pointer.
  std::vector<PenPoint> pen;
  std::optional<domain::NodeId> pen_target;
  bool handle_drag = false;
  // What the outline's moving corner snaps to (taken at the press) and the
  // snap of the last outline, drawn as guides.
  selection::snap::Targets snap_targets;
  std::optional<selection::snap::SnapResult> snapping;
};

// The most anchors one pen path takes.
inline constexpr std::size_t kMaxPenPoints = 1024;

// Snaps a drag's moving point (canvas units) as a box of no size; none
// leaves it where it is.
using PointSnap = std::function<std::optional<selection::snap::SnapResult>(base::Vec2)>;

// An outline with the snap that placed it; `snapping` keeps only the
// guides the outline's edges lie on, and none when it collapsed.
struct Outline {
  domain::Bounds box;
  std::optional<selection::snap::SnapResult> snapping;
};

// The outline of a shape drag: Shift squares it, Alt draws it from the
// start as centre; at the release (`final`) a zero extent takes the default
// size (100, 50 each way with Alt). A drag that moved snaps the corner
// under the pointer and the outline follows it; with Shift the movement of
// the axis that snapped (else the longer one) goes to both, so the outline
// stays square. With `snap_to_pixel` the origin and the size are whole
// numbers (a size of at least 1, 0 staying 0).
[[nodiscard]] Outline create_outline(const CreateDrag& drag, bool final, bool snap_to_pixel,
                                     const PointSnap& snap = {});

// The start and end of a line drag: a click makes a line 100 long (±50 with
// Alt); Shift turns it to the nearest 45°. A drag that moved snaps its end;
// with Shift the end slides along the turned direction to the guide nearest
// to its length. With `snap_to_pixel` both ends are whole numbers.
struct LineEnds {
  base::Vec2 start;
  base::Vec2 end;
  std::optional<selection::snap::SnapResult> snapping;
};
[[nodiscard]] LineEnds line_endpoints(const CreateDrag& drag, bool snap_to_pixel, const PointSnap& snap = {});

// The subpath through the anchors: a cubic where either end of a segment
// has a handle, else a line; closing adds a cubic back to the first anchor
// only when the first or last anchor has a handle. None when a number is
// not finite or too large.
[[nodiscard]] std::optional<domain::Subpath> pen_subpath(const std::vector<PenPoint>& points, bool closed);

// Creation: with a drawing tool chosen a press starts a create drag, whose
// outline (or line) follows the pointer inside a gesture; the release makes
// the node as one undo step, selects it and goes back to the Select tool
// (a new text is typed into at once). The image tool asks for a file at
// the release, opening no gesture. The pen adds an anchor a press (a drag
// pulls its handle) to one path inside one gesture, until it is finished.
class CreateTool final : public CanvasTool {
 public:
  CreateTool(ToolContext context, RepeatClick& repeat_click, const bool& primary_held)
      : context_(context), repeat_click_(repeat_click), primary_held_(primary_held) {}
  bool press(const PointerEvent& event) override;
  void move(const PointerEvent& event) override;
  void release(const PointerEvent& event) override;
  // Drops the drag (the pen's too) and abandons its gesture.
  void cancel() override;
  [[nodiscard]] bool active() const override { return drag_.has_value(); }
  // The guides the outline snapped to; Command hides them.
  void overlay(selection::Overlay& slot, const ToolOverlayStyle& style) const override;
  [[nodiscard]] bool pen_in_progress() const { return drag_ && !drag_->pen.empty(); }
  // Ends the pen path being drawn (closing it when asked), records it and
  // goes back to the Select tool.
  void finish_pen(bool closed);
  [[nodiscard]] const std::optional<CreateDrag>& drag() const { return drag_; }

 private:
  void begin(const PointerEvent& event);
  // Snaps a point of the drag to its targets (nothing while Command is
  // held); the drag must outlive it.
  [[nodiscard]] PointSnap point_snap(const CreateDrag& drag) const;
  // Puts the pen's anchors into the document (creating the path on the
  // first two); false when the drawing must be given up.
  bool apply_pen_geometry(CreateDrag& drag, bool closed);
  ToolContext context_;
  RepeatClick& repeat_click_;
  const bool& primary_held_;
  std::optional<CreateDrag> drag_;
};

}  // namespace florn::renderer::window
