#pragma once
// `NodePosition`: a node with a new translation in the space of the parent
// that the operation producing it names.

#include "domain/scene/ids.hpp"

namespace florn::domain::layout {

struct NodePosition {
  NodeId node;
  float x = 0.0F;
  float y = 0.0F;

  friend bool operator==(const NodePosition&, const NodePosition&) = default;
};

}  // namespace florn::domain::layout
