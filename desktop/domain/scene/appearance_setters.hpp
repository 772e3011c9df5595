#pragma once
// The setters of what a node's box looks like: its fill, its strokes, its
// corner radii and whether it clips its content. They follow the shared
// node edit of node_setters.hpp: value check, lookup (`NodeNotFound`), kind
// rule, write with a fresh stamp, the previous value as the answer.

#include <vector>

#include "base/error/error.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/ids.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::domain {

// Paints that pass `check_paint_list`; frames and paths only
// (`PropertyNotStored`, "a fill").
[[nodiscard]] base::Result<std::vector<Paint>, SceneError> set_fill(Scene& scene, const NodeId& id,
                                                                    std::vector<Paint> fill);

// In this order: at most 8 strokes (`TooManyStrokes`); each stroke's width,
// paints, mitre limit and dash pattern; the lookup; for a non-empty list the
// rules of the node's kind (a path: dashes centred, inside and outside
// strokes on closed contours; any other kind: plain ring strokes without
// image paints); then frames, paths, images and scene instances only
// (`PropertyNotStored`, "a stroke").
[[nodiscard]] base::Result<std::vector<Stroke>, SceneError> set_strokes(Scene& scene, const NodeId& id,
                                                                        std::vector<Stroke> strokes);

// Each radius finite and not below zero, no upper bound ("a corner
// radius"); frames, images and scene instances only.
[[nodiscard]] base::Result<CornerRadius, SceneError> set_corner_radius(Scene& scene, const NodeId& id,
                                                                       CornerRadius radius);

// Frames only (`PropertyNotStored`, "content clipping").
[[nodiscard]] base::Result<bool, SceneError> set_clips_content(Scene& scene, const NodeId& id, bool clips);

}  // namespace florn::domain
