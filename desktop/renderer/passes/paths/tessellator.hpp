#pragma once
// `Tessellator`: the cache of path meshes a pass keeps, keyed by a digest of
// the geometry and the quarter-octave level of the tolerance, so a path is
// tessellated again only when its geometry changes or the zoom moves it into
// another level. Holds at most 2048 meshes before it starts afresh.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "domain/geometry/path.hpp"
#include "renderer/passes/paths/tessellate.hpp"

namespace florn::renderer::paths {

// A quarter of a physical pixel in local units, never finer than 0.001; a
// scale below 0.0001 (or NaN) counts as 0.0001.
[[nodiscard]] float tolerance_for_scale(float pixel_scale);
// round(4 × log2(tolerance)), halves away from zero, saturating; NaN is 0.
[[nodiscard]] std::int32_t tolerance_level(float tolerance);
// SipHash-1-3 (keys 0) of everything that shapes the triangles; paints other
// than whether there is a fill play no part.
[[nodiscard]] std::uint64_t geometry_hash(const domain::Path& geometry);

class Tessellator {
 public:
  static constexpr std::size_t max_entries = 2048;

  // The mesh of the geometry at the scale (physical pixels per local unit),
  // computed on a miss. A hit may return a mesh made at another tolerance of
  // the same level.
  std::shared_ptr<const PathMesh> mesh(const domain::Path& geometry, float pixel_scale);

  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    std::uint64_t geometry = 0;
    std::int32_t level = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  std::unordered_map<Key, std::shared_ptr<const PathMesh>, KeyHash> entries_;
};

}  // namespace florn::renderer::paths
