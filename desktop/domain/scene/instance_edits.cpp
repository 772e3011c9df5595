/*
 * Implements three edits of a scene-instance node, each passing `Scene::edit_node` a check and a
 * change. The check refuses nodes of another kind, and the change relies on that when it reaches
 * into the instance. Each edit answers with what was there before.
 */
#include "domain/scene/instance_edits.hpp"

#include <utility>

#include "domain/scene/internal/setter_checks.hpp"

namespace florn::domain {

namespace {

base::Result<void, SceneError> require_instance(const Node& node) {
  if (node.data.get_if<SceneInstance>() != nullptr) return {};
  return std::unexpected(internal::property_not_stored(node, "an instanced scene"));
}

// Dereferences without a null test, so it may only be called on a node that `require_instance` has
// accepted.
SceneInstance& instance_of(Node& node) { return *node.data.get_if<SceneInstance>(); }

}  // namespace

base::Result<std::optional<OverrideValue>, SceneError> set_override(Scene& scene, const NodeId& id,
                                                                    OverridePath path, OverrideValue value) {
  // Value and path are tested before the node is looked up, so a bad value is reported even when
  // the id is unknown.
  FLORN_TRY_VOID(internal::number_check(value.is_valid(), "an override value"));
  FLORN_TRY_VOID(internal::number_check(!path.empty() && path.size() <= 2, "an override path"));
  const auto check = [&](const Node& node) -> base::Result<void, SceneError> {
    FLORN_TRY_VOID(require_instance(node));
    const Overrides& table = node.data.get_if<SceneInstance>()->overrides;
    // The pair lookup only runs once the table is full.
    const bool room = table.size() < max_instance_overrides || table.get(path, value.key()) != nullptr;
    // With 1023 entries a new pair still fits and makes 1024; from then on only a pair already in
    // the table passes.
    return internal::number_check(room, "an override count");
  };
  // `path` and `value` are moved from here, so the check, which reads both, has to run first.
  return scene.edit_node(id, check, [&](Node& node) {
    return instance_of(node).overrides.set(std::move(path), std::move(value));
  });
}

base::Result<std::optional<OverrideValue>, SceneError> clear_override(Scene& scene, const NodeId& id,
                                                                      std::span<const NodeId> path,
                                                                      OverrideKey key) {
  return scene.edit_node(id, require_instance,
                         [&](Node& node) { return instance_of(node).overrides.clear(path, key); });
}

base::Result<SceneId, SceneError> swap_instance(Scene& scene, const NodeId& id, SceneId main) {
  return scene.edit_node(id, require_instance,
                         [&](Node& node) { return std::exchange(instance_of(node).scene, main); });
}

}  // namespace florn::domain
