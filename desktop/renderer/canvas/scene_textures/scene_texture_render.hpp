#pragma once
// Scene texture rendering: before a list is drawn, every scene texture its
// scene instances sample is brought up to date in the scene texture cache,
// inner scenes before the scenes showing them, and only when its
// `Freshness` changed. Nesting ends at level 2: deeper instances draw
// nothing. Start with `render_list_textures`.

#include <cstdint>

#include "domain/document/document.hpp"
#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/passes/display_list/pass_set.hpp"
#include "renderer/passes/layers/layer_cache.hpp"

namespace florn::renderer {

// The size to render a key at: the held size (W, H) instead of the
// requested (w, h) when the held one is at most twice as large with the
// same shape (to about a pixel).
[[nodiscard]] PixelSize size_with_hysteresis(PixelSize requested, std::optional<PixelSize> held);

// Planning through the real scene walk: bounds of the root's subtree, the
// finished list of a scene, and layer targets.
[[nodiscard]] const PlanningSources& scene_planning_sources();

// Renders the textures the list's scene instances need at `level`; returns
// the triangle count of what was rendered (3D scenes).
std::uint64_t render_list_textures(const domain::Document& document, const scene_draw::DrawList& list,
                                   const camera::Camera2d& camera, std::uint32_t level, PassSet& passes);

// Renders one drawn 2D scene into its texture unless `wanted` (with
// `nested` filled in here) is what it already holds; writes the final size
// and `nested` back into `wanted`.
std::uint64_t render_scene_texture(const domain::Document& document, const domain::Scene& scene, const TargetKey& key,
                                   Freshness& wanted, std::uint32_t level, PassSet& passes);

}  // namespace florn::renderer
