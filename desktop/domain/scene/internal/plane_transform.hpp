#pragma once
// `flatten_onto_plane`: the transform a node keeps in a 2D scene — its turn
// about the z axis, its x and y translation and its whole scale. Used by
// the scene edits that store a transform into a 2D scene.

#include "domain/geometry/transform.hpp"

namespace florn::domain::internal {

// Rotation (0, 0, z, w) divided by the square root of z² + w² when that
// square exceeds the f32 epsilon, else the identity rotation (a NaN turn
// included); a finite turn too large to square is normalised all the same.
// Translation (x, y, 0); scale as given.
[[nodiscard]] Transform3 flatten_onto_plane(const Transform3& transform);

}  // namespace florn::domain::internal
