#pragma once
// The write path every node setter shares: find the stored node, let a
// check refuse with nothing changed, then change a writable record through
// the container's node edit (copy on write, index upkeep, a fresh stamp).
// `edit_scene_node` is the entry; `replace_prototype_device` is the one
// scene-wide write, which leaves the nodes and their stamp alone.

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "base/error/error.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/scene/scene_nodes.hpp"

namespace florn::domain::internal {

// The node under `id` when the order and its shard hold it as one record;
// null otherwise, and the node then counts as not in the scene.
[[nodiscard]] const Node* stored_node(const Scene& scene, const NodeId& id);

// Runs `write` on the scene's node container with the scene's own hold on
// it released, so pieces only this scene holds are changed in place. The
// scene gets the container back however `write` ends.
template <typename Write>
  requires std::invocable<Write, OrderedNodes&>
auto write_nodes(Scene& scene, Write&& write) {
  struct Rebuild {
    Scene& scene;
    SceneId id;
    std::string name;
    SceneKind kind;
    SceneCamera camera;
    PrototypeDevice device;
    NodeId root;
    OrderedNodes nodes;
    ~Rebuild() { scene = Scene(id, std::move(name), kind, std::move(camera), std::move(device), root, nodes); }
  };
  Rebuild rebuild{scene,         scene.id(),           scene.name(), scene.kind(), scene.camera(),
                  scene.prototype_device(), scene.root(), scene.nodes()};
  // A copy of one shared empty container stands in meanwhile, so the
  // stand-in costs no seed and no stamp.
  static const OrderedNodes stand_in;
  scene = Scene(rebuild.id, {}, rebuild.kind, rebuild.camera, {}, rebuild.root, stand_in);
  return std::invoke(std::forward<Write>(write), rebuild.nodes);
}

// The node setter protocol. `NodeNotFound` with `id` when the node is not
// stored; `check` (const Node&) -> Result<void, SceneError> may refuse with
// nothing changed; then `change` (Node&) writes on a writable record, the
// container's indexes follow and the stamp is renewed, and the answer is
// what `change` answered.
template <typename Check, typename Change>
  requires std::invocable<Check, const Node&> && std::invocable<Change, Node&>
[[nodiscard]] base::Result<std::invoke_result_t<Change, Node&>, SceneError> edit_scene_node(Scene& scene,
                                                                                            const NodeId& id,
                                                                                            Check&& check,
                                                                                            Change&& change) {
  using Answer = std::invoke_result_t<Change, Node&>;
  const Node* stored = stored_node(scene, id);
  if (stored == nullptr) return std::unexpected(SceneError::NodeNotFound{id});
  FLORN_TRY_VOID(std::invoke(std::forward<Check>(check), *stored));
  return write_nodes(scene, [&](OrderedNodes& nodes) -> base::Result<Answer, SceneError> {
    if constexpr (std::is_void_v<Answer>) {
      nodes.edit(id, std::forward<Change>(change));
      return {};
    } else {
      return std::move(*nodes.edit(id, std::forward<Change>(change)));
    }
  });
}

// The same without a check.
template <typename Change>
  requires std::invocable<Change, Node&>
[[nodiscard]] base::Result<std::invoke_result_t<Change, Node&>, SceneError> edit_scene_node(Scene& scene,
                                                                                            const NodeId& id,
                                                                                            Change&& change) {
  return edit_scene_node(
      scene, id, [](const Node&) { return base::Result<void, SceneError>(); }, std::forward<Change>(change));
}

// Swaps the scene's prototype device for `device` and answers the previous
// one. The nodes, and so the stamp, are left as they are.
[[nodiscard]] PrototypeDevice replace_prototype_device(Scene& scene, PrototypeDevice device);

}  // namespace florn::domain::internal
