/*
 * Draws layer effects (blurs, backdrop blurs and shadows) as chains of full-target passes between
 * cached textures. `apply_layer_effects` changes a layer's own target in place, one effect after
 * another, while `render_shadow_masks` prepares drop shadow masks that are kept and reused as long
 * as their content and scale stay the same. Both build on the same blur and spread helpers, which
 * bounce between a target and the layer's single scratch texture. The caller of a helper must
 * therefore have made that scratch at the same size first, and nothing in it survives the next
 * helper call.
 */
#include "renderer/passes/layers/effect_passes.hpp"

#include <algorithm>
#include <cmath>

#include "base/hash/siphash.hpp"
#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/passes/layers/layer_cache.hpp"
#include "renderer/passes/layers/layer_pass.hpp"

namespace florn::renderer {

namespace {

using scene_draw::EffectRecord;

// In `apply_layer_effects` slot 0 holds the untouched copy of the layer, slot 1 the backdrop or
// shadow being built and slot 2 the backdrop mask. `render_shadow_masks` uses slot 0 alone, for
// the content before it is blurred.
TargetKey effect_layer(const scene_draw::LayerId& node, std::uint8_t slot) {
  return {TargetKey::EffectLayer{node, slot}};
}
TargetKey scratch(const scene_draw::LayerId& node) { return {TargetKey::LayerScratch{node}}; }

void count_pass() {
  FrameCounters& counters = frame_counters();
  counters.passes_since_flush += 1;
  counters.passes_total += 1;
}

// One full-target pass from `from` into `to`; false when either is missing.
bool run_pass(PassSet& passes, const TargetKey& from, const TargetKey& to, const BlurUniform& block,
              const gpu::RenderPipeline& (BlurRenderer::*pipeline)() const) {
  BlurRenderer* blur = passes.renderers().blur;
  SceneTextureCache* cache = passes.renderers().textures;
  if (blur == nullptr || cache == nullptr) return false;
  const InstanceTarget* source = cache->current(from);
  const InstanceTarget* target = cache->current(to);
  if (source == nullptr || target == nullptr) return false;
  // The pipeline arrives as a member pointer so that it is fetched only here, once `blur` is known
  // not to be null. The target is cleared first, so a pass replaces the old picture instead of
  // adding to it.
  blur->blur_axis(passes.device(), passes.queue(), passes.encoder(), source->bind_group, target->resolved.view, block,
                  (blur->*pipeline)(), gpu::LoadOp::clear);
  count_pass();
  return true;
}

BlurUniform block_for(std::uint32_t width, std::uint32_t height) {
  BlurUniform block;
  block.resolution = {static_cast<float>(width), static_cast<float>(height)};
  return block;
}

// Copies by running the blur pipeline with `sigma` and `radius` left at the defaults of
// `BlurUniform`; changing those defaults would change every copy made here.
void copy_pass(PassSet& passes, const TargetKey& from, const TargetKey& to, std::uint32_t width,
               std::uint32_t height) {
  BlurUniform block = block_for(width, height);
  block.direction = {1, 0};
  run_pass(passes, from, to, block, &BlurRenderer::blur);
}

// The two axis passes of a blur: `from` into `middle`, `middle` into `to`.
void blur_passes(PassSet& passes, const TargetKey& from, const TargetKey& middle, const TargetKey& to,
                 std::uint32_t width, std::uint32_t height, float sigma) {
  // `from` and `to` may be the same target, as in `blur_target`, but `middle` must differ from
  // both because a pass cannot sample the texture it draws into.
  BlurUniform block = block_for(width, height);
  block.sigma = sigma;
  block.radius = static_cast<float>(blur_taps(sigma));
  block.direction = {1, 0};
  run_pass(passes, from, middle, block, &BlurRenderer::blur);
  block.direction = {0, 1};
  run_pass(passes, middle, to, block, &BlurRenderer::blur);
  frame_counters().blur_passes += 2;
}

// Only the lowest bit counts: 3 is enabled, 2 is not.
bool enabled(const EffectRecord& effect) { return (effect.enabled & 1) != 0; }

// The longer of the transformed unit axes. A scale of 2 by 3 gives 3, turned or not, since blur
// and spread take one factor for both directions.
float layer_scale(const base::Affine2& t) {
  return std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
}

// 6 ÷ the narrowest positive path extent of the silhouette; 0 without one.
float scale_hint(const scene_draw::DrawList& silhouette) {
  // Zero doubles as "none found yet", which works because flat extents are skipped. A 12 by 3 path
  // gives 6 ÷ 3 = 2, and a 10 by 0 line gives 0.6. Boxes are local, with no transform applied.
  float narrowest = 0.0F;
  for (const scene_draw::PathDraw& path : silhouette.paths) {
    for (const float extent : {path.local_box.max_x - path.local_box.min_x, path.local_box.max_y - path.local_box.min_y}) {
      if (extent > 0.0F && (narrowest == 0.0F || extent < narrowest)) narrowest = extent;
    }
  }
  return narrowest > 0.0F ? 6.0F / narrowest : 0.0F;
}

// Whether the mask rendered over `region` serves over `rect` once moved by
// `moved`: its corner lands within a thousandth of a texel of the rect's
// (texels per scene unit `scale`), so its texels cover the moved content.
bool region_moved_to(const std::optional<scene_draw::Rect>& region, base::Vec2 moved, const scene_draw::Rect& rect,
                     float scale) {
  // Only the lower corner is compared; the caller has already matched width, height and scale
  // through the freshness. At a scale of 2 the corner may be off by 0.0005 scene units.
  if (!region) return false;
  const float reach = 1e-3F / scale;
  return std::abs(region->min_x + moved.x - rect.min_x) <= reach &&
         std::abs(region->min_y + moved.y - rect.min_y) <= reach;
}

}  // namespace

// Three sigmas rounded up: 2.5 gives 7.5, so 8. The negated test also sends NaN to 0, and clamping
// before the cast keeps a huge or infinite sigma within the range of the integer.
std::uint32_t blur_taps(float sigma) {
  if (!(sigma > 0.0F)) return 0;
  return static_cast<std::uint32_t>(std::clamp(std::ceil(3.0F * sigma), 0.0F, static_cast<float>(max_blur_taps)));
}

// Splits a spread into steps that add up to its size, each at most 2 × covered + 1: a spread of 10
// gives 1, 3 and 6. After covering c texels to each side, a texel has grown to 2c + 1, so a shift
// of that much lands edge to edge without a gap. Steps can triple, so even a wide spread needs few
// passes. The sign is dropped here and put back by `spread_mask`.
std::vector<float> spread_steps(float spread, std::uint32_t extent) {
  std::vector<float> steps;
  // The cap at the target's extent also makes an infinite spread finite; otherwise `remaining`
  // would never reach 0.
  float remaining = std::min(std::abs(spread), static_cast<float>(extent));
  if (std::isnan(spread)) return steps;
  float covered = 0.0F;
  while (remaining > 0.0F) {
    const float step = std::min(2.0F * covered + 1.0F, remaining);
    steps.push_back(step);
    remaining -= step;
    covered += step;
  }
  return steps;
}

void blur_target(PassSet& passes, const scene_draw::LayerId& node, const TargetKey& target, std::uint32_t width,
                 std::uint32_t height, float sigma) {
  if (!(sigma > 0.0F)) return;
  // At 4 bytes a texel, a target over the limit is left sharp. The sides are widened first because
  // 65536 × 65536 would wrap to 0 in 32 bits.
  if (std::uint64_t{width} * std::uint64_t{height} * 4 > kMaxBlurBytes) return;
  blur_passes(passes, target, scratch(node), target, width, height, sigma);
}

// Grows (positive spread) or shrinks (negative) the mask in place, first along x, then along y.
// Each step draws into the scratch and copies back, so the result is in `target` after any number
// of steps. A spread of 10 on a large enough target costs 3 steps × 2 passes × 2 axes = 12 passes.
void spread_mask(PassSet& passes, const scene_draw::LayerId& node, const TargetKey& target, std::uint32_t width,
                 std::uint32_t height, bool inner, float spread) {
  for (const int axis : {0, 1}) {
    for (const float step : spread_steps(spread, axis == 0 ? width : height)) {
      BlurUniform block = block_for(width, height);
      block.direction = axis == 0 ? std::array<float, 2>{1, 0} : std::array<float, 2>{0, 1};
      block.spread = spread < 0.0F ? -step : step;
      // Must agree with the value given to the silhouette pass in `apply_layer_effects`, which
      // also sets 1 for inner shadows and 0 for drop shadows.
      block.outside = inner ? 1.0F : 0.0F;
      run_pass(passes, target, scratch(node), block, &BlurRenderer::shadow_spread);
      copy_pass(passes, scratch(node), target, width, height);
    }
  }
}

// Combines the layer, the effect in slot 1 and `mask`. The layer is itself sampled, so the result
// is drawn into the scratch and then copied over the layer, where the next effect finds it.
void composite_effect(PassSet& passes, const scene_draw::LayerId& node, std::uint32_t width, std::uint32_t height,
                      const TargetKey& mask, const std::array<float, 4>& colour, CompositeRequest::Kind mode) {
  BlurRenderer* blur = passes.renderers().blur;
  SceneTextureCache* cache = passes.renderers().textures;
  if (blur == nullptr || cache == nullptr) return;
  const TargetKey layer_key = TargetKey::layer(node);
  const InstanceTarget* layer = cache->current(layer_key);
  const InstanceTarget* effect = cache->current(effect_layer(node, 1));
  const InstanceTarget* masked = cache->current(mask);
  const InstanceTarget* spare = cache->current(scratch(node));
  if (layer != nullptr && effect != nullptr && masked != nullptr && spare != nullptr) {
    blur->composite(passes.device(), passes.queue(), passes.encoder(),
                    {layer->bind_group, effect->bind_group, masked->bind_group, spare->resolved.view,
                     {width, height}, colour, mode});
    count_pass();
  }
  if (layer != nullptr && spare != nullptr) copy_pass(passes, scratch(node), layer_key, width, height);
}

// What lies behind `node`: the parent's drawing up to the first op that draws that layer. If no op
// names it, `cut` stays 0 and the list is empty.
scene_draw::DrawList backdrop_list(const scene_draw::DrawList& parent, const scene_draw::LayerId& node) {
  scene_draw::DrawList list = scene_draw::clone_display_list(parent);
  std::size_t cut = 0;
  for (std::size_t i = 0; i < parent.ops.size(); ++i) {
    const scene_draw::DrawOp& op = parent.ops[i];
    const bool layer_item = op.kind == scene_draw::DrawOp::Layer || op.kind == scene_draw::DrawOp::LayerComposite;
    if (layer_item && op.a < parent.layers.size() && parent.layers[op.a].id == node) {
      cut = i;
      break;
    }
  }
  list.ops.resize(cut);
  // The cut can fall inside clips whose pops came later. For push 1, path, push 2, layer, the kept
  // ops leave 1 and 2 open, so pop 2 and pop 1 are appended, innermost first, to balance the list.
  std::vector<std::uint64_t> open;
  for (const scene_draw::DrawOp& op : list.ops) {
    if (op.kind == scene_draw::DrawOp::PushClip) open.push_back(op.a);
    if (op.kind == scene_draw::DrawOp::PopClip && !open.empty()) open.pop_back();
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) list.ops.push_back({scene_draw::DrawOp::PopClip, *it, 0});
  return list;
}

std::uint64_t apply_layer_effects(const domain::Document& document, const scene_draw::DrawList& parent,
                                  const scene_draw::LayerDraw& layer, const effect_targets::EffectTarget& target,
                                  PassSet& passes) {
  (void)document;
  SceneTextureCache* cache = passes.renderers().textures;
  if (cache == nullptr) return 0;
  const scene_draw::LayerId& node = layer.id;
  const auto [width, height] = target.size;
  const scene_draw::Rect rect{target.origin.x, target.origin.y, target.far.x, target.far.y};
  // Making one target may evict others, so everything this layer still needs is named as protected
  // in each call, including its own target and slot 2.
  const std::array<TargetKey, 5> keep{TargetKey::layer(node), effect_layer(node, 0), effect_layer(node, 1),
                                      effect_layer(node, 2), scratch(node)};
  std::uint64_t count = 0;
  for (const TargetKey& key : {effect_layer(node, 0), effect_layer(node, 1), scratch(node)}) {
    cache->ensure_protecting(passes.device(), key, width, height, TargetKind::Plain, keep);
    passes.used_keys().push_back(key);
  }
  if (layer.backdrop_mask) {
    count += passes.render_list_into_target(**layer.backdrop_mask, rect, effect_layer(node, 2), width, height, keep);
  }
  // Taken before any effect runs: shadows later in the list are shaped by the original silhouette,
  // even after a blur has changed the layer.
  copy_pass(passes, TargetKey::layer(node), effect_layer(node, 0), width, height);
  // Turns lengths in the layer's own units into target texels: a transform scaling by 2 and a
  // target scale of 1.5 make a blur of 4 a sigma of 12.
  const float effect_scale = layer_scale(layer.transform) * target.scale;
  const base::Affine2& t = layer.transform;
  for (const EffectRecord& effect : layer.effects) {
    if (!enabled(effect)) continue;
    switch (effect.kind) {
      case EffectRecord::LayerBlur:
        // For the two blur kinds `offset_x` is read as the sigma, not as a shift; shadows use
        // `blur` instead.
        blur_target(passes, node, TargetKey::layer(node), width, height, effect.offset_x * effect_scale);
        break;
      case EffectRecord::BackgroundBlur: {
        const scene_draw::DrawList backdrop = backdrop_list(parent, node);
        count += passes.render_list_into_target(backdrop, rect, effect_layer(node, 1), width, height, keep);
        blur_target(passes, node, effect_layer(node, 1), width, height, effect.offset_x * effect_scale);
        composite_effect(passes, node, width, height, effect_layer(node, 2), {1, 1, 1, 1},
                         CompositeRequest::Background);
        // Later shadows build their masks in a plain slot 1 again.
        cache->ensure_protecting(passes.device(), effect_layer(node, 1), width, height, TargetKind::Plain, keep);
        break;
      }
      case EffectRecord::DropShadow:
      case EffectRecord::InnerShadow: {
        const bool inner = effect.kind == EffectRecord::InnerShadow;
        BlurUniform block = block_for(width, height);
        // Only the linear part of the transform applies, as an offset is a direction, so the
        // shadow turns with its layer. With a scale of 2 and a target scale of 1.5, an offset of
        // (3, 4) becomes (9, 12) texels.
        block.offset = {(t.a * effect.offset_x + t.c * effect.offset_y) * target.scale,
                        (t.b * effect.offset_x + t.d * effect.offset_y) * target.scale};
        block.outside = inner ? 1.0F : 0.0F;
        run_pass(passes, effect_layer(node, 0), effect_layer(node, 1), block, &BlurRenderer::silhouette_inverse);
        // Spreading comes before blurring: it moves the hard edge, which the blur then softens.
        // The other way round it would widen the soft edge itself.
        spread_mask(passes, node, effect_layer(node, 1), width, height, inner, effect.spread * effect_scale);
        blur_target(passes, node, effect_layer(node, 1), width, height, effect.blur * effect_scale);
        composite_effect(passes, node, width, height, effect_layer(node, 0), effect.color,
                         inner ? CompositeRequest::Inner : CompositeRequest::Drop);
        break;
      }
    }
  }
  for (std::uint8_t slot = 0; slot < 3; ++slot) cache->release(effect_layer(node, slot));
  cache->release(scratch(node));
  return count;
}

std::uint64_t render_shadow_masks(const domain::Document& /*document*/, const scene_draw::DrawList& list,
                                  const camera::Camera2d& view, std::uint32_t nesting, PassSet& passes) {
  SceneTextureCache* cache = passes.renderers().textures;
  if (cache == nullptr) return 0;
  std::uint64_t count = 0;
  for (const scene_draw::ShadowDraw& record : list.shadows) {
    const float scale = layer_scale(record.transform);
    base::Vec2 moved;
    const std::uint64_t stamp = layer_cache_state().shadow_stamp(record, moved);
    const float hint = scale_hint(*record.content);
    const base::Affine2& t = record.transform;
    // The index becomes a `uint8_t` in the key, so it stops at 255; entry 256 would otherwise
    // share the mask of entry 0.
    for (std::size_t i = 0; i < record.shadows.size() && i < 256; ++i) {
      const EffectRecord& effect = record.shadows[i];
      if (effect.kind != EffectRecord::DropShadow || !enabled(effect)) continue;
      const TargetKey key{TargetKey::ShadowMask{record.id, static_cast<std::uint8_t>(i)}};
      const float blur = effect.blur * scale;
      const float spread = effect.spread * scale;
      // The offset only helps to choose the area the mask covers; the passes below never shift
      // texels by it.
      const base::Vec2 offset{t.a * effect.offset_x + t.c * effect.offset_y, t.b * effect.offset_x + t.d * effect.offset_y};
      const auto mask = effect_targets::shadow_mask({record.rect.min_x, record.rect.min_y},
                                                    {record.rect.max_x, record.rect.max_y}, view, blur, spread,
                                                    offset, hint);
      if (!mask) {
        cache->discard(key);
        continue;
      }
      const auto [width, height] = mask->size;
      // Where the mask lies is no part of its freshness: the texels follow
      // the content, so a mask of the same content moved by a translation
      // serves when its region moved with it.
      base::SipHasher13 hasher(0, 0);
      hasher.write_f32(mask->scale).write_f32(blur).write_f32(spread);
      hasher.write_u64(dependency_digest(*record.content, *cache, passes, nesting));
      const Freshness wanted{stamp, 0, width, height, hasher.finish()};
      const scene_draw::Rect rect{mask->origin.x, mask->origin.y, mask->far.x, mask->far.y};
      // The order of the tests matters: `current(key)` is dereferenced only after a stored
      // freshness has matched.
      if (stored_freshness(*cache, key) == wanted &&
          region_moved_to(cache->current(key)->region, moved, rect, mask->scale)) {
        cache->ensure_protecting(passes.device(), key, width, height, TargetKind::Plain, {});
        passes.used_keys().push_back(key);
        // The reused mask now lies at the new place, and a later comparison adds its own move to
        // this region.
        if (InstanceTarget* target = cache->current(key)) target->region = rect;
        continue;
      }
      const std::array<TargetKey, 3> keep{key, effect_layer(record.id, 0), scratch(record.id)};
      // Remembered so that a miss during the rendering below shows up as a changed count.
      const std::uint64_t misses = cache->misses();
      for (const TargetKey& made : {key, scratch(record.id)}) {
        cache->ensure_protecting(passes.device(), made, width, height, TargetKind::Plain, keep);
        passes.used_keys().push_back(made);
      }
      count += passes.render_list_into_target(*record.content, rect, effect_layer(record.id, 0), width, height, keep);
      spread_mask(passes, record.id, effect_layer(record.id, 0), width, height, false, spread * mask->scale);
      // `blur` is already in scene units: a blur of 4 under a transform of 2 is 8, and a mask
      // scale of 0.5 makes the sigma 4 texels.
      const float sigma = blur * mask->scale;
      if (std::uint64_t{width} * std::uint64_t{height} * 4 <= kMaxBlurBytes) {
        // Called directly instead of through `blur_target`, which does nothing for a sigma of 0.
        // These passes also carry the mask from slot 0 into `key`, so they are needed even without
        // a blur.
        blur_passes(passes, effect_layer(record.id, 0), scratch(record.id), key, width, height, sigma);
      }
      cache->release(effect_layer(record.id, 0));
      cache->release(scratch(record.id));
      if (InstanceTarget* target = cache->current(key)) {
        // A miss means that something the content draws may have been absent, so the mask is shown
        // but not recorded as fresh, and clearing the stamp has it rendered again.
        if (cache->misses() == misses) {
          cache->mark_rendered(key, wanted.stamp());
          target->region = rect;
          frame_counters().shadow_masks_rendered += 1;
        } else {
          target->stamp.reset();
        }
      }
      passes.flush_if_due();
    }
  }
  return count;
}

}  // namespace florn::renderer
