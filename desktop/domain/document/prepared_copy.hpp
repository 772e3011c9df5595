#pragma once
// `PreparedCopy`: a node subtree copied out of a scene with fresh ids, ready
// to be inserted under `parent` of scene `scene`. Made by
// `Document::prepare_copy` and `prepare_duplicate`; the insert-copy edit
// carries it.

#include <cstdint>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"

namespace florn::domain {

struct PreparedCopy {
  // Depth-first pre-order, the copy's root first. Parents, children and the
  // interaction targets inside the copy already name the new ids.
  std::vector<Node> nodes;
  SceneId scene;  // the scene the copy goes into
  NodeId root;    // the new id of the copied node
  NodeId parent;  // the target scene's node the root hangs from
  // Where among the parent's children the root goes.
  std::uint64_t index = 0;

  friend bool operator==(const PreparedCopy&, const PreparedCopy&) = default;
};

}  // namespace florn::domain
