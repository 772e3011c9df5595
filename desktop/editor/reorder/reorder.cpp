/*
 * Computes the new child order for a set of selected layers, then turns it into the moves that
 * produce it. `reorder_moves` collects the parents of the selected nodes, asks `reordered` for
 * each parent's target order, and replays the moves on a working copy of the child list so that
 * every index fits the list as it stands at that point. The moves therefore have to be applied in
 * the order returned.
 */
#include "editor/reorder/reorder.hpp"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>

namespace florn::renderer::window::reorder {

namespace {

bool holds(const std::set<domain::NodeId>& set, const domain::NodeId& id) { return set.contains(id); }

}  // namespace

std::vector<domain::NodeId> reordered(std::span<const domain::NodeId> children,
                                      std::span<const domain::NodeId> selected, Direction direction) {
  const std::set<domain::NodeId> chosen(selected.begin(), selected.end());
  std::vector<domain::NodeId> order(children.begin(), children.end());
  switch (direction) {
    case Direction::BringForward:
      // Walking down from the top lets a selected run shift together: ABC with A and B gives ACB,
      // then CAB. The swap needs an unselected neighbour above, so a run already on top stays put;
      // an empty list never enters the loop.
      for (std::size_t i = order.size(); i-- > 1;) {
        if (holds(chosen, order[i - 1]) && !holds(chosen, order[i])) std::swap(order[i - 1], order[i]);
      }
      return order;
    case Direction::SendBackward:
      for (std::size_t i = 1; i < order.size(); ++i) {
        if (holds(chosen, order[i]) && !holds(chosen, order[i - 1])) std::swap(order[i - 1], order[i]);
      }
      return order;
    case Direction::BringToFront:
      std::stable_partition(order.begin(), order.end(), [&](const domain::NodeId& id) { return !holds(chosen, id); });
      return order;
    case Direction::SendToBack:
      std::stable_partition(order.begin(), order.end(), [&](const domain::NodeId& id) { return holds(chosen, id); });
      return order;
  }
  std::unreachable();
}

std::vector<domain::command::Command> reorder_moves(const domain::Scene& scene,
                                                    std::span<const domain::NodeId> selected, Direction direction) {
  const std::set<domain::NodeId> chosen(selected.begin(), selected.end());
  // Each parent once, in the order its first selected child appears.
  std::vector<domain::NodeId> parents;
  for (const domain::NodeId& id : selected) {
    const domain::Node* node = scene.node(id);
    if (node == nullptr || !node->parent) continue;
    if (std::find(parents.begin(), parents.end(), *node->parent) == parents.end()) parents.push_back(*node->parent);
  }

  std::vector<domain::command::Command> moves;
  for (const domain::NodeId& parent_id : parents) {
    const domain::Node* parent = scene.node(parent_id);
    if (parent == nullptr) continue;
    const std::vector<domain::NodeId> order = reordered(parent->children, selected, direction);
    std::vector<std::pair<std::size_t, domain::NodeId>> targets;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (holds(chosen, order[i])) targets.emplace_back(i, order[i]);
    }
    // Moving towards the front is walked from the front, so that each move
    // leaves the places still to be filled where the list says.
    if (direction == Direction::BringForward || direction == Direction::BringToFront) {
      // For ABCD with A and B going forward the target is CABD: B to 2, then A to 1. The other way
      // round, A to 1 and then B to 2 would end in ACBD.
      std::reverse(targets.begin(), targets.end());
    }
    std::vector<domain::NodeId> working = parent->children;
    for (const auto& [index, id] : targets) {
      const auto at = std::find(working.begin(), working.end(), id);
      const auto current = static_cast<std::size_t>(at - working.begin());
      if (current == index) continue;
      working.erase(at);
      // The index counts places with the node already taken out, hence the erase first.
      working.insert(working.begin() + static_cast<std::ptrdiff_t>(index), id);
      moves.emplace_back(domain::command::ReparentNode{scene.id(), id, parent_id, index});
    }
  }
  return moves;
}

}  // namespace florn::renderer::window::reorder
