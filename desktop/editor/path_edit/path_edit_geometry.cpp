/*
 * Computes new path geometry from a given set of subpaths and hands it back, without changing its
 * input or any window state. References pair a subpath index with a point index, and most
 * functions resolve them through one shared bounds check. The edits run on a working copy through
 * the domain's path functions, and the first refusal discards the whole copy, so a caller gets
 * either a complete result or an error. The remaining helpers turn a result into a command and
 * tell whether a node can be edited at all.
 */
#include "editor/path_edit/path_edit_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "domain/geometry/path.hpp"

namespace florn::renderer::window::path_edit {

namespace {

// A distance in the path's local coordinates, so it does not depend on zoom.
constexpr float kHandleTolerance = 0.001F;

// The comparison is exact: a closed subpath whose last segment ends even slightly off its start
// keeps that end as a separate anchor.
bool closes_on_start(const domain::Subpath& subpath) {
  return subpath.closed && !subpath.segments.empty() && subpath.segments.back().to() == subpath.start;
}

bool within(base::Vec2 point, float min_x, float min_y, float max_x, float max_y) {
  return point.x >= min_x && point.x <= max_x && point.y >= min_y && point.y <= max_y;
}

}  // namespace

std::vector<PointRef> anchors(std::span<const domain::Subpath> subpaths) {
  std::vector<PointRef> out;
  for (std::size_t s = 0; s < subpaths.size(); ++s) {
    const domain::Subpath& subpath = subpaths[s];
    // n segments have n + 1 points. A closed triangle A, B, C, A has three segments and four
    // points, and the last repeats the start, so three anchors remain.
    std::uint64_t count = subpath.segments.size() + 1;
    if (closes_on_start(subpath)) --count;
    for (std::uint64_t p = 0; p < count; ++p) out.push_back(PointRef{s, p});
  }
  return out;
}

std::optional<base::Vec2> anchor_position(std::span<const domain::Subpath> subpaths, PointRef ref) {
  if (!refers_to_point(subpaths, ref)) return std::nullopt;
  const domain::Subpath& subpath = subpaths[ref.subpath];
  // The start is stored outside the segments, and handling it first keeps `ref.point - 1` from
  // wrapping below zero.
  if (ref.point == 0) return subpath.start;
  return subpath.segments[ref.point - 1].to();
}

bool refers_to_point(std::span<const domain::Subpath> subpaths, PointRef ref) {
  // The subpath test must come first because it guards the indexing after it. Equality with the
  // segment count is allowed, so the closing end of a closed subpath is accepted here although
  // `anchors` does not list it.
  return ref.subpath < subpaths.size() && ref.point <= subpaths[ref.subpath].segments.size();
}

std::optional<base::Affine2> finite_inverse(const base::Affine2& transform) {
  const base::Affine2 inverse = transform.inverse();
  // Checks the computed inverse instead of the determinant, so overflow and bad input values are
  // caught as well as singular transforms.
  const bool ok = std::isfinite(inverse.a) && std::isfinite(inverse.b) && std::isfinite(inverse.c) &&
                  std::isfinite(inverse.d) && std::isfinite(inverse.e) && std::isfinite(inverse.f);
  if (!ok) return std::nullopt;
  return inverse;
}

bool point_kind_click_smooth(const domain::Subpath& subpath, std::uint64_t point) {
  const std::span<const domain::Subpath> one(&subpath, 1);
  const std::optional<base::Vec2> anchor = anchor_position(one, PointRef{0, point});
  if (!anchor) return false;
  const std::vector<domain::HandleEntry> handles = domain::path_edit::handles_at(subpath, point);
  // An empty list passes `all_of`, so an anchor without any handles also asks for smooth.
  const bool no_real_handles = std::all_of(handles.begin(), handles.end(), [&](const domain::HandleEntry& h) {
    return (h.position - *anchor).length() <= kHandleTolerance;
  });
  if (no_real_handles) return true;
  if (handles.size() != 2) return false;
  // Handles that mirror each other average to the anchor. For anchor (10, 10) with handles (8, 10)
  // and (12, 10), the sum less twice the anchor is (0, 0), so the click asks for corner. With (8,
  // 10) and (14, 10) it is (2, 0): in line but unequal in length, which counts as not mirrored and
  // asks for smooth.
  const base::Vec2 off = handles[0].position + handles[1].position - *anchor * 2.0F;
  return off.length() > kHandleTolerance;
}

domain::path_edit::Edited moved_anchors(std::span<const domain::Subpath> snapshot, std::span<const PointRef> selected,
                                        base::Vec2 offset) {
  std::vector<domain::Subpath> working(snapshot.begin(), snapshot.end());
  for (const PointRef& ref : selected) {
    // A point the snapshot lacks (the path changed under the press) is left
    // out rather than guessed at.
    const std::optional<base::Vec2> from = anchor_position(snapshot, ref);
    if (!from) continue;
    const base::Vec2 to = *from + offset;
    auto moved = domain::path_edit::move_anchor(working, ref.subpath, ref.point, to.x, to.y);
    if (!moved) return std::unexpected(std::move(moved.error()));
    working = std::move(*moved);
  }
  return working;
}

domain::path_edit::Edited dragged_handle(std::span<const domain::Subpath> snapshot, PointRef anchor,
                                         domain::PathHandle side, base::Vec2 local, bool alone) {
  // The handle lives on the segment leaving the anchor (outgoing) or the one
  // arriving at it (incoming); `handles_at` knows the closure's twin anchor.
  std::uint64_t segment = side == domain::PathHandle::Outgoing ? anchor.point : anchor.point - 1;
  if (anchor.subpath < snapshot.size()) {
    for (const domain::HandleEntry& entry : domain::path_edit::handles_at(snapshot[anchor.subpath], anchor.point)) {
      if (entry.handle == side) {
        segment = entry.segment;
        break;
      }
    }
  }
  return domain::path_edit::drag_handle(snapshot, anchor.subpath, segment, side, local.x, local.y, alone);
}

std::vector<PointRef> marquee_points(std::span<const domain::Subpath> snapshot, const base::Affine2& world,
                                     std::span<const PointRef> base, base::Vec2 a, base::Vec2 b) {
  // The corners may come in any order: (10, 0) and (0, 5) span x from 0 to 10 and y from 0 to 5.
  const float min_x = std::min(a.x, b.x);
  const float min_y = std::min(a.y, b.y);
  const float max_x = std::max(a.x, b.x);
  const float max_y = std::max(a.y, b.y);
  std::vector<PointRef> out(base.begin(), base.end());
  for (const PointRef& ref : anchors(snapshot)) {
    // The position is present for every reference `anchors` returns, so the dereference always has
    // a value.
    const base::Vec2 at = world.transform_point(*anchor_position(snapshot, ref));
    if (!within(at, min_x, min_y, max_x, max_y)) continue;
    if (std::find(out.begin(), out.end(), ref) == out.end()) out.push_back(ref);
  }
  return out;
}

domain::path_edit::Edited without_points(std::span<const domain::Subpath> subpaths,
                                         std::span<const PointRef> selected) {
  std::vector<PointRef> order(selected.begin(), selected.end());
  std::sort(order.begin(), order.end());
  // `unique` drops only neighbouring repeats and therefore needs the sort. A repeat left in would
  // remove a second point, the one that moved into the freed index.
  order.erase(std::unique(order.begin(), order.end()), order.end());
  std::vector<domain::Subpath> working(subpaths.begin(), subpaths.end());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto removed = domain::path_edit::remove_point(working, it->subpath, it->point);
    if (!removed) return std::unexpected(std::move(removed.error()));
    working = std::move(*removed);
  }
  return working;
}

domain::command::Command geometry_command(const domain::Scene& scene, const domain::NodeId& node,
                                          std::vector<domain::Subpath> subpaths) {
  domain::command::SetPathGeometry set{scene.id(), node, std::move(subpaths)};
  const domain::Node* found = scene.node(node);
  const domain::Path* path = found != nullptr ? found->data.get_if<domain::Path>() : nullptr;
  // A missing node or one that is not a path also gets the plain geometry command; nothing is
  // refused here.
  if (path == nullptr || !path->shape) return set;
  std::vector<domain::command::Command> steps;
  steps.emplace_back(domain::command::SetShape{scene.id(), node, std::nullopt});
  steps.emplace_back(std::move(set));
  return domain::command::Batch(std::move(steps));
}

bool reachable(const domain::Scene& scene, const domain::NodeId& node) {
  domain::NodeId at = node;
  // The count bounds the walk, so a cycle among parents ends in false instead of looping forever.
  // The root is accepted before its own flags are read, and a node without a parent is accepted
  // once it passes the visibility and lock checks.
  for (std::size_t walked = 0; walked < scene.nodes().size(); ++walked) {
    if (at == scene.root()) return true;
    const domain::Node* current = scene.node(at);
    if (current == nullptr || !current->visible || current->locked) return false;
    if (!current->parent) return true;
    at = *current->parent;
  }
  return false;
}

}  // namespace florn::renderer::window::path_edit
