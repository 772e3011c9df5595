/*
 * Turns an imported node list into one batch of insert commands. Each node gets a fresh id and
 * each insert names its parent by the new id, so `nodes` must not be empty, must start with the
 * root and must list parents before their children.
 */
#include <map>
#include <utility>

#include "application/svg/import_svg.hpp"

namespace florn::application::svg {

SvgPlacement ImportedSvg::placement(const domain::SceneId& scene, const domain::NodeId& parent, std::uint64_t index,
                                    const std::string& name, float x, float y) const {
  std::map<domain::NodeId, domain::NodeId> fresh;
  for (const domain::Node& node : nodes) fresh.emplace(node.id, domain::NodeId::fresh());

  std::map<domain::NodeId, std::uint64_t> inserted_under;
  domain::command::Batch batch;
  batch.commands.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    domain::Node node = nodes[i];
    node.id = fresh.at(node.id);
    domain::NodeId target = parent;
    std::uint64_t position = index;
    if (node.parent) {
      target = fresh.at(*node.parent);
      // Counts up from 0 for each parent, so siblings keep the order they have in `nodes`.
      position = inserted_under[target]++;
    }
    // Links still hold the import's old ids; the insert's own target and position replace them.
    node.children.clear();
    node.parent.reset();
    if (i == 0) {
      node.name = name;
      node.transform.translation.x = x + node.transform.translation.x;
      node.transform.translation.y = y + node.transform.translation.y;
    }
    batch.commands.emplace_back(domain::command::InsertNode{scene, target, position, std::move(node)});
  }
  return SvgPlacement{domain::command::Command(std::move(batch)), fresh.at(nodes.front().id)};
}

}  // namespace florn::application::svg
