// Creation tools: the create drag from press to release, one gesture per
// creation (the new node, a line's direction and a text box's size are one
// undo step), and the pen, whose anchors become one path.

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
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kDefaultSize = 100.0F;
constexpr float kPenCloseReachPoints = 6.0F;
constexpr float kPenLimit = 1000000.0F;
// A new drawing goes above everything beside it.
constexpr std::uint64_t kOnTop = std::numeric_limits<std::uint64_t>::max();

bool has_handle(const PenPoint& point) { return point.handle.x != 0.0F || point.handle.y != 0.0F; }

float pixel_round(float v) { return std::round(v); }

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
  std::unreachable();
}

// The node an edit's reply reports as created.
std::optional<domain::NodeId> created_node(const std::optional<protocol::Reply>& reply) {
  if (!reply) return std::nullopt;
  if (const auto* batched = std::get_if<protocol::Reply::Batched>(&reply->value)) {
    if (!batched->nodes.empty()) return batched->nodes.front();
    return std::nullopt;
  }
  const auto* state = std::get_if<protocol::Reply::State>(&reply->value);
  if (state == nullptr) return std::nullopt;
  for (const protocol::Event& event : state->events) {
    if (const auto* node = std::get_if<protocol::Event::Node>(&event.value)) return node->node->handle;
  }
  return std::nullopt;
}

const protocol::Reply::Refused* refusal_of(const std::optional<protocol::Reply>& reply) {
  return reply ? std::get_if<protocol::Reply::Refused>(&reply->value) : nullptr;
}

}  // namespace

// ------------------------------------------------------------- geometry

domain::Bounds create_outline(const CreateDrag& drag, bool final, bool snap_to_pixel) {
  const bool shift = (drag.modifiers & shell::Modifier::shift) != 0;
  const bool alt = (drag.modifiers & shell::Modifier::alt) != 0;
  base::Vec2 e = drag.current - drag.start;
  if (drag.tool == protocol::Tool::Text && e.x == 0.0F && e.y == 0.0F) {
    e = {kDefaultSize, kDefaultSize};
  }
  if (shift) {
    const float side = std::max(std::abs(e.x), std::abs(e.y));
    e = {std::copysign(side, e.x), std::copysign(side, e.y)};
  }
  if (final) {
    const float fallback = alt ? kDefaultSize / 2 : kDefaultSize;
    if (e.x == 0.0F) e.x = fallback;
    if (e.y == 0.0F) e.y = fallback;
  }
  domain::Bounds box;
  if (alt) {
    box = {drag.start.x - std::abs(e.x), drag.start.y - std::abs(e.y), drag.start.x + std::abs(e.x),
           drag.start.y + std::abs(e.y)};
  } else {
    box = {std::min(drag.start.x, drag.start.x + e.x), std::min(drag.start.y, drag.start.y + e.y),
           std::max(drag.start.x, drag.start.x + e.x), std::max(drag.start.y, drag.start.y + e.y)};
  }
  if (!snap_to_pixel) return box;
  const auto whole_size = [](float size) { return size == 0.0F ? 0.0F : std::max(pixel_round(size), 1.0F); };
  const float x = pixel_round(box.min_x);
  const float y = pixel_round(box.min_y);
  return {x, y, x + whole_size(box.max_x - box.min_x), y + whole_size(box.max_y - box.min_y)};
}

std::pair<base::Vec2, base::Vec2> line_endpoints(const CreateDrag& drag) {
  const bool shift = (drag.modifiers & shell::Modifier::shift) != 0;
  const bool alt = (drag.modifiers & shell::Modifier::alt) != 0;
  base::Vec2 d = drag.current - drag.start;
  if (d.x == 0.0F && d.y == 0.0F) d = {alt ? kDefaultSize / 2 : kDefaultSize, 0.0F};
  if (shift) {
    const float length = std::hypot(d.x, d.y);
    const float step = std::numbers::pi_v<float> / 4;
    const float angle = std::round(std::atan2(d.y, d.x) / step) * step;
    d = {length * std::cos(angle), length * std::sin(angle)};
    if (std::abs(d.x) < 0.0001F) d.x = 0.0F;
    if (std::abs(d.y) < 0.0001F) d.y = 0.0F;
  }
  const base::Vec2 end = drag.start + d;
  if (alt) return {drag.start - d, end};
  return {drag.start, end};
}

std::optional<domain::Subpath> pen_subpath(const std::vector<PenPoint>& points, bool closed) {
  for (const PenPoint& p : points) {
    if (!std::isfinite(p.anchor.x) || !std::isfinite(p.anchor.y) || !std::isfinite(p.handle.x) ||
        !std::isfinite(p.handle.y)) {
      return std::nullopt;
    }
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
      path.segments.push_back(domain::Segment{domain::Segment::Cubic{p.anchor + p.handle, q.anchor - q.handle, q.anchor}});
    } else {
      path.segments.push_back(domain::Segment{domain::Segment::Line{q.anchor}});
    }
  }
  if (closed && (has_handle(points.front()) || has_handle(points.back()))) {
    const PenPoint& last = points.back();
    const PenPoint& first = points.front();
    path.segments.push_back(
        domain::Segment{domain::Segment::Cubic{last.anchor + last.handle, first.anchor - first.handle, first.anchor}});
  }
  return path;
}

// ------------------------------------------------------------ the window

bool EditorWindow::starts_create_drag() const { return is_drawing_tool(tool_); }

void EditorWindow::begin_create_drag() {
  if (tool_ == protocol::Tool::Pen && create_drag_ && !create_drag_->pen.empty()) {
    CreateDrag drag = std::move(*create_drag_);
    create_drag_.reset();
    if (!gesture_) {
      begin_create_drag();
      return;
    }
    if (!open_scene_ || drag.scene != *open_scene_) {
      abandon_gesture();
      return;
    }
    if (drag.handle_drag) {
      create_drag_ = std::move(drag);
      return;
    }
    const base::Vec2 p = pointer_scene();
    const float reach = kPenCloseReachPoints * static_cast<float>(scale_factor_) / camera_.zoom;
    if (drag.pen.size() > 1 && (p - drag.pen.front().anchor).length() <= reach) {
      create_drag_ = std::move(drag);
      finish_pen_path(true);
      return;
    }
    if (drag.pen.size() < kMaxPenPoints) {
      drag.pen.push_back(PenPoint{p, {0, 0}});
      drag.handle_drag = true;
      drag.current = p;
    }
    create_drag_ = std::move(drag);
    if (!apply_pen_geometry(*create_drag_, false)) {
      abandon_gesture();
      create_drag_.reset();
    }
    request_redraw();
    return;
  }
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD || create_drag_) return;
  if (tool_ == protocol::Tool::Image) {
    // The image tool opens no gesture: its release asks for the file, and
    // only while no earlier placement or import waits.
    if (image_picker_request_ || pending_image_import_ || gesture_) return;
    const base::Vec2 p = pointer_scene();
    create_drag_ = CreateDrag{tool_, *open_scene_, modifiers_, p, p, std::nullopt, {}, std::nullopt, false};
    return;
  }
  const protocol::Reply begun = control(protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&begun.value)) {
    spdlog::warn("create drag refused reason={}", refused->message);
    return;
  }
  repeat_click_.at.reset();
  const base::Vec2 p = pointer_scene();
  CreateDrag drag{tool_, *open_scene_, modifiers_, p, p, std::nullopt, {}, std::nullopt, false};
  {
    const domain::MaybeOwnedScene drawn = document_.drawn(*scene, domain::Overrides{});
    drag.snap_targets = snap_targets(*drawn, drawn->root(), {});
  }
  if (tool_ == protocol::Tool::Pen) {
    drag.pen.push_back(PenPoint{p, {0, 0}});
    drag.handle_drag = true;
  }
  create_drag_ = std::move(drag);
  drag_create_to_pointer();
  request_redraw();
}

base::Vec2 EditorWindow::snap_create_point(CreateDrag& drag) const {
  const base::Vec2 p = pointer_scene();
  drag.snapping.reset();
  // A click keeps its point: its outline takes the default size.
  if (drag.tool == protocol::Tool::Image || p == drag.start) return p;
  const std::optional<selection::snap::SnapResult> snapped = snap_moving(drag.snap_targets, {p.x, p.y, p.x, p.y});
  if (!snapped) return p;
  if (snapped->guides && (snapped->guides->first || snapped->guides->second)) drag.snapping = snapped;
  return {snapped->snapped.min_x, snapped->snapped.min_y};
}

// Keeps only the guides the outline's edges lie on (a line's box: its
// end); a collapsed outline keeps none.
static void keep_outline_guides(CreateDrag& drag, const domain::Bounds& outline, bool is_line) {
  if (!drag.snapping || !drag.snapping->guides) return;
  if (!is_line && (!(outline.max_x > outline.min_x) || !(outline.max_y > outline.min_y))) {
    drag.snapping.reset();
    return;
  }
  auto& [gx, gy] = *drag.snapping->guides;
  const auto on = [](float line, float a, float b) { return std::abs(line - a) <= 0.001F || std::abs(line - b) <= 0.001F; };
  if (gx && !on(gx->coordinate, outline.min_x, outline.max_x)) gx.reset();
  if (gy && !on(gy->coordinate, outline.min_y, outline.max_y)) gy.reset();
  if (!gx && !gy) drag.snapping.reset();
}

void EditorWindow::drag_create_to_pointer() {
  if (!create_drag_) return;
  CreateDrag& drag = *create_drag_;
  drag.modifiers = modifiers_;
  drag.current = drag.tool == protocol::Tool::Pen ? pointer_scene() : snap_create_point(drag);
  if (drag.tool == protocol::Tool::Image) return;
  if (drag.tool == protocol::Tool::Pen) {
    if (drag.handle_drag && primary_held_ && !drag.pen.empty()) {
      drag.pen.back().handle = drag.current - drag.pen.back().anchor;
    }
    request_redraw();
    return;
  }
  drag.outline = create_outline(drag, false, document_.snap_to_pixel());
  if (drag.tool == protocol::Tool::Line) {
    const base::Vec2 end = line_endpoints(drag).second;
    keep_outline_guides(drag, {end.x, end.y, end.x, end.y}, true);
  } else {
    keep_outline_guides(drag, *drag.outline, false);
  }
  request_redraw();
}

bool EditorWindow::cancel_create_drag() {
  if (!create_drag_) return false;
  create_drag_.reset();
  abandon_gesture();
  request_redraw();
  return true;
}

bool EditorWindow::pen_path_in_progress() const { return create_drag_ && !create_drag_->pen.empty(); }

void EditorWindow::finish_create_drag() {
  if (!create_drag_) return;
  if (create_drag_->tool == protocol::Tool::Pen) {
    CreateDrag& drag = *create_drag_;
    if (gesture_ && drag.handle_drag) {
      drag.current = pointer_scene();
      if (!drag.pen.empty()) drag.pen.back().handle = drag.current - drag.pen.back().anchor;
      if (!apply_pen_geometry(drag, false)) {
        abandon_gesture();
        create_drag_.reset();
        return;
      }
    }
    if (create_drag_) create_drag_->handle_drag = false;
    return;
  }
  CreateDrag drag = std::move(*create_drag_);
  create_drag_.reset();
  drag.modifiers = modifiers_;
  drag.current = snap_create_point(drag);
  const auto abort = [this] { execute_command(protocol::Command{protocol::Command::AbortGesture{}}); };
  if (drag.tool == protocol::Tool::Image) {
    // The press point; the drag's size plays no part.
    if (open_scene_ && *open_scene_ == drag.scene) place_image_from_chooser(drag.scene, drag.start.x, drag.start.y);
    return;
  }
  if (!gesture_) return;
  if (!open_scene_ || *open_scene_ != drag.scene) {
    abort();
    return;
  }
  const domain::Bounds box = create_outline(drag, true, document_.snap_to_pixel());
  const float width = box.max_x - box.min_x;
  const float height = box.max_y - box.min_y;
  std::optional<protocol::Reply> reply;
  std::optional<std::pair<base::Vec2, base::Vec2>> line;
  switch (drag.tool.value()) {
    case protocol::Tool::Frame:
      reply = apply_edit(protocol::Edit{protocol::Edit::NewFrame{std::nullopt, box.min_x, box.min_y, width, height, "Frame"}});
      break;
    case protocol::Tool::Rectangle: {
      protocol::Edit::NewPath path;
      path.index = kOnTop;
      path.x = box.min_x;
      path.y = box.min_y;
      const std::array<base::Vec2, 4> corners{base::Vec2{0, 0}, base::Vec2{width, 0}, base::Vec2{width, height},
                                              base::Vec2{0, height}};
      path.subpaths.push_back(domain::Subpath::polyline(corners, true));
      reply = apply_edit(protocol::Edit{std::move(path)});
      break;
    }
    case protocol::Tool::Ellipse:
      reply = apply_edit(protocol::Edit{protocol::Edit::NewShape{
          std::nullopt, domain::Shape{domain::Shape::Ellipse{}}, box.min_x, box.min_y, width, height, ""}});
      break;
    case protocol::Tool::Polygon:
      reply = apply_edit(protocol::Edit{protocol::Edit::NewShape{
          std::nullopt, domain::Shape{domain::Shape::Polygon{3}}, box.min_x, box.min_y, width, height, ""}});
      break;
    case protocol::Tool::Star:
      reply = apply_edit(protocol::Edit{protocol::Edit::NewShape{
          std::nullopt, domain::Shape{domain::Shape::Star{5, 0.382F}}, box.min_x, box.min_y, width, height, ""}});
      break;
    case protocol::Tool::Line: {
      line = line_endpoints(drag);
      const auto [a, b] = *line;
      reply = apply_edit(protocol::Edit{protocol::Edit::NewShape{std::nullopt, domain::Shape{domain::Shape::Line{}},
                                                                 std::min(a.x, b.x), std::min(a.y, b.y),
                                                                 std::abs(b.x - a.x), std::abs(b.y - a.y), ""}});
      break;
    }
    case protocol::Tool::Text:
      reply = apply_edit(protocol::Edit{protocol::Edit::NewText{std::nullopt, box.min_x, box.min_y, 16.0F, ""}});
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
  if (const auto* refused = refusal_of(reply)) spdlog::warn("creation refused reason={}", refused->message);
  const std::optional<domain::NodeId> node = created_node(reply);
  if (!node) {
    abort();
    return;
  }
  if (line) {
    const auto [start, end] = *line;
    float scale_x = 1.0F;
    float scale_y = end.y < start.y ? -1.0F : 1.0F;
    if (start.x > end.x) scale_x = -1.0F;
    domain::Transform3 placed;
    placed.translation = {start.x, start.y, 0.0F};
    placed.scale = {scale_x, scale_y, 1.0F};
    if (auto set = apply_command(domain::command::SetTransform{drag.scene, *node, placed}); !set) {
      spdlog::warn("line direction refused error={}", set.error().message());
      abort();
      return;
    }
  }
  const protocol::Reply committed = control(protocol::Request{protocol::Command{protocol::Command::CommitGesture{}}});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&committed.value)) {
    spdlog::warn("creation commit refused reason={}", refused->message);
    return;
  }
  select_only(*node);
  execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Select}});
  // A new text is typed into at once.
  const domain::Scene* made = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  const domain::Node* created = made != nullptr ? made->node(*node) : nullptr;
  if (created != nullptr && created->data.get_if<domain::Text>() != nullptr) begin_text_entry(*node);
  request_redraw();
}

bool EditorWindow::apply_pen_geometry(CreateDrag& drag, bool closed) {
  const std::optional<domain::Subpath> path = pen_subpath(drag.pen, closed);
  if (!path) return false;
  if (drag.pen.size() < 2) return true;
  if (drag.pen_target) {
    const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
    if (scene == nullptr) return false;
    const domain::Node* node = scene->node(*drag.pen_target);
    const auto* stored = node != nullptr ? node->data.get_if<domain::Path>() : nullptr;
    if (stored != nullptr && stored->subpaths.size() == 1 && stored->subpaths.front() == *path) return true;
    auto applied = apply_command(domain::command::SetPathGeometry{*open_scene_, *drag.pen_target, {*path}});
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
  const std::optional<protocol::Reply> reply = apply_edit(protocol::Edit{std::move(create)});
  if (const auto* refused = refusal_of(reply)) {
    spdlog::warn("pen creation refused reason={}", refused->message);
    return false;
  }
  drag.pen_target = created_node(reply);
  return drag.pen_target.has_value();
}

void EditorWindow::finish_pen_path(bool closed) {
  const auto choose_select = [this] {
    execute_command(protocol::Command{protocol::Command::SelectTool{protocol::Tool::Select}});
    request_redraw();
  };
  if (!create_drag_) {
    choose_select();
    return;
  }
  if (create_drag_->tool != protocol::Tool::Pen) return;
  CreateDrag drag = std::move(*create_drag_);
  create_drag_.reset();
  if (!gesture_) return;
  if (!apply_pen_geometry(drag, closed)) {
    abandon_gesture();
    return;
  }
  const protocol::Reply committed = control(protocol::Request{protocol::Command{protocol::Command::CommitGesture{}}});
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&committed.value)) {
    spdlog::warn("pen commit refused reason={}", refused->message);
    abandon_gesture();
    return;
  }
  if (drag.pen_target) select_only(*drag.pen_target);
  choose_select();
}

}  // namespace florn::renderer::window
