#pragma once
// The setters of the settings that steer layout: a frame's auto layout, a
// node's sizing and its position in an auto-layout parent. They follow the
// shared node edit of node_setters.hpp.

#include <optional>

#include "base/error/error.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"

namespace florn::domain {

// A given auto layout passing `AutoLayout::is_valid`, else `NotANumber`
// ("an auto layout measurement"); none passes and removes it. Frames only:
// any other kind is `PropertyNotStored` ("an auto layout"), whatever the
// value. Answers the previous auto layout.
[[nodiscard]] base::Result<std::optional<AutoLayout>, SceneError> set_auto_layout(
    Scene& scene, const NodeId& id, std::optional<AutoLayout> auto_layout);

// A sizing passing `Sizing::is_valid`, else `NotANumber` ("a sizing
// bound"); any kind. Answers the previous sizing.
[[nodiscard]] base::Result<Sizing, SceneError> set_sizing(Scene& scene, const NodeId& id, Sizing sizing);

// Any kind; answers the previous position.
[[nodiscard]] base::Result<LayoutPosition, SceneError> set_layout_position(Scene& scene, const NodeId& id,
                                                                           LayoutPosition position);

}  // namespace florn::domain
