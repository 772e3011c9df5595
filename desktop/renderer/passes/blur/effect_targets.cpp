/*
 * Chooses the region, texel size and scale of offscreen targets for shadow masks and layer
 * content. Both entry points reject an unusable zoom, pick a scale, clip to the camera's view
 * where needed, and go through `shrink` when a side would still exceed `max_side`. `make` then
 * derives the far corner from size and scale, so the returned region matches its texels exactly.
 */
#include "renderer/passes/blur/effect_targets.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer::effect_targets {

namespace {

// Rejects NaN and infinity as well as zero and negatives, since zoom and scale are used as
// divisors below.
bool usable(float v) { return std::isfinite(v) && v > 0.0F; }

std::uint32_t texels(float extent, float scale) {
  const double n = std::ceil(static_cast<double>(std::max(extent, 0.0F)) * scale);
  // The negated comparison also catches NaN, so a side is at least one texel. Huge values saturate
  // below, because converting an out-of-range double to an integer is undefined.
  if (!(n >= 1.0)) return 1;
  if (n >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(n);
}

std::array<std::uint32_t, 2> sizes(base::Vec2 extent, float scale) {
  return {texels(extent.x, scale), texels(extent.y, scale)};
}

bool fits(const std::array<std::uint32_t, 2>& size) { return size[0] <= max_side && size[1] <= max_side; }

// Lowers the scale until both sides fit.
float shrink(base::Vec2 extent, float scale, std::array<std::uint32_t, 2>& size) {
  // An extent of 4096 at scale 1 goes to 0.5 and 2048 texels. Rounding up may still yield 2049,
  // and the factor 0.999 then forces progress so that the loop ends.
  while (!fits(size)) {
    scale = scale * static_cast<float>(max_side) / static_cast<float>(std::max(size[0], size[1]));
    size = sizes(extent, scale);
    if (!fits(size)) scale *= 0.999F;
    size = sizes(extent, scale);
  }
  return scale;
}

// With sizes rounded up, the far corner can lie beyond the content; using the content's own corner
// would stretch the texels.
EffectTarget make(base::Vec2 origin, std::array<std::uint32_t, 2> size, float scale) {
  return {origin,
          {origin.x + static_cast<float>(size[0]) / scale, origin.y + static_cast<float>(size[1]) / scale},
          size,
          scale};
}

struct View {
  base::Vec2 min;
  base::Vec2 max;
};

View view_of(const camera::Camera2d& camera) {
  const base::Vec2 half = camera.viewport * 0.5F / camera.zoom;
  return {camera.center - half, camera.center + half};
}

}  // namespace

// Zoom 3 gives 4 and zoom 2 stays 2. Zooming within a step leaves the scale, and so the mask's
// resolution, unchanged.
float stepped_scale(float zoom) { return std::pow(2.0F, std::ceil(2.0F * std::log2(zoom)) / 2.0F); }

std::optional<EffectTarget> shadow_mask(base::Vec2 min, base::Vec2 max, const camera::Camera2d& view, float blur,
                                        float spread, base::Vec2 offset, float minimum_scale) {
  if (!usable(view.zoom)) return std::nullopt;
  const float base = stepped_scale(view.zoom);
  float scale = base;
  // Two texels per blur length are enough for a soft mask. `minimum_scale` raises that figure, but
  // the stepped zoom remains the ceiling.
  if (blur > 0.0F) scale = std::min(std::max(minimum_scale, 2.0F / blur), base);
  if (!usable(scale)) return std::nullopt;
  // In scene units: two texels of border, three times the blur, and the outward spread. Scale 0.2
  // with blur 10 gives 10 + 30 = 40.
  const float pad = 2.0F / scale + 3.0F * std::max(blur, 0.0F) + std::max(spread, 0.0F);
  const base::Vec2 lo{min.x - pad, min.y - pad};
  const base::Vec2 hi{max.x + pad, max.y + pad};
  std::array<std::uint32_t, 2> size = sizes(hi - lo, scale);
  // A mask that fits is not clipped, so panning the camera does not change it.
  if (fits(size)) return make(lo, size, scale);

  const View v = view_of(view);
  // The shadow appears displaced by `offset`, so the visible part of the mask is the view moved
  // back by that amount.
  const base::Vec2 from{std::max(lo.x, v.min.x - offset.x - pad), std::max(lo.y, v.min.y - offset.y - pad)};
  const base::Vec2 to{std::min(hi.x, v.max.x - offset.x + pad), std::min(hi.y, v.max.y - offset.y + pad)};
  if (!(from.x < to.x) || !(from.y < to.y)) return std::nullopt;
  // Snaps outward to the texel grid anchored at `lo`, so that panning moves the clipped region by
  // whole texels as long as `shrink` leaves the scale alone.
  const base::Vec2 snapped_min{lo.x + std::floor((from.x - lo.x) * scale) / scale,
                               lo.y + std::floor((from.y - lo.y) * scale) / scale};
  const base::Vec2 snapped_max{lo.x + std::ceil((to.x - lo.x) * scale) / scale,
                               lo.y + std::ceil((to.y - lo.y) * scale) / scale};
  const base::Vec2 extent = snapped_max - snapped_min;
  size = sizes(extent, scale);
  scale = shrink(extent, scale, size);
  return make(snapped_min, size, scale);
}

std::optional<EffectTarget> content_layer(base::Vec2 min, base::Vec2 max, const camera::Camera2d& view,
                                          float margin) {
  if (!usable(view.zoom)) return std::nullopt;
  const float pad = 2.0F / view.zoom + std::max(margin, 0.0F);
  const View v = view_of(view);
  const base::Vec2 from{std::max(min.x, v.min.x - pad), std::max(min.y, v.min.y - pad)};
  const base::Vec2 to{std::min(max.x, v.max.x + pad), std::min(max.y, v.max.y + pad)};
  if (!(from.x < to.x) || !(from.y < to.y)) return std::nullopt;
  const base::Vec2 half = view.viewport * 0.5F;
  // Rounds outward in screen pixels, so texel edges coincide with pixel edges; `origin` below maps
  // the corner back to scene units.
  const base::Vec2 p0{std::floor((from.x - view.center.x) * view.zoom + half.x),
                      std::floor((from.y - view.center.y) * view.zoom + half.y)};
  const base::Vec2 p1{std::ceil((to.x - view.center.x) * view.zoom + half.x),
                      std::ceil((to.y - view.center.y) * view.zoom + half.y)};
  const base::Vec2 pixels{std::max(p1.x - p0.x, 1.0F), std::max(p1.y - p0.y, 1.0F)};
  if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return std::nullopt;
  if (pixels.x <= static_cast<float>(max_side) && pixels.y <= static_cast<float>(max_side)) {
    // Steps of 32 let layers of slightly different size share the same target size: widths 97 to
    // 128 give 128.
    const auto rounded = [](float side) {
      const auto n = static_cast<std::uint32_t>(side);
      return std::min((n + 31) / 32 * 32, max_side);
    };
    const base::Vec2 origin = view.center + (p0 - half) / view.zoom;
    return make(origin, {rounded(pixels.x), rounded(pixels.y)}, view.zoom);
  }
  // Too large for one texel per pixel, so pixel alignment is given up and the clipped region is
  // scaled down.
  const base::Vec2 extent = to - from;
  std::array<std::uint32_t, 2> size = sizes(extent, view.zoom);
  const float scale = shrink(extent, view.zoom, size);
  return make(from, size, scale);
}

}  // namespace florn::renderer::effect_targets
