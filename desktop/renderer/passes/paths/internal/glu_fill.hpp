#pragma once
// The GLU polygon tessellator driven over flattened contours: triangles only
// (the edge-flag callback is set), crossings resolved through the combine
// callback, any reported error a failure.

#include <optional>
#include <span>

#include "renderer/passes/paths/tessellate.hpp"

namespace florn::renderer::paths::internal {

// Contours of points, each closed implicitly.
[[nodiscard]] std::optional<TriangleMesh> glu_fill(std::span<const std::span<const base::Vec2>> contours,
                                                   bool nonzero);

}  // namespace florn::renderer::paths::internal
