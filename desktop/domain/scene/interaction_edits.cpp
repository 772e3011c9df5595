/*
 * Applies the edits of a scene's prototype records and answers what each one replaced, removed or,
 * for an added interaction, the index used. Node edits go through `Scene::edit_node`, mostly with
 * two callbacks: one that reads the node and may refuse, and one that writes. The write callbacks
 * count on the first having passed, for example when they dereference a `Frame` without a null
 * test. The prototype device belongs to the scene and not to a node, so its edit is a `Scene`
 * member that takes no part in this.
 */
#include "domain/scene/interaction_edits.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "domain/scene/internal/setter_checks.hpp"

namespace florn::domain {

namespace {

constexpr float kMaxStickyOffset = ScrollPosition::Sticky::max_offset;

// `property` ends up in the refusal, as in "a group node does not store a scroll axis".
base::Result<void, SceneError> require_frame(const Node& node, std::string_view property) {
  if (node.data.get_if<Frame>() != nullptr) return {};
  return std::unexpected(internal::property_not_stored(node, property));
}

// Whether `start` lies strictly below `frame`: its parents are followed up
// until the frame is met. A missing node, a node without a parent or a
// chain longer than the scene has nodes (a parent cycle) ends the walk.
bool lies_strictly_below(const Scene& scene, const NodeId& start, const NodeId& frame) {
  const Node* node = scene.node(start);
  // A chain without a cycle visits each node at most once. With 4 nodes in the scene the walk may
  // take 5 steps, so only a cycle can use them all up.
  const std::size_t step_limit = scene.nodes().size() + 1;
  for (std::size_t steps = 0; node != nullptr && steps < step_limit; ++steps) {
    if (!node->parent) return false;
    // The first id compared is the parent of `start`, so a frame is not below itself.
    if (*node->parent == frame) return true;
    node = scene.node(*node->parent);
  }
  return false;
}

// The values are positional and must follow the field order of `FrameScrollBehaviour`. The scroll
// axis is not part of it; `set_frame_scroll` handles that alone.
FrameScrollBehaviour behaviour_of(const Frame& frame) {
  return FrameScrollBehaviour{frame.snap, frame.scrollbars, frame.bounce, frame.start};
}

}  // namespace

base::Result<std::uint64_t, SceneError> add_interaction(Scene& scene, const NodeId& id, std::uint64_t index,
                                                        Interaction interaction) {
  if (scene.kind() == SceneKind::ThreeD) {
    return std::unexpected(SceneError::NoInteractions{std::string(scene_kind_name(scene.kind()))});
  }
  if (id == scene.root()) return std::unexpected(SceneError::RootNode{});
  // Reads `interaction` by reference, so it has to run before the write callback moves it into the
  // list.
  const auto limits = [&](const Node&) -> base::Result<void, SceneError> {
    // Only an after-delay trigger has a wait to limit. The limit itself is allowed: 600000 passes
    // and 600001 is refused.
    if (const auto* delay = std::get_if<Trigger::AfterDelay>(&interaction.trigger.kind);
        delay != nullptr && delay->ms > Interaction::max_delay_ms) {
      return std::unexpected(SceneError::DelayTooLong{id, delay->ms, Interaction::max_delay_ms});
    }
    const std::uint32_t duration = interaction.transition.duration_ms;
    if (duration > Transition::max_duration_ms) {
      return std::unexpected(SceneError::TransitionTooLong{id, duration, Transition::max_duration_ms});
    }
    return {};
  };
  return scene.edit_node(id, limits, [&](Node& node) -> std::uint64_t {
    // The smaller value is picked in 64 bits before the cast, so a huge index cannot wrap where
    // `size_t` is narrower. Index 7 on a list of 2 becomes 2, the end.
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(index, node.interactions.size()));
    node.interactions.insert(node.interactions.begin() + static_cast<std::ptrdiff_t>(at), std::move(interaction));
    return at;
  });
}

base::Result<Interaction, SceneError> remove_interaction(Scene& scene, const NodeId& id, std::uint64_t index) {
  const auto in_range = [&](const Node& node) -> base::Result<void, SceneError> {
    // On an empty list this refuses index 0 too, which keeps the iterator below valid.
    if (index < node.interactions.size()) return {};
    return std::unexpected(SceneError::NoInteractionAt{id, index});
  };
  return scene.edit_node(id, in_range, [&](Node& node) {
    const auto at = node.interactions.begin() + static_cast<std::ptrdiff_t>(index);
    // Moved out before the erase, which destroys or overwrites that element.
    Interaction removed = std::move(*at);
    node.interactions.erase(at);
    return removed;
  });
}

base::Result<std::optional<ScrollAxis>, SceneError> set_frame_scroll(Scene& scene, const NodeId& id,
                                                                     std::optional<ScrollAxis> axis) {
  return scene.edit_node(id, [](const Node& node) { return require_frame(node, "a scroll axis"); },
      [&](Node& node) { return std::exchange(node.data.get_if<Frame>()->scroll, axis); });
}

base::Result<FrameScrollBehaviour, SceneError> set_frame_scroll_behaviour(Scene& scene, const NodeId& id,
                                                                          FrameScrollBehaviour behaviour) {
  // Runs before `id` is looked up, so a bad layer is reported first even if `id` is missing or is
  // not a frame. A start at the top skips the walk and leaves those cases to the write.
  if (const auto* layer = std::get_if<ScrollStart::Layer>(&behaviour.start.kind);
      layer != nullptr && !lies_strictly_below(scene, layer->node, id)) {
    return std::unexpected(SceneError::InvalidField{"scroll.start", "must name a descendant of the frame"});
  }
  return write_frame_scroll_behaviour(scene, id, std::move(behaviour));
}

base::Result<FrameScrollBehaviour, SceneError> write_frame_scroll_behaviour(Scene& scene, const NodeId& id,
                                                                            FrameScrollBehaviour behaviour) {
  return scene.edit_node(id, [](const Node& node) { return require_frame(node, "scroll behaviour"); },
      [&](Node& node) {
        Frame& frame = *node.data.get_if<Frame>();
        // Copied before the four assignments; afterwards the old values would be gone.
        FrameScrollBehaviour previous = behaviour_of(frame);
        frame.snap = behaviour.snap;
        frame.scrollbars = behaviour.scrollbars;
        frame.bounce = behaviour.bounce;
        frame.start = std::move(behaviour.start);
        return previous;
      });
}

base::Result<ScrollPosition, SceneError> set_scroll_position(Scene& scene, const NodeId& id,
                                                             ScrollPosition position) {
  // Only the sticky alternative has an offset, so the other positions pass without a check.
  if (const auto* sticky = std::get_if<ScrollPosition::Sticky>(&position.kind);
      sticky != nullptr && !internal::finite_within(sticky->offset, 0.0F, kMaxStickyOffset)) {
    return std::unexpected(SceneError::InvalidField{"scroll_position.offset", "must be finite and in 0..=10000"});
  }
  return scene.edit_node(id, [&](Node& node) { return std::exchange(node.scroll_position, std::move(position)); });
}

// Both checks come before the exchange, so a refused device leaves the current one in place. The
// scene kind is tested first, so in a 3D scene the device's own fields are not looked at.
base::Result<PrototypeDevice, SceneError> Scene::set_prototype_device(PrototypeDevice device) {
  if (kind_ == SceneKind::ThreeD) {
    return std::unexpected(SceneError::InvalidField{"prototype_device", "requires a 2D scene"});
  }
  if (const auto field = device.invalid_field()) {
    return std::unexpected(SceneError::InvalidField{
        std::string(*field),
        "unknown model/finish or unsupported background (colour channels must be finite and in 0..=1)"});
  }
  return std::exchange(prototype_device_, std::move(device));
}

base::Result<PrototypeDevice, SceneError> set_prototype_device(Scene& scene, PrototypeDevice device) {
  return scene.set_prototype_device(std::move(device));
}

}  // namespace florn::domain
