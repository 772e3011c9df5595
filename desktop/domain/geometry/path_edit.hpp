#pragma once
// `path_edit`: point editing of a path's contours. Every operation takes the
// subpaths read-only and answers a complete new list, or a `PathEditError`
// with the list untouched. Anchors of a subpath with n segments are numbered
// 0 (its start) to n (the end of the last segment); a closed subpath whose
// last segment ends exactly on its start ("explicit closure") treats anchors
// 0 and n as one. Start with `handles_at` and `move_anchor`.

#include <cstdint>
#include <span>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/vec2.hpp"
#include "domain/geometry/path_edit_error.hpp"
#include "domain/geometry/path_handle.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain {

// One control point at an anchor: the segment that stores it and which of
// its controls it is.
struct HandleEntry {
  std::uint64_t segment = 0;
  PathHandle handle = PathHandle::Outgoing;
  base::Vec2 position;

  friend bool operator==(const HandleEntry&, const HandleEntry&) = default;
};

namespace path_edit {

using Edited = base::Result<std::vector<Subpath>, PathEditError>;

// The handles at anchor `anchor`, in segment order: the outgoing control of
// the segment leaving it (quadratic or cubic) and the incoming control of a
// cubic arriving at it. Nothing for a subpath without segments or an anchor
// past the last; under explicit closure anchor n lists what anchor 0 does.
[[nodiscard]] std::vector<HandleEntry> handles_at(const Subpath& subpath, std::uint64_t anchor);

// Moves one anchor; its handles stay where they are (and under explicit
// closure, its twin anchor too).
[[nodiscard]] Edited move_point(std::span<const Subpath> subpaths, std::uint64_t subpath,
                                std::uint64_t point, float x, float y);

// Moves one control point. A line has none; a quadratic only an outgoing one.
[[nodiscard]] Edited move_handle(std::span<const Subpath> subpaths, std::uint64_t subpath,
                                 std::uint64_t segment, PathHandle handle, float x, float y);

// Moves a control point; unless `independent`, every other handle at the
// same anchor that mirrored it (within 0.001) keeps mirroring it.
[[nodiscard]] Edited drag_handle(std::span<const Subpath> subpaths, std::uint64_t subpath,
                                 std::uint64_t segment, PathHandle handle, float x, float y,
                                 bool independent);

// Moves an anchor with its handles; under explicit closure anchors 0 and n
// move together.
[[nodiscard]] Edited move_anchor(std::span<const Subpath> subpaths, std::uint64_t subpath,
                                 std::uint64_t point, float x, float y);

// A new anchor at (x, y): before the start (point 0), after the end
// (point n + 1), or inside a straight segment, which is cut in two there.
// A curve is never cut: `WouldSplitCurve`.
[[nodiscard]] Edited add_point(std::span<const Subpath> subpaths, std::uint64_t subpath,
                               std::uint64_t point, float x, float y);

// Splits segment `segment` at `t` (strictly between 0 and 1) by de
// Casteljau's construction, keeping its shape; segment n of a closed subpath
// is its closing edge, made explicit first.
[[nodiscard]] Edited insert_at_parameter(std::span<const Subpath> subpaths, std::uint64_t subpath,
                                         std::uint64_t segment, float t);

// Removes an anchor; its neighbours are joined by a straight line. A
// contour keeps at least two points (three under explicit closure).
[[nodiscard]] Edited remove_point(std::span<const Subpath> subpaths, std::uint64_t subpath,
                                  std::uint64_t point);

// Joins two open ends: of two subpaths into one (the first's place, the
// second removed), or of one subpath by closing it.
[[nodiscard]] Edited connect_points(std::span<const Subpath> subpaths, std::uint64_t first_subpath,
                                    std::uint64_t first_point, std::uint64_t second_subpath,
                                    std::uint64_t second_point);

// Makes an anchor smooth (handles on the line through it parallel to its
// neighbours' chord, a third of the shorter neighbouring distance away) or a
// corner (handles on the anchor). Its segments become cubics; an implicit
// closing edge is made explicit first.
[[nodiscard]] Edited set_point_kind(std::span<const Subpath> subpaths, std::uint64_t subpath,
                                    std::uint64_t point, bool smooth);

}  // namespace path_edit
}  // namespace florn::domain
