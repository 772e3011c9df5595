#pragma once
// The setters of a node's geometry: its transform, its own size, a path's
// parametric shape and a path's subpaths. They follow the shared node edit
// of node_setters.hpp (value check, lookup, kind rule, write with a fresh
// stamp, the previous value as the answer). Resizing a path rescales or
// regenerates its subpaths; setting a shape regenerates them first.

#include <optional>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/geometry/shape.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/geometry/transform.hpp"

namespace florn::domain {

// All ten numbers finite, else `NotANumber` ("a transform"). A 3D scene
// stores the value as given; a 2D scene keeps only its turn about z
// (normalised; the identity when there is hardly any), its x and y
// translation and its whole scale. A rotation that would be stored with
// (next to) no length is refused as "a transform" too. Answers the
// transform as it was stored.
[[nodiscard]] base::Result<Transform3, SceneError> set_transform(Scene& scene, const NodeId& id,
                                                                 Transform3 transform);

// `size` (x the width, y the height) finite and not below zero, else
// `NotANumber` ("a size"). Frames, texts, images and scene instances store
// it. A path is resized: a shape's subpaths are regenerated at the new size
// (which becomes its shape size); other subpaths are scaled about the
// origin by new / old extent (a zero extent is "a path size with zero
// extent", a point that leaves the finite range "a resized path point")
// and the shape size is dropped. Other kinds, and a path with neither a
// shape size nor bounds, are `NoOwnSize`. Answers the previous size; for a
// path, the extent it had.
[[nodiscard]] base::Result<base::Vec2, SceneError> set_size(Scene& scene, const NodeId& id, base::Vec2 size);

// A given shape must pass `Shape::validate`; paths only (`PropertyNotStored`,
// "shape"). With a shape, its subpaths at the path's current extent (shape
// size, else bounds, else 0 by 0) replace the old ones through
// `set_path_geometry` (its refusal changes nothing), then the shape and
// that extent as shape size are stored. None drops the shape and the shape
// size and keeps the subpaths. Two edits, so two stamps. Answers the
// previous shape.
[[nodiscard]] base::Result<std::optional<Shape>, SceneError> set_shape(Scene& scene, const NodeId& id,
                                                                       std::optional<Shape> shape);

// Every start point and segment point finite, else `NotANumber` ("a path
// point"); paths only (`PropertyNotStored`, "contours"). With a stroke that
// is not centre-aligned, every subpath with a segment must be closed
// (`OpenContourStroke`). Shape and shape size are left alone. Answers the
// previous subpaths.
[[nodiscard]] base::Result<std::vector<Subpath>, SceneError> set_path_geometry(Scene& scene, const NodeId& id,
                                                                               std::vector<Subpath> subpaths);

}  // namespace florn::domain
