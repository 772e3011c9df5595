#pragma once
// The edits of a scene's prototype records: a node's interactions, a
// frame's scroll axis and scroll behaviour, a node's scroll position and
// the scene's prototype device. Node edits follow the shared node edit of
// node_setters.hpp; checks that need no node record run before any write,
// so a refused edit copies nothing.

#include <cstdint>
#include <optional>

#include "base/error/error.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"

namespace florn::domain {

// In this order: a 3D scene carries none (`NoInteractions`), nor does the
// root (`RootNode`); the lookup; an after-delay trigger waits at most
// 600000 ms (`DelayTooLong`) and a transition lasts at most 10000 ms
// (`TransitionTooLong`). Inserts at `index`, or appends when it is past the
// end; answers the index used.
[[nodiscard]] base::Result<std::uint64_t, SceneError> add_interaction(Scene& scene, const NodeId& id,
                                                                      std::uint64_t index, Interaction interaction);

// Takes the interaction at `index` out and answers it; an index past the
// list is `NoInteractionAt`.
[[nodiscard]] base::Result<Interaction, SceneError> remove_interaction(Scene& scene, const NodeId& id,
                                                                       std::uint64_t index);

// Frames only (`PropertyNotStored`, "a scroll axis"); none stops scrolling.
// Answers the previous axis.
[[nodiscard]] base::Result<std::optional<ScrollAxis>, SceneError> set_frame_scroll(Scene& scene, const NodeId& id,
                                                                                   std::optional<ScrollAxis> axis);

// A start at a layer must name a node strictly below the frame (`InvalidField`
// "scroll.start"), then `write_frame_scroll_behaviour`.
[[nodiscard]] base::Result<FrameScrollBehaviour, SceneError> set_frame_scroll_behaviour(
    Scene& scene, const NodeId& id, FrameScrollBehaviour behaviour);

// The write alone, without the start check (the undo history puts an
// earlier behaviour back this way): frames only (`PropertyNotStored`,
// "scroll behaviour"); answers the previous behaviour.
[[nodiscard]] base::Result<FrameScrollBehaviour, SceneError> write_frame_scroll_behaviour(
    Scene& scene, const NodeId& id, FrameScrollBehaviour behaviour);

// A sticky offset must be finite and within 0..=10000 (`InvalidField`
// "scroll_position.offset"), checked before the lookup; any kind. Answers
// the previous position.
[[nodiscard]] base::Result<ScrollPosition, SceneError> set_scroll_position(Scene& scene, const NodeId& id,
                                                                           ScrollPosition position);

// `Scene::set_prototype_device` in the form of the other edits here.
[[nodiscard]] base::Result<PrototypeDevice, SceneError> set_prototype_device(Scene& scene, PrototypeDevice device);

}  // namespace florn::domain
