#pragma once
// `LayoutChange`: what changed in a scene since its layout was resolved, so
// that `Resolved::update` reruns the layout over the affected nodes only.

#include <cstdint>

#include "domain/scene/ids.hpp"

namespace florn::domain::layout {

struct LayoutChange {
  enum class Kind : std::uint8_t {
    // The node changed but kept its sizing and layout position (content,
    // size, transform and the like).
    NodeChanged,
    // The node's part in its parent's layout changed: sizing, visibility or
    // layout position.
    FlowChanged,
    // Resolve everything again; `node` is not used.
    SceneChanged,
  };

  Kind kind = Kind::NodeChanged;
  NodeId node;

  friend bool operator==(const LayoutChange&, const LayoutChange&) = default;
};

}  // namespace florn::domain::layout
