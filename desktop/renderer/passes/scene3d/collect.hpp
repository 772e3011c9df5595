#pragma once
// `scene3d::collect`: a 3D scene as the flat list of mesh instances the 3D
// frame, picking and camera fitting work on, in traversal order, with the
// world-space bounds of everything drawn. The tree is walked without
// recursion, each node once, so a deep or broken tree cannot exhaust the
// stack or loop.

#include <optional>
#include <vector>

#include "domain/scene/scene.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/passes/mesh_pass/mesh_frame.hpp"

namespace florn::renderer::scene3d {

struct Collection {
  std::vector<MeshDraw> instances;
  std::optional<pick::WorldBox> bounds;  // none when nothing with vertices was drawn
};

// Parents before children, children in stored order, from the root's
// children (the root is not drawn). Hidden or missing nodes are skipped
// with their subtrees; a parametric mesh is one instance, an imported model
// one per part, and a model not read (yet) draws nothing this time while
// its children still draw. Base colours arrive in linear light. A 2D scene
// or a missing root collects nothing.
[[nodiscard]] Collection collect(const domain::Scene& scene, import::ImportedMeshes& meshes);

}  // namespace florn::renderer::scene3d
