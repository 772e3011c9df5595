#pragma once
// Node effects drawn from offscreen targets of the scene texture cache with
// full-target passes: the separable Gaussian blur, the spread that grows or
// erodes coverage, the ordered composite of one effect into a layer, the
// effect stack of one layer, and the drop-shadow masks of nodes that carry
// shadows without being layers. Every pass counts towards the mid-frame
// flush. A pass whose textures are missing is skipped silently.

#include <array>
#include <cstdint>

#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/passes/blur/blur_renderer.hpp"
#include "renderer/passes/blur/effect_targets.hpp"
#include "renderer/passes/display_list/pass_set.hpp"

namespace florn::renderer {

// Above this many bytes of RGBA a target is not blurred.
inline constexpr std::uint64_t kMaxBlurBytes = 67108864;

// Taps on either side for `sigma`: ceil(3 × sigma) within 0..64.
[[nodiscard]] std::uint32_t blur_taps(float sigma);
// The spread steps along one axis: 1, 3, 9, ... texels, the last cut so the
// sum is min(|spread|, extent); empty when that is not above 0.
[[nodiscard]] std::vector<float> spread_steps(float spread, std::uint32_t extent);

// Blurs the target in place through the node's scratch target; nothing for
// sigma ≤ 0 (or NaN) or a target above `kMaxBlurBytes`.
void blur_target(PassSet& passes, const scene_draw::LayerId& node, const TargetKey& target, std::uint32_t width,
                 std::uint32_t height, float sigma);
// Grows (positive) or erodes (negative) the target's coverage in place,
// horizontal axis first. Inner shadows count the outside as covered.
void spread_mask(PassSet& passes, const scene_draw::LayerId& node, const TargetKey& target, std::uint32_t width,
                 std::uint32_t height, bool inner, float spread);
// Composites effect slot 1 into the node's layer texture under `mask`.
void composite_effect(PassSet& passes, const scene_draw::LayerId& node, std::uint32_t width, std::uint32_t height,
                      const TargetKey& mask, const std::array<float, 4>& colour, CompositeRequest::Kind mode);

// A copy of `parent` cut before the layer's own item (nothing kept when it
// is not found), with the clips still open popped innermost first.
[[nodiscard]] scene_draw::DrawList backdrop_list(const scene_draw::DrawList& parent, const scene_draw::LayerId& node);

// Applies the layer's enabled effects, bottom first, onto its rendered
// `Layer` texture; `parent` is the list holding the layer (for backdrops).
// Returns the triangle counts of the renders on the way.
std::uint64_t apply_layer_effects(const domain::Document& document, const scene_draw::DrawList& parent,
                                  const scene_draw::LayerDraw& layer, const effect_targets::EffectTarget& target,
                                  PassSet& passes);

// Renders the drop-shadow masks of the list's shadow records that are not
// fresh (the first 256 effect positions of each record).
std::uint64_t render_shadow_masks(const domain::Document& document, const scene_draw::DrawList& list,
                                  const camera::Camera2d& view, std::uint32_t nesting, PassSet& passes);

}  // namespace florn::renderer
