#pragma once
// The rules a node's stroke list must meet: the value checks made before
// the node is looked up, and the rules that depend on the node's kind (a
// path strokes its contours, every other kind draws its stroke as an
// analytic ring). The path geometry edit shares the closed-contour rule.

#include <span>
#include <string_view>

#include "base/error/error.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain::internal {

// The most strokes one node stacks, and the most runs of a dash pattern.
inline constexpr std::size_t max_node_strokes = 8;
inline constexpr std::size_t max_dash_runs = 16;

// "Inside", "Center" or "Outside".
[[nodiscard]] std::string_view alignment_name(StrokeAlignment alignment);

// The count (`TooManyStrokes` naming `id`), then per stroke its width, its
// paints, its mitre limit and its dash pattern.
[[nodiscard]] base::Result<void, SceneError> check_stroke_values(const NodeId& id, std::span<const Stroke> strokes);

// The rules of `node`'s kind for a non-empty list: on a path, dashes need
// the centre alignment and an inside or outside stroke needs closed
// contours; on any other kind each stroke must be plain and paint no image.
// Says nothing about whether the kind stores strokes at all.
[[nodiscard]] base::Result<void, SceneError> check_strokes_for(const Node& node, std::span<const Stroke> strokes);

// When any stroke is not centre-aligned, every subpath with a segment must
// be closed: `OpenContourStroke` with the first such stroke's alignment and
// the first open subpath.
[[nodiscard]] base::Result<void, SceneError> check_closed_contours(const NodeId& id,
                                                                   std::span<const Stroke> strokes,
                                                                   std::span<const Subpath> subpaths);

}  // namespace florn::domain::internal
