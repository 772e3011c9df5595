// Creation tools: the create drag from press to release, one gesture per
// creation (the new node, a line's direction and a text box's size are one
// undo step), and the pen, whose anchors become one path.

#include "editor/events/control_requests.hpp"
#include "editor/input/create_drag.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include <spdlog/spdlog.h>

#include "domain/geometry/shape.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/document/document.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/input/canvas_tool.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

// Side, in canvas units, of the shape a plain click makes, and the length of a clicked line. With
// alt the shape grows both ways from the press point, so half of it goes to each side and the
// total is still 100.
constexpr float kDefaultSize = 100.0F;
constexpr float kPenCloseReachPoints = 6.0F;
// Bound on a pen point: its largest handle coordinate plus its largest anchor coordinate must stay
// below this.
constexpr float kPenLimit = 1000000.0F;
// A new drawing goes above everything beside it.
constexpr std::uint64_t kOnTop = std::numeric_limits<std::uint64_t>::max();

// A zero handle marks a corner point. Two corners in a row are joined by a straight segment, while
// a handle on either one makes the segment between them a curve.
bool has_handle(const PenPoint& point) { return point.handle.x != 0.0F || point.handle.y != 0.0F; }

float pixel_round(float v) { return std::round(v); }

base::Vec2 whole_point(base::Vec2 p) { return {pixel_round(p.x), pixel_round(p.y)}; }

bool is_drawing_tool(protocol::Tool tool) {
  switch (tool.value()) {
    case protocol::Tool::Frame:
    case protocol::Tool::Rectangle:
    case protocol::Tool::Ellipse:
    case protocol::Tool::Polygon:
    case protocol::Tool::Star:
    case protocol::Tool::Line:
    case protocol::Tool::Pen:
    case protocol::Tool::Text:
    case protocol::Tool::Image:
      return true;
    case protocol::Tool::Select:
    case protocol::Tool::Scale:
    case protocol::Tool::Comment:
    case protocol::Tool::Agent:
      return false;
  }
  // The switch has no default and running past it is undefined behaviour, so a new tool value
  // needs a case here and in the switch of `release`.
  std::unreachable();
}

// The node an edit's reply reports as created.
std::optional<domain::NodeId> created_node(const std::optional<protocol::Reply>& reply) {
  if (!reply) return std::nullopt;
  const std::vector<domain::NodeId> nodes = reported_nodes(*reply);
  // A reply that reports no node counts as no creation. The callers take the empty result as their
  // sign to give the gesture up.
  if (nodes.empty()) return std::nullopt;
  return nodes.front();
}

// Where the pointer is on the canvas; with the document's snap to pixel on,
// on the whole unit nearest to it (halves away from zero), as every point
// a drawing takes from the pointer is, at any zoom.
base::Vec2 pointer_of(const ToolContext& context, const PointerEvent& event) {
  if (!context.session().document().snap_to_pixel()) return event.scene;
  return whole_point(event.scene);
}

}  // namespace

// ------------------------------------------------------------- geometry

namespace {

// A snap result counts when at least one axis has a guide. Callers may read `guides` without a
// further test after this has returned true.
bool has_guide(const std::optional<selection::snap::SnapResult>& result) {
  return result && result->guides && (result->guides->first || result->guides->second);
}

// Keeps the guides whose line one of the edges lies on; none when no guide
// is left.
void keep_guides_on(std::optional<selection::snap::SnapResult>& snapping, const domain::Bounds& edges) {
  if (!has_guide(snapping)) {
    snapping.reset();
    return;
  }
  // The tolerance absorbs float error. With a guide at x = 200, a box from 100 to 200 keeps it,
  // and a box whose edges ended at 100 and 201 loses it.
  const auto on = [](float line, float a, float b) { return std::abs(line - a) <= 0.001F || std::abs(line - b) <= 0.001F; };
  auto& [gx, gy] = *snapping->guides;
  if (gx && !on(gx->coordinate, edges.min_x, edges.max_x)) gx.reset();
  if (gy && !on(gy->coordinate, edges.min_y, edges.max_y)) gy.reset();
  if (!gx && !gy) snapping.reset();
}

// `e` may be negative, so the corners are sorted here. From (100, 100) with e = (-30, 20) the box
// spans 70 to 100 and 100 to 120; with alt the press point is the centre and it spans 70 to 130
// and 80 to 120.
domain::Bounds outline_box(base::Vec2 start, base::Vec2 e, bool alt) {
  if (alt) {
    return {start.x - std::abs(e.x), start.y - std::abs(e.y), start.x + std::abs(e.x), start.y + std::abs(e.y)};
  }
  return {std::min(start.x, start.x + e.x), std::min(start.y, start.y + e.y), std::max(start.x, start.x + e.x),
          std::max(start.y, start.y + e.y)};
}

// Zero counts as positive, so multiplying by the sign never wipes out a side.
float sign_of(float v) { return v < 0.0F ? -1.0F : 1.0F; }

}  // namespace

// The steps build on each other: shift makes the movement square, a final outline fills in missing
// sizes, the resulting corner snaps, and rounding to whole units comes last. `final` is false
// while the drag is shown and true at release.
Outline create_outline(const CreateDrag& drag, bool final, bool snap_to_pixel, const PointSnap& snap) {
  const bool shift = (drag.modifiers & shell::Modifier::shift) != 0;
  const bool alt = (drag.modifiers & shell::Modifier::alt) != 0;
  base::Vec2 e = drag.current - drag.start;
  // This is the one click that gets its default size before release too, because what snaps for it
  // is the press point and not the moving corner.
  const bool text_click = drag.tool == protocol::Tool::Text && e.x == 0.0F && e.y == 0.0F;
  if (text_click) e = {kDefaultSize, kDefaultSize};
  if (shift) {
    // The longer side wins and each axis keeps its direction: (30, -80) becomes (80, -80).
    const float side = std::max(std::abs(e.x), std::abs(e.y));
    e = {std::copysign(side, e.x), std::copysign(side, e.y)};
  }
  if (final) {
    // Filled in per axis, so a drag of (40, 0) ends as 40 by 100. With shift the square step has
    // already made it (40, 40), and nothing is missing here.
    const float fallback = alt ? kDefaultSize / 2 : kDefaultSize;
    if (e.x == 0.0F) e.x = fallback;
    if (e.y == 0.0F) e.y = fallback;
  }
  Outline out{outline_box(drag.start, e, alt), std::nullopt};
  if (text_click && snap) {
    // A text click's box stands at its snapped press point.
    std::optional<selection::snap::SnapResult> result = snap(drag.start);
    if (has_guide(result)) {
      // The snapped bounds come from a box of no size, so their minimum corner is the snapped
      // point itself.
      const base::Vec2 point{result->snapped.min_x, result->snapped.min_y};
      out.box = outline_box(point, e, alt);
      out.snapping = std::move(result);
      keep_guides_on(out.snapping, out.box);
    }
  } else if (snap) {
    // The moving corner snaps, a click's default-size corner too.
    const base::Vec2 corner = drag.start + e;
    std::optional<selection::snap::SnapResult> result = snap(corner);
    if (has_guide(result)) {
      const base::Vec2 delta{result->snapped.min_x - corner.x, result->snapped.min_y - corner.y};
      base::Vec2 snapped_e = e + delta;
      if (shift) {
        // The side follows the axis that snapped, or the longer movement.
        const bool gx = result->guides->first.has_value();
        const bool gy = result->guides->second.has_value();
        // If exactly one axis has a guide, that axis sets the side. If both have one, the longer
        // movement decides, and x wins a tie.
        const bool along_x = gx != gy ? gx : std::abs(e.x) >= std::abs(e.y);
        // The sign turns a shift of the corner into growth of the side. With e = (80, -80) and a
        // guide 4 units further up, delta.y is -4, the side becomes 80 + 4 = 84 and the corner
        // moves by (84, -84).
        const float side = std::abs(e.x) + (along_x ? delta.x * sign_of(e.x) : delta.y * sign_of(e.y));
        snapped_e = {sign_of(e.x) * side, sign_of(e.y) * side};
      }
      const domain::Bounds snapped = outline_box(drag.start, snapped_e, alt);
      // A snap that would leave the box without width or height is passed over; the unsnapped box
      // stays and no guide is reported.
      if (snapped.max_x > snapped.min_x && snapped.max_y > snapped.min_y) {
        out.box = snapped;
        out.snapping = std::move(result);
        keep_guides_on(out.snapping, out.box);
      }
    }
  }
  if (!snap_to_pixel) return out;
  // A size above zero never rounds away: 0.3 becomes 1. An exact zero stays zero, so an outline
  // without size while dragging does not grow to one unit.
  const auto whole_size = [](float size) { return size == 0.0F ? 0.0F : std::max(pixel_round(size), 1.0F); };
  const float x = pixel_round(out.box.min_x);
  const float y = pixel_round(out.box.min_y);
  // The size is rounded by itself instead of rounding the far edge. A box from 10.4 to 20.6 is
  // 10.2 wide and becomes 10 to 20, where rounding both edges would have made it 11 wide.
  out.box = {x, y, x + whole_size(out.box.max_x - out.box.min_x), y + whole_size(out.box.max_y - out.box.min_y)};
  return out;
}

LineEnds line_endpoints(const CreateDrag& drag, bool snap_to_pixel, const PointSnap& snap) {
  const bool shift = (drag.modifiers & shell::Modifier::shift) != 0;
  const bool alt = (drag.modifiers & shell::Modifier::alt) != 0;
  base::Vec2 d = drag.current - drag.start;
  // A click gives a horizontal line to the right. With alt the half length is mirrored below, so
  // it is 100 long and centred on the press point.
  if (d.x == 0.0F && d.y == 0.0F) d = {alt ? kDefaultSize / 2 : kDefaultSize, 0.0F};
  if (shift) {
    const float length = std::hypot(d.x, d.y);
    const float step = std::numbers::pi_v<float> / 4;
    // Turns the line to the nearest multiple of 45 degrees and keeps its length: (100, 30) lies at
    // about 17 degrees, so it becomes about (104.4, 0).
    const float angle = std::round(std::atan2(d.y, d.x) / step) * step;
    d = {length * std::cos(angle), length * std::sin(angle)};
    // The cosine of a float quarter turn is not exactly zero. Clearing the remainder keeps a
    // vertical line vertical, and stops the sign of the tiny value from deciding its direction
    // later.
    if (std::abs(d.x) < 0.0001F) d.x = 0.0F;
    if (std::abs(d.y) < 0.0001F) d.y = 0.0F;
  }
  std::optional<selection::snap::SnapResult> snapping;
  if (snap) {
    const base::Vec2 end = drag.start + d;
    std::optional<selection::snap::SnapResult> result = snap(end);
    if (has_guide(result)) {
      const base::Vec2 snapped{result->snapped.min_x, result->snapped.min_y};
      if (shift) {
        // Along the turned direction to the guide whose distance is
        // nearest to the line's own length.
        const float length = std::hypot(d.x, d.y);
        const base::Vec2 direction{d.x / length, d.y / length};
        std::optional<float> best;
        const auto consider = [&](const std::optional<selection::snap::SnapGuide>& guide, float from, float along) {
          // A line running parallel to a guide never meets it, and dividing by a component near
          // zero would give a useless distance.
          if (!guide || !(std::abs(along) > 0.0001F)) return;
          // `direction` has length one, so `t` is the distance from the press point to the guide
          // along the line. At 45 degrees a guide 100 units to the right is met at about 141.4.
          const float t = (guide->coordinate - from) / along;
          // Guides behind the press point are ignored, since reaching them would reverse the line.
          if (t > 0.0F && (!best || std::abs(t - length) < std::abs(*best - length))) best = t;
        };
        consider(result->guides->first, drag.start.x, direction.x);
        consider(result->guides->second, drag.start.y, direction.y);
        if (best) {
          d = {direction.x * *best, direction.y * *best};
          snapping = std::move(result);
        }
      } else if (snapped != drag.start) {
        // A snap back onto the press point is not taken, because the line would have no length.
        d = snapped - drag.start;
        snapping = std::move(result);
      }
      const base::Vec2 placed = drag.start + d;
      // A turned line is extended to one guide and may miss the other, so a guide the placed end
      // does not lie on is dropped.
      keep_guides_on(snapping, {placed.x, placed.y, placed.x, placed.y});
    }
  }
  // With alt the press point is the middle of the line, and the start mirrors the end through it.
  base::Vec2 start = alt ? drag.start - d : drag.start;
  base::Vec2 end = drag.start + d;
  if (snap_to_pixel) {
    // A turned direction rarely ends on a whole unit: both ends are put on
    // one, and a guide stays only where an end still lies on it.
    start = whole_point(start);
    end = whole_point(end);
    keep_guides_on(snapping, {std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                              std::max(start.y, end.y)});
  }
  return {start, end, std::move(snapping)};
}

// Returns nothing when a point is out of range, which callers treat as a failure, and an empty
// path when there are no points.
std::optional<domain::Subpath> pen_subpath(const std::vector<PenPoint>& points, bool closed) {
  for (const PenPoint& p : points) {
    // Tested before the limit, because a comparison with NaN is false and such a point would
    // otherwise pass it.
    if (!std::isfinite(p.anchor.x) || !std::isfinite(p.anchor.y) || !std::isfinite(p.handle.x) ||
        !std::isfinite(p.handle.y)) {
      return std::nullopt;
    }
    // The sum bounds both control points, anchor plus handle and anchor minus handle. An anchor at
    // 900000 with a handle of 100000 reaches the limit and is refused.
    if (std::max(std::abs(p.handle.x), std::abs(p.handle.y)) + std::max(std::abs(p.anchor.x), std::abs(p.anchor.y)) >=
        kPenLimit) {
      return std::nullopt;
    }
  }
  domain::Subpath path;
  if (points.empty()) return path;
  path.start = points.front().anchor;
  path.closed = closed;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const PenPoint& p = points[i - 1];
    const PenPoint& q = points[i];
    if (has_handle(p) || has_handle(q)) {
      // One stored handle serves both sides of its anchor: the curve leaves along it and arrives
      // along its mirror image, which keeps the path smooth through the point.
      path.segments.push_back(domain::Segment{domain::Segment::Cubic{p.anchor + p.handle, q.anchor - q.handle, q.anchor}});
    } else {
      path.segments.push_back(domain::Segment{domain::Segment::Line{q.anchor}});
    }
  }
  // The closing curve is added as a segment of its own only when one of its two ends has a handle.
  // Three corner points give two line segments, and the `closed` flag stands for the third side.
  if (closed && (has_handle(points.front()) || has_handle(points.back()))) {
    const PenPoint& last = points.back();
    const PenPoint& first = points.front();
    path.segments.push_back(
        domain::Segment{domain::Segment::Cubic{last.anchor + last.handle, first.anchor - first.handle, first.anchor}});
  }
  return path;
}

// ------------------------------------------------------------- the tool

bool CreateTool::press(const PointerEvent& event) {
  if (!is_drawing_tool(context_.surroundings.tool())) return false;
  begin(event);
  // The press counts as taken by a drawing tool even when `begin` started nothing, for example in
  // a scene that is not 2D.
  return true;
}

void CreateTool::begin(const PointerEvent& event) {
  const protocol::Tool tool = context_.surroundings.tool();
  const std::optional<domain::SceneId> open = context_.session().open_scene();
  if (tool == protocol::Tool::Pen && drag_ && !drag_->pen.empty()) {
    // The drag is moved out first, so a return below ends the pen path unless it has been put back
    // into `drag_`.
    CreateDrag drag = std::move(*drag_);
    drag_.reset();
    // The path's gesture has ended elsewhere, so this press starts a new path. `drag_` is empty by
    // now, so the second call cannot come back to this branch.
    if (!context_.session().gesture().has_value()) {
      begin(event);
      return;
    }
    if (!open || drag.scene != *open) {
      context_.document.abandon_gesture();
      return;
    }
    // The last anchor's handle is still being dragged; a press in that state adds no anchor and
    // leaves the path as it was.
    if (drag.handle_drag) {
      drag_ = std::move(drag);
      return;
    }
    const base::Vec2 p = pointer_of(context_, event);
    // The reach stays the same on screen whatever the zoom: at scale factor 2 and zoom 4 it is 6 *
    // 2 / 4 = 3 canvas units.
    const float reach = kPenCloseReachPoints * static_cast<float>(context_.scale_factor()) / context_.camera().zoom;
    if (drag.pen.size() > 1 && (p - drag.pen.front().anchor).length() <= reach) {
      // `finish_pen` works on `drag_`, so the path has to be put back before the call.
      drag_ = std::move(drag);
      finish_pen(true);
      return;
    }
    // At the limit a press adds no anchor, but the path stays open and can still be closed or
    // finished.
    if (drag.pen.size() < kMaxPenPoints) {
      drag.pen.push_back(PenPoint{p, {0, 0}});
      drag.handle_drag = true;
      drag.current = p;
    }
    drag_ = std::move(drag);
    if (!apply_pen_geometry(*drag_, false)) {
      context_.document.abandon_gesture();
      drag_.reset();
    }
    return;
  }
  const domain::Scene* scene = open ? context_.session().document().scene(*open) : nullptr;
  // A drag still in progress also blocks a new one, so a second press cannot replace it and lose
  // its gesture.
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD || drag_) return;
  if (tool == protocol::Tool::Image) {
    // The image tool opens no gesture: its release asks for the file, and
    // only while no earlier placement or import waits.
    if (context_.surroundings.image_waiting() || context_.session().gesture().has_value()) return;
    repeat_click_.at.reset();
    const base::Vec2 p = pointer_of(context_, event);
    // Start and current are the same point, so a release without movement is seen as a click.
    drag_ = CreateDrag{tool, *open, event.modifiers, p, p, std::nullopt, {}, std::nullopt, false};
    return;
  }
  // The gesture opens before any node exists, so the creation and the edits that follow it at
  // release are committed or aborted together.
  const protocol::Reply begun =
      context_.edits.control(protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&begun.value)) {
    spdlog::warn("create drag refused reason={}", refused->message);
    return;
  }
  // Reached only after the gesture was granted; a refused press leaves the repeated click as it
  // was.
  repeat_click_.at.reset();
  const base::Vec2 p = pointer_of(context_, event);
  CreateDrag drag{tool, *open, event.modifiers, p, p, std::nullopt, {}, std::nullopt, false};
  {
    const domain::MaybeOwnedScene drawn = context_.session().document().drawn(*scene, domain::Overrides{});
    // The targets are gathered once, at the press, and serve the whole drag. A path the pen
    // creates later in this gesture is therefore not among them.
    drag.snap_targets = snap_targets(*drawn, drawn->root(), {});
  }
  if (tool == protocol::Tool::Pen) {
    drag.pen.push_back(PenPoint{p, {0, 0}});
    drag.handle_drag = true;
  }
  drag_ = std::move(drag);
  move(event);
}

// The returned function refers to the drag's own targets and must not outlive that drag. It copies
// the modifiers, so it has to be made after they were updated, as `move` and `release` do.
PointSnap CreateTool::point_snap(const CreateDrag& drag) const {
  if (drag.tool == protocol::Tool::Image) return {};
  return [this, &targets = drag.snap_targets, modifiers = drag.modifiers](base::Vec2 p) {
    // The point is passed as a box of no size, so both its edges on an axis are the same line and
    // the snapped minimum corner is the snapped point.
    return snap_moving(targets, domain::Bounds{p.x, p.y, p.x, p.y}, snap_settings_of(context_, modifiers));
  };
}

void CreateTool::move(const PointerEvent& event) {
  if (!drag_) return;
  CreateDrag& drag = *drag_;
  drag.modifiers = event.modifiers;
  drag.current = pointer_of(context_, event);
  // Cleared first, so that no return below leaves the guides of an earlier position showing.
  drag.snapping.reset();
  if (drag.tool == protocol::Tool::Image) return;
  if (drag.tool == protocol::Tool::Pen) {
    // The handle follows the pointer itself; the guides show where the
    // point would snap.
    if (drag.handle_drag && primary_held_ && !drag.pen.empty()) {
      // Stored relative to the anchor: with the anchor at (50, 50) and the pointer at (70, 40) the
      // handle is (20, -10).
      drag.pen.back().handle = drag.current - drag.pen.back().anchor;
      // The path bends with the handle, inside the path's gesture.
      if (context_.session().gesture().has_value() && !apply_pen_geometry(drag, false)) {
        context_.document.abandon_gesture();
        drag_.reset();
        return;
      }
    }
    const base::Vec2 p = drag.current;
    drag.outline = domain::Bounds{p.x, p.y, p.x, p.y};
    if (std::optional<selection::snap::SnapResult> result = point_snap(drag)(p); has_guide(result)) {
      drag.outline = result->snapped;
      drag.snapping = std::move(result);
    }
    return;
  }
  const PointSnap snap = point_snap(drag);
  if (drag.tool == protocol::Tool::Line) {
    // The same function places the line at release, so with the same pointer, modifiers and
    // snapping it lands where it was shown.
    LineEnds ends = line_endpoints(drag, context_.session().document().snap_to_pixel(), snap);
    drag.outline = domain::Bounds{std::min(ends.start.x, ends.end.x), std::min(ends.start.y, ends.end.y),
                                  std::max(ends.start.x, ends.end.x), std::max(ends.start.y, ends.end.y)};
    drag.snapping = std::move(ends.snapping);
  } else {
    // Not final: a clicked shape has no size here and gets its default size at release.
    Outline outline = create_outline(drag, false, context_.session().document().snap_to_pixel(), snap);
    drag.outline = outline.box;
    drag.snapping = std::move(outline.snapping);
  }
}

void CreateTool::cancel() {
  // Without a drag of its own it returns before the gesture is abandoned, so a gesture begun by
  // another tool is left alone.
  if (!drag_) return;
  drag_.reset();
  context_.document.abandon_gesture();
}

void CreateTool::overlay(selection::Overlay& slot, const ToolOverlayStyle& style) const {
  // Looks at the modifiers passed in with the style, not at those of the last move, so the guides
  // can be hidden without the pointer moving.
  if (drag_ && drag_->snapping && (style.modifiers & shell::Modifier::command) == 0) {
    slot.merge(selection::guides(*drag_->snapping, style.view, style.outline, style.scale));
  }
}

void CreateTool::release(const PointerEvent& event) {
  if (!drag_) return;
  if (drag_->tool == protocol::Tool::Pen) {
    CreateDrag& drag = *drag_;
    // Releasing the pen ends only the handle. The drag and its gesture live on for the next anchor
    // until `finish_pen` or a failure ends them.
    if (context_.session().gesture().has_value() && drag.handle_drag) {
      drag.current = pointer_of(context_, event);
      if (!drag.pen.empty()) drag.pen.back().handle = drag.current - drag.pen.back().anchor;
      if (!apply_pen_geometry(drag, false)) {
        context_.document.abandon_gesture();
        drag_.reset();
        return;
      }
    }
    if (drag_) drag_->handle_drag = false;
    return;
  }
  // Moved out before anything else happens, so none of the returns below leaves a finished drag
  // behind.
  CreateDrag drag = std::move(*drag_);
  drag_.reset();
  drag.modifiers = event.modifiers;
  drag.current = pointer_of(context_, event);
  const auto abort = [this] { context_.edits.execute_command(protocol::Command{protocol::Command::AbortGesture{}}); };
  if (drag.tool == protocol::Tool::Image) {
    // The press point; the drag's size plays no part.
    if (context_.session().open_scene() == drag.scene) context_.edits.place_image(drag.scene, drag.start);
    return;
  }
  // The gesture was ended elsewhere, so there is nothing to create in and nothing to abort.
  if (!context_.session().gesture().has_value()) return;
  if (context_.session().open_scene() != drag.scene) {
    abort();
    return;
  }
  const PointSnap snap = point_snap(drag);
  // Final, so a click gets its default size. A line takes its ends from `line_endpoints` instead,
  // and a clicked text uses only the corner.
  const domain::Bounds box = create_outline(drag, true, context_.session().document().snap_to_pixel(), snap).box;
  const float width = box.max_x - box.min_x;
  const float height = box.max_y - box.min_y;
  std::optional<protocol::Reply> reply;
  std::optional<std::pair<base::Vec2, base::Vec2>> line;
  switch (drag.tool.value()) {
    case protocol::Tool::Frame:
      reply = context_.edits.apply_edit(
          protocol::Edit{protocol::Edit::NewFrame{std::nullopt, box.min_x, box.min_y, width, height, "Frame"}});
      break;
    case protocol::Tool::Rectangle: {
      protocol::Edit::NewPath path;
      path.index = kOnTop;
      path.x = box.min_x;
      path.y = box.min_y;
      // The corners are relative to the path's own position, which was set from the box above.
      const std::array<base::Vec2, 4> corners{base::Vec2{0, 0}, base::Vec2{width, 0}, base::Vec2{width, height},
                                              base::Vec2{0, height}};
      path.subpaths.push_back(domain::Subpath::polyline(corners, true));
      // Filled as every closed shape is, so that it shows.
      path.fill = verbs::kShapeFill;
      reply = context_.edits.apply_edit(protocol::Edit{std::move(path)});
      break;
    }
    case protocol::Tool::Ellipse:
      reply = context_.edits.apply_edit(protocol::Edit{protocol::Edit::NewShape{
          std::nullopt, domain::Shape{domain::Shape::Ellipse{}}, box.min_x, box.min_y, width, height, ""}});
      break;
    case protocol::Tool::Polygon:
      reply = context_.edits.apply_edit(protocol::Edit{protocol::Edit::NewShape{
          std::nullopt, domain::Shape{domain::Shape::Polygon{3}}, box.min_x, box.min_y, width, height, ""}});
      break;
    case protocol::Tool::Star:
      reply = context_.edits.apply_edit(protocol::Edit{protocol::Edit::NewShape{
          std::nullopt, domain::Shape{domain::Shape::Star{5, 0.382F}}, box.min_x, box.min_y, width, height, ""}});
      break;
    case protocol::Tool::Line: {
      const LineEnds ends = line_endpoints(drag, context_.session().document().snap_to_pixel(), snap);
      line = std::pair{ends.start, ends.end};
      // The shape takes a position and a size without sign, which loses the line's direction; the
      // transform set after creation restores it.
      const auto [a, b] = *line;
      reply = context_.edits.apply_edit(protocol::Edit{protocol::Edit::NewShape{
          std::nullopt, domain::Shape{domain::Shape::Line{}}, std::min(a.x, b.x), std::min(a.y, b.y),
          std::abs(b.x - a.x), std::abs(b.y - a.y), ""}});
      break;
    }
    case protocol::Tool::Text:
      reply = context_.edits.apply_edit(protocol::Edit{protocol::Edit::NewText{std::nullopt, box.min_x, box.min_y, 16.0F, ""}});
      break;
    case protocol::Tool::Select:
    case protocol::Tool::Scale:
    case protocol::Tool::Pen:
    case protocol::Tool::Image:
    case protocol::Tool::Comment:
    case protocol::Tool::Agent:
      abort();
      return;
  }
  // A refusal is only logged here; whether to abort is decided by the missing node below.
  if (const auto* refused = reply ? reply->refusal() : nullptr) spdlog::warn("creation refused reason={}", refused->message);
  const std::optional<domain::NodeId> node = created_node(reply);
  if (!node) {
    abort();
    return;
  }
  if (line) {
    const auto [start, end] = *line;
    float scale_x = 1.0F;
    // Mirroring puts the local origin at the line's start. From (100, 50) to (20, 90) the size is
    // 80 by 40 and the scale (-1, 1), so the local corner (80, 40) lands at (100 - 80, 50 + 40) =
    // (20, 90).
    float scale_y = end.y < start.y ? -1.0F : 1.0F;
    if (start.x > end.x) scale_x = -1.0F;
    domain::Transform3 placed;
    placed.translation = {start.x, start.y, 0.0F};
    placed.scale = {scale_x, scale_y, 1.0F};
    if (auto set = context_.document.apply_command(domain::command::SetTransform{drag.scene, *node, placed}); !set) {
      spdlog::warn("line direction refused error={}", set.error().message());
      abort();
      return;
    }
  }
  if (drag.tool == protocol::Tool::Text && drag.current != drag.start) {
    // A dragged text keeps the box it was drawn with instead of following
    // its words.
    const domain::Scene* made = open_scene_of(context_);
    const domain::Node* created = made != nullptr ? made->node(*node) : nullptr;
    const domain::Text* text = created != nullptr ? created->data.get_if<domain::Text>() : nullptr;
    if (text == nullptr) {
      abort();
      return;
    }
    // Repeats the text's present values and changes the resize mode alone, because the edit
    // carries the whole block.
    const domain::TextBlock fixed{text->line_height, text->paragraph_spacing, text->align,
                                  text->vertical_align, domain::TextResize::Fixed, text->truncate};
    const auto refused = [](const std::optional<protocol::Reply>& answer) {
      return !answer || answer->refusal() != nullptr;
    };
    // The mode is set before the size, and if it is refused the resize is not tried. Either
    // refusal aborts the creation, so no text is left half set up.
    if (refused(context_.edits.apply_edit(protocol::Edit{protocol::Edit::TextStyle{*node, fixed}})) ||
        refused(context_.edits.apply_edit(protocol::Edit{protocol::Edit::Resize{*node, width, height}}))) {
      abort();
      return;
    }
  }
  const protocol::Reply committed =
      context_.edits.control(protocol::Request{protocol::Command{protocol::Command::CommitGesture{}}});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&committed.value)) {
    spdlog::warn("creation commit refused reason={}", refused->message);
    return;
  }
  context_.selection.select_only(*node);
  context_.edits.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Select}});
  // A new text is typed into at once.
  const domain::Scene* made = open_scene_of(context_);
  // Looked up in the scene as it stands after the commit; typing starts only if the node is still
  // there and is a text.
  const domain::Node* created = made != nullptr ? made->node(*node) : nullptr;
  if (created != nullptr && created->data.get_if<domain::Text>() != nullptr) context_.typing.begin(*node);
}

// Brings the document's path in line with the pen's points. False means the caller must abandon
// the gesture; true may also mean there was nothing to do.
bool CreateTool::apply_pen_geometry(CreateDrag& drag, bool closed) {
  const std::optional<domain::Subpath> path = pen_subpath(drag.pen, closed);
  if (!path) return false;
  // A single anchor has no segment to draw, so it lives in the drag alone and the node is created
  // with the second one.
  if (drag.pen.size() < 2) return true;
  if (drag.pen_target) {
    const domain::Scene* scene = open_scene_of(context_);
    if (scene == nullptr) return false;
    const domain::Node* node = scene->node(*drag.pen_target);
    const auto* stored = node != nullptr ? node->data.get_if<domain::Path>() : nullptr;
    // An unchanged path is not sent again, as when the release comes at the spot of the last move.
    if (stored != nullptr && stored->subpaths.size() == 1 && stored->subpaths.front() == *path) return true;
    auto applied =
        context_.document.apply_command(domain::command::SetPathGeometry{scene->id(), *drag.pen_target, {*path}});
    if (!applied) {
      spdlog::warn("pen geometry refused error={}", applied.error().message());
      return false;
    }
    return true;
  }
  protocol::Edit::NewPath create;
  create.index = kOnTop;
  create.name = "Path";
  create.subpaths.push_back(*path);
  // Stroked as a drawn line is, so that it shows.
  create.stroke = protocol::Edit::Outline{1.0F, line_stroke_colour()};
  const std::optional<protocol::Reply> reply = context_.edits.apply_edit(protocol::Edit{std::move(create)});
  if (const auto* refused = reply ? reply->refusal() : nullptr) {
    spdlog::warn("pen creation refused reason={}", refused->message);
    return false;
  }
  // Remembered so that later calls change this node instead of creating another path.
  drag.pen_target = created_node(reply);
  return drag.pen_target.has_value();
}

void CreateTool::finish_pen(bool closed) {
  const auto choose_select = [this] {
    context_.edits.execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Select}});
  };
  // With no path in progress, finishing just leaves the tool for select.
  if (!drag_) {
    choose_select();
    return;
  }
  if (drag_->tool != protocol::Tool::Pen) return;
  CreateDrag drag = std::move(*drag_);
  drag_.reset();
  if (!context_.session().gesture().has_value()) return;
  // The geometry is applied once more because `closed` may differ from what the document holds.
  if (!apply_pen_geometry(drag, closed)) {
    context_.document.abandon_gesture();
    return;
  }
  const protocol::Reply committed =
      context_.edits.control(protocol::Request{protocol::Command{protocol::Command::CommitGesture{}}});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&committed.value)) {
    spdlog::warn("pen commit refused reason={}", refused->message);
    context_.document.abandon_gesture();
    return;
  }
  // With a single anchor no node was created, so the selection stays as it is.
  if (drag.pen_target) context_.selection.select_only(*drag.pen_target);
  choose_select();
}

}  // namespace florn::renderer::window
