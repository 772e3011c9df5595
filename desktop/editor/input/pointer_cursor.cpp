// The canvas pointer cursor: the resize arrow, and the choice of cursor
// from the editor's state, applied only when it changes.

#include "editor/input/pointer_cursor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "editor/documents/document_session.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/context/pointer_state.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "shell/standard_cursor.hpp"

namespace florn::renderer::window {
namespace {

float length(base::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Scales a column to length 1: (3, 4) becomes (0.6, 0.8). A zero, NaN or infinite length gives (0,
// 0); the negated comparison is what catches NaN.
base::Vec2 unit_or_zero(base::Vec2 column) {
  const float l = length(column);
  if (!(l > 0.0F) || !std::isfinite(l)) return {0.0F, 0.0F};
  return {column.x / l, column.y / l};
}


}  // namespace

// Unit columns keep the node's turn and drop its scale, so stretching a node does not tilt its
// arrows. The right edge's handle (1, 0.5) gives direction (1, 0); on a node turned by 45 degrees
// that becomes about (0.71, 0.71), one eighth of a turn, hence index 1.
std::uint8_t resize_cursor_code(const base::Affine2& world, float u, float v) {
  const base::Vec2 x_axis = unit_or_zero(world.x_axis());
  const base::Vec2 y_axis = unit_or_zero(world.y_axis());
  const float dx = 2.0F * u - 1.0F;
  const float dy = 2.0F * v - 1.0F;
  const base::Vec2 direction{x_axis.x * dx + y_axis.x * dy, x_axis.y * dx + y_axis.y * dy};
  const double eighths = std::atan2(direction.y, direction.x) / (std::numbers::pi / 4.0);
  // Opposite handles share an arrow, and the mask folds them together, negatives included: the
  // left edge gives 4, which becomes 0, and the top-left corner gives -3, which becomes 1 like the
  // bottom-right.
  const int index = static_cast<int>(std::round(eighths)) & 3;
  // Ordered by angle in steps of 45 degrees with y pointing down, not by the codes' numeric
  // values.
  constexpr std::array<std::uint8_t, 4> kCodes{kCursorResizeEastWest, kCursorResizeNorthWestSouthEast,
                                               kCursorResizeNorthSouth, kCursorResizeNorthEastSouthWest};
  return kCodes[static_cast<std::size_t>(index)];
}

// ------------------------------------------------------------- the cursor

HandleHit PointerCursor::handle_under_pointer() const {
  const DocumentSession& session = context_.session;
  if (parts_.tools.path_edit().session()) return {};
  const auto index = session.open_scene_index();
  if (!index) return {};
  const domain::Scene& scene = session.document().scenes()[*index];
  if (scene.kind() != domain::SceneKind::TwoD) return {};
  const bool scale_tool = parts_.tool == protocol::Tool::Scale;
  // An empty selection fails both halves, which is what makes the `front()` calls below valid.
  const bool allowed = (session.selection().size() == 1 && (parts_.tool == protocol::Tool::Select || scale_tool)) ||
                       (session.selection().size() > 1 && scale_tool);
  if (!allowed) return {};
  // Walks from the node up to the scene root: one hidden or locked ancestor takes the handles
  // away. The step count ends the walk if parent links ever form a loop.
  std::size_t steps = 0;
  for (const domain::Node* at = scene.node(session.selection().front()); at != nullptr && at->id != scene.root();
       at = at->parent ? scene.node(*at->parent) : nullptr) {
    if (!at->visible || at->locked || ++steps > scene.nodes().size()) return {};
  }
  // A missing node ends the loop above at once without a return, so it has to be caught here.
  if (scene.node(session.selection().front()) == nullptr) return {};
  if (session.gesture() || parts_.work.save_commit_pending()) return {};
  const auto handle = parts_.selection.node_handle(session.selection().front());
  if (!handle || !handle->flat) return {};
  const base::Vec2 pointer{static_cast<float>(parts_.cursor.x), static_cast<float>(parts_.cursor.y)};
  // The transform takes the node's local box to window pixels, the unit the pointer is already in.
  // With several nodes selected, the handle tested is that of the first.
  return handle_at(scene_to_pixels(context_.view.camera) * handle->flat->transform, handle->flat->bounds, pointer,
                   static_cast<float>(context_.view.scale));
}

void PointerCursor::update() {
  const DocumentSession& session = context_.session;
  const bool blocked = host_.canvas_covered();
  const double points = std::max(context_.view.scale, 0.1);
  const double x = parts_.cursor.x / points;
  const double y = parts_.cursor.y / points;
  // Compared in points: at scale 2 the pixel (200, 90) is (100, 45) and gets the default cursor,
  // while (100, 90) is (50, 45) and passes this strip.
  if (blocked || (y <= 48.0 && x >= 88.0) || host_.panels_cover(static_cast<float>(x), static_cast<float>(y))) {
    return set(kCursorDefault);
  }
  // A handle being dragged keeps its cursor wherever the pointer goes.
  const std::optional<HandleHit> held = parts_.tools.cursor();
  const HandleHit hit = held ? *held : handle_under_pointer();
  switch (hit.kind) {
    case HandleHit::Kind::None:
      return set(kCursorDefault);
    case HandleHit::Kind::Rotate:
      return set(kCursorRotate);
    case HandleHit::Kind::Resize: {
      const auto handle =
          session.selection().empty() ? std::nullopt : parts_.selection.node_handle(session.selection().front());
      // Checked again because a held hit comes from the tools and has not passed the checks in
      // `handle_under_pointer`.
      if (!handle || !handle->flat) return set(kCursorDefault);
      return set(resize_cursor_code(handle->flat->transform, hit.u, hit.v));
    }
  }
  // Each kind returns inside the switch. A new kind needs its own case, since reaching this line
  // is undefined behaviour.
  std::unreachable();
}

void PointerCursor::set(std::uint8_t code) {
  const std::shared_ptr<shell::Window>& window = parts_.native_window;
  if (!host_.keep_cursor(code) || !window) return;
  const auto standard = [&](shell::StandardCursor which) {
    // When the shell has no such cursor, the window keeps the one it was showing.
    if (auto cursor = shell::standard_cursor(which)) window->set_cursor(*cursor);
  };
  switch (code) {
    case kCursorResizeEastWest:
      return standard(shell::StandardCursor::ResizeEastWest);
    case kCursorResizeNorthWestSouthEast:
      return standard(shell::StandardCursor::ResizeNorthWestSouthEast);
    case kCursorResizeNorthSouth:
      return standard(shell::StandardCursor::ResizeNorthSouth);
    case kCursorResizeNorthEastSouthWest:
      return standard(shell::StandardCursor::ResizeNorthEastSouthWest);
    case kCursorRotate:
      if (rotation_cursor_) window->set_cursor(*rotation_cursor_);
      return;
    default:
      window->set_default_cursor();
      return;
  }
}

}  // namespace florn::renderer::window
