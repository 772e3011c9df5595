#pragma once
// The layer pass: renders the cached textures of a list's layers (nodes
// composited as a group), depth first, and only those whose description,
// dependencies or target changed; a layer that merely moved on the canvas
// keeps its texture while it still covers what is needed. Layers nest at
// most 8 deep. Start with `draw_layer`; `prepare_offscreen_list` is the
// whole preparation of a list drawn offscreen.

#include <cstdint>
#include <optional>

#include "base/shared/shared.hpp"
#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/passes/blur/effect_targets.hpp"
#include "renderer/passes/display_list/pass_set.hpp"
#include "renderer/passes/image_renderer/image_texture.hpp"

namespace florn::renderer {

// Layers deeper than this are not drawn.
inline constexpr std::uint32_t kMaxLayerDepth = 8;

// Renders the layers of `list` that are not fresh, and what they need
// (nested layers, shadow masks, scene textures). `holder` is the shared slot
// holding the list, when there is one; `depth` is the layer nesting, 0 at
// the top; `nesting` the scene-instance level. At depth 8 or more nothing is
// drawn, the layers' textures are dropped for the frame and a warning is
// logged. Returns the triangle count of the scene textures rendered.
std::uint64_t draw_layer(const domain::Document& document, const scene_draw::DrawList& list,
                         const base::Shared<scene_draw::DrawList>* holder, const camera::Camera2d& view,
                         std::uint32_t depth, std::uint32_t nesting, PassSet& passes);

// Which list `prepare_offscreen_list` prepares: the editor canvas's own
// list places its layers, so that a pan moves their textures instead of
// rendering them again.
enum class ListRole : std::uint8_t { Offscreen, Canvas };

// Scene textures, shadow masks and layers of `list`, then its instance
// records and primitives into the pass set (keeping what `kept` allows,
// see `PassSet::prepare_list`).
std::uint64_t prepare_offscreen_list(const domain::Document& document, const scene_draw::DrawList& list,
                                     const camera::Camera2d& view, PassSet& passes,
                                     ListRole role = ListRole::Offscreen, std::optional<KeptList> kept = std::nullopt);

// The scene textures of `list` and, below depth 8, of its visible layers'
// content, recursively.
std::uint64_t prepare_nested_scene_textures(const domain::Document& document, const scene_draw::DrawList& list,
                                            const camera::Camera2d& view, std::uint32_t nesting,
                                            std::uint32_t depth, PassSet& passes);

// Changes exactly when something `list` draws from outside itself changes:
// its content digest, the freshness of its scene, layer and shadow textures
// and whether its images are resident (`images` null: none are).
[[nodiscard]] std::uint64_t dependency_digest(const scene_draw::DrawList& list, const SceneTextureCache& cache,
                                              const ImageTextureStore* images, std::uint32_t level);
[[nodiscard]] std::uint64_t dependency_digest(const scene_draw::DrawList& list, const SceneTextureCache& cache,
                                              const PassSet& passes, std::uint32_t level);

// How far the layer's enabled effects reach, in scene units of its parent.
[[nodiscard]] float layer_padding(const scene_draw::LayerDraw& layer);
// The layer's offscreen target under `view`; none when off screen.
[[nodiscard]] std::optional<effect_targets::EffectTarget> layer_target(const scene_draw::LayerDraw& layer,
                                                                       const camera::Camera2d& view);

}  // namespace florn::renderer
