#include "domain/layout/group.hpp"

#include <cmath>
#include <limits>

namespace florn::domain::layout::group {

namespace {

// The least of the values seen; a not-a-number value poisons the result, so
// that an item without a usable corner gives no enclosure.
struct Least {
  float value = std::numeric_limits<float>::infinity();

  void see(float candidate) {
    if (std::isnan(value)) return;
    if (std::isnan(candidate) || candidate < value) value = candidate;
  }
};

}  // namespace

std::optional<Enclosure> enclose(std::span<const Item> items) {
  Least x;
  Least y;
  for (const Item& item : items) {
    x.see(item.frame.x + item.frame.origin.x);
    y.see(item.frame.y + item.frame.origin.y);
  }
  if (!std::isfinite(x.value) || !std::isfinite(y.value)) return std::nullopt;

  Enclosure enclosure{{}, x.value, y.value};
  enclosure.members.reserve(items.size());
  for (const Item& item : items) {
    enclosure.members.push_back(NodePosition{item.node, item.frame.x - x.value, item.frame.y - y.value});
  }
  return enclosure;
}

std::vector<NodePosition> release(std::span<const NodePosition> members, float group_x, float group_y) {
  std::vector<NodePosition> out;
  out.reserve(members.size());
  for (const NodePosition& member : members) {
    out.push_back(NodePosition{member.node, member.x + group_x, member.y + group_y});
  }
  return out;
}

}  // namespace florn::domain::layout::group
