/*
 * Changes one property of a node at a time, always through `Scene::edit_node`. Checks that need
 * only the new value or the scene's kind run first and return early, so a refused value never
 * reaches the edit. Checks that need the node itself are passed to `edit_node` beside the edit.
 * Apart from `set_source`, the setters hand back what the property held before.
 */
#include "domain/scene/node_setters.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/text/format.hpp"
#include "domain/scene/internal/setter_checks.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain {

base::Result<bool, SceneError> set_locked(Scene& scene, const NodeId& id, bool locked) {
  // `std::exchange` stores the new value and returns the old one in a single step, which becomes
  // the result of the edit.
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.locked, locked); });
}

base::Result<bool, SceneError> set_visible(Scene& scene, const NodeId& id, bool visible) {
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.visible, visible); });
}

base::Result<std::string, SceneError> set_name(Scene& scene, const NodeId& id, std::string name) {
  // Has to come before the edit, whose lambda moves `name` away. For the same reason that lambda
  // is good for one run only.
  FLORN_TRY_VOID(internal::utf8_check(name, "name"));
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.name, std::move(name)); });
}

base::Result<float, SceneError> set_opacity(Scene& scene, const NodeId& id, float opacity) {
  FLORN_TRY_VOID(internal::number_check(internal::finite_within(opacity, 0.0F, 1.0F), "an opacity"));
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.opacity, opacity); });
}

base::Result<BlendMode, SceneError> set_blend_mode(Scene& scene, const NodeId& id, BlendMode mode) {
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.blend_mode, mode); });
}

base::Result<std::vector<Effect>, SceneError> set_effects(Scene& scene, const NodeId& id,
                                                          std::vector<Effect> effects) {
  // The count is checked before the effects are looked at one by one. An empty stack passes both
  // checks.
  FLORN_TRY_VOID(internal::number_check(effects.size() <= max_node_effects, "an effect stack that deep"));
  FLORN_TRY_VOID(internal::number_check(
      std::ranges::all_of(effects, [](const Effect& effect) { return effect.is_valid(); }), "an effect value"));
  // An empty stack is let through in a 3D scene, so effects can be cleared there. Two valid
  // effects are refused with the text "2 effect(s)".
  if (scene.kind() == SceneKind::ThreeD && !effects.empty()) {
    return std::unexpected(
        SceneError::NotDrawnIn3d{id, "an effect", fmt::format("{} effect(s)", effects.size())});
  }
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.effects, std::move(effects)); });
}

base::Result<bool, SceneError> set_mask(Scene& scene, const NodeId& id, bool mask) {
  // Depends on the node's kind and not on `mask`, so clearing the mask of a text is refused just
  // like setting it.
  const auto carries_mask = [](const Node& node) -> base::Result<void, SceneError> {
    const NodeKind kind = node.data.node_kind();
    if (kind == NodeKind::Group || kind == NodeKind::Frame || kind == NodeKind::Path) return {};
    return std::unexpected(internal::property_not_stored(node, "a mask"));
  };
  return scene.edit_node(id, carries_mask, [&](Node& node) { return std::exchange(node.mask, mask); });
}

base::Result<std::vector<ExportSetting>, SceneError> set_node_exports(Scene& scene, const NodeId& id,
                                                                      std::vector<ExportSetting> exports) {
  if (!exports::exports_are_valid(exports)) return std::unexpected(SceneError::InvalidExports{});
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.exports, std::move(exports)); });
}

base::Result<std::optional<StyleId>, SceneError> set_style(Scene& scene, const NodeId& id, StyleKind kind,
                                                           StyleId style) {
  // Refused for all style kinds before the node is looked at, so in a 3D scene this error comes
  // ahead of the one for a slot the node lacks.
  if (scene.kind() == SceneKind::ThreeD) {
    return std::unexpected(
        SceneError::NotDrawnIn3d{id, std::string(style_slot_phrase(kind)), fmt::format("style {}", style)});
  }
  // Captures the style kind, because the answer depends on the pair: a node kind may wear one kind
  // of style and not another.
  const auto slot_check = [kind](const Node& node) -> base::Result<void, SceneError> {
    if (node_may_wear(node.data.node_kind(), kind)) return {};
    return std::unexpected(internal::property_not_stored(node, style_slot_phrase(kind)));
  };
  return scene.edit_node(id, slot_check, [&](Node& node) { return node.styles.set(kind, style); });
}

base::Result<std::optional<StyleId>, SceneError> clear_style(Scene& scene, const NodeId& id, StyleKind kind) {
  // Has neither the scene check nor the slot check of `set_style`, so a clear is not refused for
  // those reasons.
  return scene.edit_node(id, [&](Node& node) { return node.styles.clear(kind); });
}

base::Result<void, SceneError> set_source(Scene& scene, const NodeId& id,
                                          std::map<std::string, std::string> source) {
  // Replaces the whole map instead of merging, so keys missing from `source` are gone afterwards,
  // and the old map is not returned.
  return scene.edit_node(id, [&](Node& node) { node.source = std::move(source); });
}

}  // namespace florn::domain
