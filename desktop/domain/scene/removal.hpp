#pragma once
// `Removal`: what `Scene::remove` took out and what `Scene::restore` needs
// to put it back — the removed records, the parent they hung from and the
// place the subtree's root held among its siblings.

#include <cstdint>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"

namespace florn::domain {

struct Removal {
  // The removed subtree in depth-first pre-order, its root first; each
  // record as it was, `parent` and `children` included.
  std::vector<Node> nodes;
  NodeId parent;
  // The root's first place in the parent's children; 0 when the parent did
  // not list it.
  std::uint64_t position = 0;
  friend bool operator==(const Removal&, const Removal&) = default;
};

}  // namespace florn::domain
