#pragma once
// The edits of a scene-instance node: its override table and the scene it
// draws. They follow the shared node edit of node_setters.hpp; a node of
// any other kind is refused with `PropertyNotStored` ("an instanced
// scene"), naming its kind, and nothing changes.

#include <cstddef>
#include <optional>
#include <span>

#include "base/error/error.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"

namespace florn::domain {

// The most entries this edit lets an instance's table grow to.
inline constexpr std::size_t max_instance_overrides = 1024;

// In this order: the value must pass `OverrideValue::is_valid` ("an
// override value"), the path must hold one or two ids ("an override path"),
// the lookup, the kind; a table of 1024 or more entries takes no new pair
// ("an override count"), though an existing pair may always be replaced.
// Answers the pair's previous value.
[[nodiscard]] base::Result<std::optional<OverrideValue>, SceneError> set_override(Scene& scene, const NodeId& id,
                                                                                  OverridePath path,
                                                                                  OverrideValue value);

// Removes the pair, unchecked; answers its value, none when it was absent
// (still an edit).
[[nodiscard]] base::Result<std::optional<OverrideValue>, SceneError> clear_override(Scene& scene,
                                                                                    const NodeId& id,
                                                                                    std::span<const NodeId> path,
                                                                                    OverrideKey key);

// Makes the instance draw `main`; its overrides stay as they are, dangling
// ones included. Instancing cycles are not looked for here. Answers the
// scene it drew before.
[[nodiscard]] base::Result<SceneId, SceneError> swap_instance(Scene& scene, const NodeId& id, SceneId main);

}  // namespace florn::domain
