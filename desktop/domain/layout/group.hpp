#pragma once
// Grouping and ungrouping positions: `enclose` says where a new group goes
// and where its members sit inside it so that nothing moves on the canvas;
// `release` gives a group's members their positions in the group's parent.

#include <optional>
#include <span>
#include <vector>

#include "domain/layout/item.hpp"
#include "domain/layout/node_position.hpp"

namespace florn::domain::layout::group {

struct Enclosure {
  // One per item, in the given order, relative to the group.
  std::vector<NodePosition> members;
  // Where the group goes, in the parent's space.
  float origin_x = 0.0F;
  float origin_y = 0.0F;

  friend bool operator==(const Enclosure&, const Enclosure&) = default;
};

// The group's origin is the least start corner over the items; none when
// that is not finite on an axis (an empty list included).
[[nodiscard]] std::optional<Enclosure> enclose(std::span<const Item> items);

// Each member's position plus the group's; the group's rotation and scale
// are not applied (ungrouping a rotated or scaled group is refused before).
[[nodiscard]] std::vector<NodePosition> release(std::span<const NodePosition> members, float group_x, float group_y);

}  // namespace florn::domain::layout::group
