#pragma once
// `Item`: a node with the frame the layout resolved for it, as align,
// distribute and group read it. Its box runs from the start corner
// (x + origin x, y + origin y) to that corner plus (width, height), in the
// parent's space.

#include "domain/layout/resolved_frame.hpp"
#include "domain/scene/ids.hpp"

namespace florn::domain::layout {

struct Item {
  NodeId node;
  ResolvedFrame frame;

  friend bool operator==(const Item&, const Item&) = default;
};

}  // namespace florn::domain::layout
