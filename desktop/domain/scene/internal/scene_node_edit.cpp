/*
 * Looks a node up in both of the container's structures, and swaps a scene's device by rebuilding
 * the scene around its existing nodes.
 */
#include "domain/scene/internal/scene_node_edit.hpp"

#include <utility>

namespace florn::domain::internal {

const Node* stored_node(const Scene& scene, const NodeId& id) {
  const OrderedNodes& nodes = scene.nodes();
  const base::Shared<Node>* in_shard = nodes.get_shared(id);
  if (in_shard == nullptr) return nullptr;
  const OrderedNodes::Location where = nodes.locate(id);
  // Identity is compared, not content: two equal but separate records count as absent.
  if (!where.found || !same_object(*in_shard, nodes.order().at(where).node)) return nullptr;
  return &**in_shard;
}

PrototypeDevice replace_prototype_device(Scene& scene, PrototypeDevice device) {
  // Taken first, because the assignment below replaces the scene's device.
  PrototypeDevice previous = scene.prototype_device();
  scene = Scene(scene.id(), scene.name(), scene.kind(), scene.camera(), std::move(device), scene.root(),
                scene.nodes());
  return previous;
}

}  // namespace florn::domain::internal
