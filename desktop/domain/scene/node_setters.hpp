#pragma once
// The setters of the properties every node record holds: lock, visibility,
// name, opacity, blend mode, effects, mask, export settings, style
// references and source entries. Each checks the value first (so a bad value
// is reported even for a node that is not in the scene), then finds the
// node (`NodeNotFound`), then applies its kind rule, writes through the
// scene's node edit (a fresh stamp, also when the value is unchanged) and
// answers the value the node held before. A refusal changes nothing.
// Fill, strokes, corners and clipping are in appearance_setters.hpp.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error/error.hpp"
#include "domain/paint/blend_mode.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/scene/style_kind.hpp"

namespace florn::domain {

// The most effects one node stacks.
inline constexpr std::size_t max_node_effects = 16;

[[nodiscard]] base::Result<bool, SceneError> set_locked(Scene& scene, const NodeId& id, bool locked);
[[nodiscard]] base::Result<bool, SceneError> set_visible(Scene& scene, const NodeId& id, bool visible);
// Any text, the empty one included.
[[nodiscard]] base::Result<std::string, SceneError> set_name(Scene& scene, const NodeId& id, std::string name);

// Finite and within 0..=1 (-0 passes), else `NotANumber` ("an opacity").
[[nodiscard]] base::Result<float, SceneError> set_opacity(Scene& scene, const NodeId& id, float opacity);

[[nodiscard]] base::Result<BlendMode, SceneError> set_blend_mode(Scene& scene, const NodeId& id, BlendMode mode);

// At most 16 effects ("an effect stack that deep"), each valid ("an effect
// value"); in a 3D scene only the empty list (`NotDrawnIn3d`). All before
// the lookup.
[[nodiscard]] base::Result<std::vector<Effect>, SceneError> set_effects(Scene& scene, const NodeId& id,
                                                                        std::vector<Effect> effects);

// Groups, frames and paths only (`PropertyNotStored`, "a mask").
[[nodiscard]] base::Result<bool, SceneError> set_mask(Scene& scene, const NodeId& id, bool mask);

// A list `exports::exports_are_valid` accepts, else `InvalidExports`.
[[nodiscard]] base::Result<std::vector<ExportSetting>, SceneError> set_node_exports(
    Scene& scene, const NodeId& id, std::vector<ExportSetting> exports);

// Refused in a 3D scene (`NotDrawnIn3d`), then by the kinds the slot fits:
// colour on frames and paths, text and text colour on texts, stroke colour
// on frames, paths, images and scene instances, effect on every kind.
// Answers the slot's previous reference. The style table is not consulted.
[[nodiscard]] base::Result<std::optional<StyleId>, SceneError> set_style(Scene& scene, const NodeId& id,
                                                                         StyleKind kind, StyleId style);
// Removes the slot's reference on any kind; answers it, none when the slot
// was empty (still an edit).
[[nodiscard]] base::Result<std::optional<StyleId>, SceneError> clear_style(Scene& scene, const NodeId& id,
                                                                           StyleKind kind);

// Replaces the whole map on any kind; the previous map is discarded.
[[nodiscard]] base::Result<void, SceneError> set_source(Scene& scene, const NodeId& id,
                                                        std::map<std::string, std::string> source);

}  // namespace florn::domain
