#pragma once
// The geometry of point editing, free of window state: a path's anchors,
// the inverse of a node's world transform, the drag results of each press
// kind, the removal of selected points and the command writing a new
// geometry. Refusals are the geometry's own `PathEditError`s.

#include <optional>
#include <span>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/affine2.hpp"
#include "base/math/vec2.hpp"
#include "domain/geometry/path_edit.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/scene.hpp"
#include "editor/path_edit/path_edit_session.hpp"

namespace florn::renderer::window::path_edit {

// The anchors of every subpath in subpath order, then anchor order. The
// closing end of a closed subpath that returns exactly to its start is not
// an anchor of its own.
[[nodiscard]] std::vector<PointRef> anchors(std::span<const domain::Subpath> subpaths);

// The anchor's position (local coordinates), or none when it is not there.
[[nodiscard]] std::optional<base::Vec2> anchor_position(std::span<const domain::Subpath> subpaths, PointRef ref);

// Whether a reference names a point of the subpaths (point 0 or at most
// the segment count).
[[nodiscard]] bool refers_to_point(std::span<const domain::Subpath> subpaths, PointRef ref);

// The inverse transform when it and its translation are finite; none for a
// singular or non-finite one.
[[nodiscard]] std::optional<base::Affine2> finite_inverse(const base::Affine2& transform);

// The kind a double click on the anchor asks for: smooth when it has no
// real handles (all within 0.001 of it) or two handles that do not mirror
// each other about it; corner otherwise.
[[nodiscard]] bool point_kind_click_smooth(const domain::Subpath& subpath, std::uint64_t point);

// Every selected point moved by `offset` from its place in `snapshot`, one
// `move_anchor` after the other. A point missing from the snapshot is
// skipped; the first refusal ends the move.
[[nodiscard]] domain::path_edit::Edited moved_anchors(std::span<const domain::Subpath> snapshot,
                                                      std::span<const PointRef> selected, base::Vec2 offset);

// The grabbed handle of `anchor` moved to `local`; `alone` keeps its mirror
// where it is.
[[nodiscard]] domain::path_edit::Edited dragged_handle(std::span<const domain::Subpath> snapshot, PointRef anchor,
                                                       domain::PathHandle side, base::Vec2 local, bool alone);

// `base` followed by every anchor whose world position lies in the
// rectangle spanned by `a` and `b` (borders included), without repeats.
[[nodiscard]] std::vector<PointRef> marquee_points(std::span<const domain::Subpath> snapshot,
                                                   const base::Affine2& world, std::span<const PointRef> base,
                                                   base::Vec2 a, base::Vec2 b);

// The subpaths without the selected points, removed from the highest
// reference down so that the others keep their indices.
[[nodiscard]] domain::path_edit::Edited without_points(std::span<const domain::Subpath> subpaths,
                                                       std::span<const PointRef> selected);

// The command that gives the node `subpaths`: the geometry alone, or, when
// the node still carries a parametric shape, clearing the shape first and
// then the geometry as one batch.
[[nodiscard]] domain::command::Command geometry_command(const domain::Scene& scene, const domain::NodeId& node,
                                                        std::vector<domain::Subpath> subpaths);

// Whether the node and each ancestor below the root exist, are visible and
// unlocked; walks at most as many nodes as the scene holds.
[[nodiscard]] bool reachable(const domain::Scene& scene, const domain::NodeId& node);

}  // namespace florn::renderer::window::path_edit
