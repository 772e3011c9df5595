#pragma once
// `scene3d::collect`: a 3D scene of the document turned into the flat list of
// meshes the 3D passes draw (one per mesh part, baked later), with the world
// bounds of everything that has vertices. Imported meshes resolve through
// the imported mesh cache; a model not read yet draws nothing this time.

#include <array>
#include <optional>
#include <vector>

#include "base/math/vec3.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/import/imported_meshes.hpp"
#include "renderer/mesh_pass/mesh_frame.hpp"

namespace florn::renderer::scene3d {

struct Collection {
  std::vector<MeshDraw> meshes;  // in traversal order
  // Minimum and maximum corner; absent when nothing with vertices was drawn.
  std::optional<std::array<base::Vec3, 2>> bounds;
};

// Depth first from the root's children (the root is not drawn); hidden or
// missing nodes are skipped with their subtrees. A 2D scene, or one without
// its root, gives an empty collection.
[[nodiscard]] Collection collect(const domain::Scene& scene, import::ImportedMeshes& meshes);

}  // namespace florn::renderer::scene3d
