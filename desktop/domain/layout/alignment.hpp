#pragma once
// Align and distribute: new positions that line a selection of boxes up
// along an edge or centre line, or spread them evenly along an axis. The
// boxes are the resolved frames of nodes under one parent (the caller makes
// sure of that); nothing here reads or changes a scene. Only items that
// actually move are answered, so an empty answer means nothing to record.

#include <span>
#include <vector>

#include "domain/layout/align.hpp"
#include "domain/layout/item.hpp"
#include "domain/layout/node_position.hpp"

namespace florn::domain::layout::align {

// A rectangle by its minimum and maximum corners.
struct Rect {
  float min_x = 0.0F;
  float min_y = 0.0F;
  float max_x = 0.0F;
  float max_y = 0.0F;
};

// Aligns the items within their common bounds; empty for an empty list or
// when a bound is not a number.
[[nodiscard]] std::vector<NodePosition> aligned(std::span<const Item> items, Align align);

// Aligns each item's box (not its origin) within `within`, in item order.
[[nodiscard]] std::vector<NodePosition> aligned_within(std::span<const Item> items, Rect within, Align align);

// Spreads the boxes so that the gaps between neighbours are equal, keeping
// the first and last box (by start corner) in place; the interior items that
// move are answered in box order. Fewer than three items answer nothing. The
// gap may come out negative, so that boxes overlap evenly.
[[nodiscard]] std::vector<NodePosition> distributed(std::span<const Item> items, Distribute distribute);

}  // namespace florn::domain::layout::align
