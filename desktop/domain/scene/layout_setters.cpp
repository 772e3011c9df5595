/*
 * Replaces one layout setting of a node through `Scene::edit_node` and answers the value it
 * replaced. Where a value has a validity check, that check runs before the scene is consulted, so
 * a bad value is reported even for an id the scene does not hold.
 */
#include "domain/scene/layout_setters.hpp"

#include <utility>

#include "domain/scene/internal/setter_checks.hpp"

namespace florn::domain {

base::Result<std::optional<AutoLayout>, SceneError> set_auto_layout(Scene& scene, const NodeId& id,
                                                                    std::optional<AutoLayout> auto_layout) {
  FLORN_TRY_VOID(internal::number_check(!auto_layout || auto_layout->is_valid(), "an auto layout measurement"));
  const auto frame_only = [](const Node& node) -> base::Result<void, SceneError> {
    if (node.data.get_if<Frame>() != nullptr) return {};
    return std::unexpected(internal::property_not_stored(node, "an auto layout"));
  };
  return scene.edit_node(id, frame_only, [&](Node& node) {
    // Dereferences without a null test, relying on `frame_only` having refused every node whose
    // payload is not a `Frame`.
    return std::exchange(node.data.get_if<Frame>()->auto_layout, std::move(auto_layout));
  });
}

base::Result<Sizing, SceneError> set_sizing(Scene& scene, const NodeId& id, Sizing sizing) {
  FLORN_TRY_VOID(internal::number_check(sizing.is_valid(), "a sizing bound"));
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.sizing, sizing); });
}

// There is no value check here, so a refusal can come only from `edit_node`.
base::Result<LayoutPosition, SceneError> set_layout_position(Scene& scene, const NodeId& id,
                                                             LayoutPosition position) {
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.layout_position, position); });
}

}  // namespace florn::domain
