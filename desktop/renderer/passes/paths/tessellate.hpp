#pragma once
// Path tessellation: a path item's geometry (subpaths, fill rule, whether it
// has fills, strokes) becomes one triangle mesh for the fill and one per
// stroke, at a tolerance in local units. Curves are flattened here, fills go
// through GLU's polygon tessellator, strokes are outlined by our stroker and
// filled non-zero so that translucent strokes have no doubled seams. Start
// with `tessellate::tessellate`; `Tessellator` (tessellator.hpp) caches it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/paint/stroke.hpp"

namespace florn::renderer::paths {

// Triangles in local coordinates, three indices each, in either winding.
struct TriangleMesh {
  std::vector<base::Vec2> positions;
  std::vector<std::uint32_t> indices;

  [[nodiscard]] bool empty() const { return indices.empty(); }
  friend bool operator==(const TriangleMesh&, const TriangleMesh&) = default;
};

struct PathMesh {
  TriangleMesh fill;
  // One per stroke in order, empty where a stroke produced nothing; no entry
  // at all when the geometry has no drawable subpath.
  std::vector<TriangleMesh> strokes;

  friend bool operator==(const PathMesh&, const PathMesh&) = default;
};

// The subpaths that have segments, ready to flatten. Never empty.
struct TessPath {
  std::vector<domain::Subpath> subpaths;
};

// One flattened contour: its points, and whether it closes back to its start.
struct Contour {
  std::vector<base::Vec2> points;
  bool closed = false;
};

// The path of the subpaths with at least one segment; none when none has.
[[nodiscard]] std::optional<TessPath> build_path(std::span<const domain::Subpath> subpaths);

// Flattens every subpath of the path so that curves stay within the tolerance
// of their chords.
[[nodiscard]] std::vector<Contour> flatten_path(const TessPath& path, float tolerance);

// Fills the contours (each closed implicitly) by the rule; none when the
// polygon tessellator reports an error.
[[nodiscard]] std::optional<TriangleMesh> fill_contours(std::span<const Contour> contours, bool nonzero);

// The stroke's triangles along the path (width, cap at both ends, join, miter
// limit of at least 1, round parts at the tolerance); empty on failure, with
// a debug event.
[[nodiscard]] TriangleMesh tessellate_stroke(const TessPath& path, const domain::Stroke& stroke, float tolerance);

namespace tessellate {

// The fill (only when the path has fill paints, enabled or not) and every
// stroke's mesh. Parts that cannot be tessellated stay empty, each logged at
// debug level.
[[nodiscard]] PathMesh tessellate(const domain::Path& geometry, float tolerance);

}  // namespace tessellate

}  // namespace florn::renderer::paths
