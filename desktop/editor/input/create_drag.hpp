#pragma once
// `CreateDrag`: the drag that a drawing tool (or the pen) makes from the
// press to the release, with the pure geometry its preview and its release
// share: the outline of a shape, the endpoints of a line and the subpath of
// the pen's anchors.

#include <functional>
#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/scene/ids.hpp"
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

}  // namespace florn::renderer::window
