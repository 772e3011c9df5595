#pragma once
// `NodeHandle`: a node's selection handle in the open scene, as the
// selection answers it and the canvas hovers it. The tools that make and
// read handles are in canvas_tools.hpp.

#include <optional>

#include "domain/scene/ids.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/pick/pick.hpp"

namespace florn::renderer::window {

// A node's selection handle in the open scene: its hit record with the
// world transform in a 2D scene, its pick bounds in a 3D scene.
struct NodeHandle {
  domain::NodeId node;
  std::optional<hit::Hit> flat;
  std::optional<pick::WorldBox> spatial;
};

}  // namespace florn::renderer::window
