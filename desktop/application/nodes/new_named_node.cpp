/*
 * Default-constructs the node, then sets its id and moves the caller's name and payload into it.
 */
#include "application/nodes/new_named_node.hpp"

#include <utility>

namespace florn::application {

domain::Node new_named_node(std::string name, domain::NodeData data) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = std::move(name);
  node.data = std::move(data);
  return node;
}

}  // namespace florn::application
