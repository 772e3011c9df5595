/*
 * Works out new node positions on one axis at a time, leaving the other coordinate as it was.
 * `aligned` gathers the common bounds of all boxes and hands them to `aligned_within`;
 * `distributed` sorts a copy by start corner and walks a cursor through the interior boxes. Both
 * compute where a box's start corner should go and pass that to `answer_if_moved`, which converts
 * it to a node position and drops items that stay put.
 */
#include "domain/layout/alignment.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

namespace florn::domain::layout::align {

namespace {

enum class Axis { X, Y };

Axis axis_of(Align align) {
  switch (align) {
    case Align::Left:
    case Align::HorizontalCenter:
    case Align::Right:
      return Axis::X;
    case Align::Top:
    case Align::VerticalCenter:
    case Align::Bottom:
      return Axis::Y;
  }
  // Reaching this is undefined behaviour, so `align` must hold one of the enumerators.
  std::unreachable();
}

Axis axis_of(Distribute distribute) {
  switch (distribute) {
    case Distribute::Horizontally:
      return Axis::X;
    case Distribute::Vertically:
      return Axis::Y;
  }
  std::unreachable();
}

// An item's position, origin component and extent on one axis.
struct AxisView {
  float position;
  // Offset from the node's position to its box, so position + origin is the start corner.
  float origin;
  float size;
};

AxisView on_axis(const ResolvedFrame& frame, Axis axis) {
  if (axis == Axis::X) return AxisView{frame.x, frame.origin.x, frame.width};
  return AxisView{frame.y, frame.origin.y, frame.height};
}

// The position that puts the box's start corner (not the node's origin) at
// `target`, evaluated in this order so that results match to the bit.
float position_for(AxisView view, float target) { return (view.position - (view.origin + view.position)) + target; }

// Not-a-number always counts as a change.
bool moved(const ResolvedFrame& frame, float x, float y) { return !(x == frame.x) || !(y == frame.y); }

// Answers the item when placing its box at `target` on `axis` moves it.
void answer_if_moved(const Item& item, Axis axis, float target, std::vector<NodePosition>& out) {
  float x = item.frame.x;
  float y = item.frame.y;
  (axis == Axis::X ? x : y) = position_for(on_axis(item.frame, axis), target);
  if (moved(item.frame, x, y)) out.push_back(NodePosition{item.node, x, y});
}

// A key whose integer order is the IEEE total order of f32 (-0 before +0).
std::int32_t total_order_key(float value) {
  // Negative floats grow in magnitude as their bits grow, so their integer order is reversed;
  // flipping all bits but the sign turns it round, putting -2 below -1. Not-a-number values get a
  // fixed place too, giving the sort the consistent ordering it requires, which a plain float `<`
  // would not.
  const auto bits = std::bit_cast<std::int32_t>(value);
  return bits < 0 ? bits ^ std::numeric_limits<std::int32_t>::max() : bits;
}

}  // namespace

std::vector<NodePosition> aligned(std::span<const Item> items, Align align) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first box replaces every bound, and an empty list leaves min above
  // max.
  Rect bounds{inf, inf, -inf, -inf};
  for (const Item& item : items) {
    const float start_x = item.frame.x + item.frame.origin.x;
    const float start_y = item.frame.y + item.frame.origin.y;
    const float end_x = start_x + item.frame.width;
    const float end_y = start_y + item.frame.height;
    // Written so that a not-a-number corner replaces the bound.
    if (!(bounds.min_x < start_x)) bounds.min_x = start_x;
    if (!(bounds.min_y < start_y)) bounds.min_y = start_y;
    if (!(bounds.max_x > end_x)) bounds.max_x = end_x;
    if (!(bounds.max_y > end_y)) bounds.max_y = end_y;
  }
  // Negated so that a not-a-number bound also ends here. Both axes are checked, even though the
  // alignment uses only one.
  if (!(bounds.min_x <= bounds.max_x) || !(bounds.min_y <= bounds.max_y)) return {};
  return aligned_within(items, bounds, align);
}

std::vector<NodePosition> aligned_within(std::span<const Item> items, Rect within, Align align) {
  const Axis axis = axis_of(align);
  const float min = axis == Axis::X ? within.min_x : within.min_y;
  const float max = axis == Axis::X ? within.max_x : within.max_y;
  std::vector<NodePosition> out;
  for (const Item& item : items) {
    const float size = on_axis(item.frame, axis).size;
    float target = 0.0F;
    switch (align) {
      case Align::Left:
      case Align::Top:
        target = min;
        break;
      case Align::HorizontalCenter:
      case Align::VerticalCenter:
        // The start corner that centres the box: bounds 0 to 50 and size 10 give 25 - 5 = 20.
        target = (min + max) * 0.5F - size * 0.5F;
        break;
      case Align::Right:
      case Align::Bottom:
        target = max - size;
        break;
    }
    answer_if_moved(item, axis, target, out);
  }
  return out;
}

std::vector<NodePosition> distributed(std::span<const Item> items, Distribute distribute) {
  // With fewer than three there is no interior box to move; this also keeps `front()` and the
  // division by size - 1 valid.
  if (items.size() < 3) return {};
  const Axis axis = axis_of(distribute);
  std::vector<Item> sorted(items.begin(), items.end());
  std::stable_sort(sorted.begin(), sorted.end(), [axis](const Item& a, const Item& b) {
    const AxisView va = on_axis(a.frame, axis);
    const AxisView vb = on_axis(b.frame, axis);
    return total_order_key(va.position + va.origin) < total_order_key(vb.position + vb.origin);
  });

  const AxisView first = on_axis(sorted.front().frame, axis);
  const AxisView last = on_axis(sorted.back().frame, axis);
  const float span_start = first.position + first.origin;
  // The end of the box that starts last, which need not be the furthest end if an earlier box is
  // longer.
  const float span_end = last.position + last.origin + last.size;
  // Negative zero is the exact identity of float addition: a sum of only -0 sizes stays -0, where
  // starting from +0 would give +0.
  float total = -0.0F;
  for (const Item& item : sorted) total += on_axis(item.frame, axis).size;
  // For three boxes of size 10 spanning 0 to 100: (100 - 30) / 2 = 35.
  const float gap = (span_end - span_start - total) / static_cast<float>(sorted.size() - 1);

  std::vector<NodePosition> out;
  // Start corner for the next box: 0 + 10 + 35 = 45 in that example.
  float cursor = first.position + first.origin + first.size + gap;
  for (std::size_t i = 1; i + 1 < sorted.size(); ++i) {
    answer_if_moved(sorted[i], axis, cursor, out);
    // Advances whether or not the box was answered, since later boxes depend on its place.
    cursor = cursor + on_axis(sorted[i].frame, axis).size + gap;
  }
  return out;
}

}  // namespace florn::domain::layout::align
