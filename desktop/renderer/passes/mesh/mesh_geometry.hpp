#pragma once
// `MeshGeometry`: triangle geometry of a 3D mesh (positions, unit normals,
// texture coordinates, counter-clockwise triangles), shared by the 3D draw
// list, the imported mesh cache and the mesh pass. `mesh::tessellate` builds
// it for a box, sphere or plane; `mesh::flatten` gives it face normals.

#include <array>
#include <cstdint>
#include <vector>

#include "domain/scene/mesh.hpp"

namespace florn::renderer::mesh {

struct MeshGeometry {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;  // one per position
  // One per position; imported geometry may have fewer, read as (0, 0).
  std::vector<std::array<float, 2>> uvs;
  std::vector<std::uint32_t> indices;

  [[nodiscard]] bool empty() const { return positions.empty() && indices.empty(); }
  friend bool operator==(const MeshGeometry&, const MeshGeometry&) = default;
};

// The most sphere columns; rows follow as half of them. Keeps a sphere's
// vertex count far below what 32-bit indices address.
inline constexpr std::uint32_t max_sphere_segments = 1024;

// The source's geometry centred on the local origin, y up, v growing down.
// An imported source or a sphere of radius 0 or less gives empty geometry.
// `flat` is honoured for spheres only (boxes and planes are faceted already).
[[nodiscard]] MeshGeometry tessellate(const domain::MeshSource& source, bool flat);

// Three unshared vertices per triangle with the triangle's face normal
// ((0, 1, 0) for a degenerate one); a trailing partial triangle is dropped.
// Every index must be below the position count.
[[nodiscard]] MeshGeometry flatten(const MeshGeometry& geometry);

}  // namespace florn::renderer::mesh
