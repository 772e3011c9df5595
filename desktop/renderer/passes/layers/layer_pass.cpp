/*
 * Decides for the layers of a draw list whether a cached texture still matches, can serve although
 * its target moved, or has to be drawn again. `prepare_offscreen_list` renders scene textures,
 * shadow masks and layers first, and only then hands the list to the pass set. `draw_layer`
 * recurses into a layer's content before judging the layer itself, because the digest it compares
 * is built from the freshness of the textures inside. Missing pieces are noticed through the
 * cache's miss counter: when it changes during a layer's preparation, the layer's freshness record
 * is cleared and a later frame tries again.
 */
#include "renderer/passes/layers/layer_pass.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "base/hash/siphash.hpp"
#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"
#include "renderer/canvas/scene_textures/scene_texture_render.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/passes/layers/effect_passes.hpp"
#include "renderer/passes/layers/layer_cache.hpp"

namespace florn::renderer {

namespace {

using scene_draw::DrawList;
using scene_draw::DrawOp;
using scene_draw::LayerDraw;

// Indexed by a layer's `reason` in the trace line, which clamps the index to 2, so the order here
// has to follow the numbering of the reasons.
constexpr std::string_view kReasonNames[] = {"GroupOpacity", "BlendMode", "Effects"};

// Only bit 0 of `enabled` counts as the switch. A layer for which this holds depends on what is
// drawn before it, so `draw_layer` mixes the backdrop into its digest.
bool has_background_blur(const LayerDraw& layer) {
  return std::any_of(layer.effects.begin(), layer.effects.end(), [](const scene_draw::EffectRecord& e) {
    return e.kind == scene_draw::EffectRecord::BackgroundBlur && (e.enabled & 1) != 0;
  });
}

bool has_effects(const LayerDraw& layer) {
  return std::any_of(layer.effects.begin(), layer.effects.end(),
                     [](const scene_draw::EffectRecord& e) { return (e.enabled & 1) != 0; });
}

scene_draw::Rect rect_of(const effect_targets::EffectTarget& target) {
  return {target.origin.x, target.origin.y, target.far.x, target.far.y};
}

// Digest of what the items before the layer's own item draw from outside:
// the backdrop a background blur samples.
void hash_backdrop(base::SipHasher13& hasher, const DrawList& parent, std::size_t layer_index,
                   const SceneTextureCache& cache, const ImageTextureStore* images) {
  for (const DrawOp& op : parent.ops) {
    switch (op.kind) {
      case DrawOp::Layer:
      case DrawOp::LayerComposite:
        // Returning before anything is hashed keeps the layer's own texture record out of the
        // digest that record is later compared with.
        if (op.a == layer_index) return;
        if (op.a < parent.layers.size()) hash_entry_freshness(hasher, cache, TargetKey::layer(parent.layers[op.a].id));
        break;
      case DrawOp::Images:
        // One byte per image says whether its texture is resident, so the digest changes when a
        // missing image arrives. A null store counts as nothing resident.
        for (std::uint64_t i = op.a; i < op.b && i < parent.images.size(); ++i) {
          hasher.write_u8(images != nullptr && images->contains(parent.images[i].asset) ? 1 : 0);
        }
        break;
      case DrawOp::Instances:
        for (std::uint64_t i = op.a; i < op.b && i < parent.instances.size(); ++i) {
          const scene_draw::InstanceDraw& item = parent.instances[i];
          hash_entry_freshness(hasher, cache,
                               TargetKey::scene(item.scene, TargetPurpose::Instance, item.overrides_digest));
        }
        break;
      case DrawOp::Shadowed:
        if (op.a < parent.shadows.size()) {
          const scene_draw::ShadowDraw& shadow = parent.shadows[op.a];
          // The slot is a single byte, so the loop stops at 256 shadows rather than let the cast
          // wrap round to slot 0.
          for (std::size_t s = 0; s < shadow.shadows.size() && s < 256; ++s) {
            hash_entry_freshness(hasher, cache, {TargetKey::ShadowMask{shadow.id, static_cast<std::uint8_t>(s)}});
          }
        }
        break;
      // These draw nothing from other textures; a change to them reaches the digest through the
      // list stamp instead.
      case DrawOp::Quads:
      case DrawOp::Texts:
      case DrawOp::Paths:
      case DrawOp::PushClip:
      case DrawOp::PopClip: break;
    }
  }
}

std::string freshness_text(const std::optional<Freshness>& f) { return base::description_of(f); }

std::string node_text(const scene_draw::LayerId& id) {
  std::string text;
  for (const std::uint8_t byte : id) text += fmt::format("{:02x}", byte);
  return text;
}

// Both stamps have to go: `stamp` decides exact reuse and `layer_stamp` reuse after a move, so
// either one left behind could pass an outdated picture as current. The texture itself stays and
// can still be shown.
void clear_freshness(SceneTextureCache& cache, const TargetKey& key) {
  if (InstanceTarget* target = cache.current(key)) {
    target->stamp.reset();
    target->layer_stamp.reset();
  }
}

}  // namespace

float layer_padding(const LayerDraw& layer) { return effect_outset(layer.effects, layer.transform); }

std::optional<effect_targets::EffectTarget> layer_target(const LayerDraw& layer, const camera::Camera2d& view) {
  return effect_targets::content_layer({layer.rect.min_x, layer.rect.min_y}, {layer.rect.max_x, layer.rect.max_y}, view,
                                       layer_padding(layer));
}

std::uint64_t dependency_digest(const DrawList& list, const SceneTextureCache& cache, const ImageTextureStore* images,
                                std::uint32_t level) {
  // The key is fixed so that digests from different frames can be compared.
  base::SipHasher13 hasher(0, 0);
  hasher.write_u64(list.content_hash);
  // Only zero or not zero enters, so levels 1 and 2 give the same digest.
  hasher.write_u8(level != 0 ? 1 : 0);
  for (const scene_draw::InstanceDraw& item : list.instances) {
    hash_entry_freshness(hasher, cache, TargetKey::scene(item.scene, TargetPurpose::Instance, item.overrides_digest));
  }
  for (const scene_draw::ImageDraw& image : list.images) {
    hasher.write_u64(32);
    hasher.write(image.asset.bytes());
    hasher.write_u8(images != nullptr && images->contains(image.asset) ? 1 : 0);
  }
  // Follows the content of nested layers, but not the freshness of their own textures;
  // `draw_layer` hashes that separately.
  for (const LayerDraw& layer : list.layers) hasher.write_u64(dependency_digest(*layer.content, cache, images, level));
  for (const scene_draw::ShadowDraw& shadow : list.shadows) {
    for (std::size_t s = 0; s < shadow.shadows.size(); ++s) {
      // Shadows past the last slot share it: index 300 is hashed as slot 255.
      const auto slot = static_cast<std::uint8_t>(std::min<std::size_t>(s, 255));
      hash_entry_freshness(hasher, cache, {TargetKey::ShadowMask{shadow.id, slot}});
    }
  }
  return hasher.finish();
}

std::uint64_t dependency_digest(const DrawList& list, const SceneTextureCache& cache, const PassSet& passes,
                                std::uint32_t level) {
  const ImageRenderer* images = passes.renderers().images;
  return dependency_digest(list, cache, images != nullptr ? &images->textures() : nullptr, level);
}

std::uint64_t prepare_nested_scene_textures(const domain::Document& document, const DrawList& list,
                                            const camera::Camera2d& view, std::uint32_t nesting, std::uint32_t depth,
                                            PassSet& passes) {
  std::uint64_t count = render_list_textures(document, list, view, nesting, passes);
  // The check comes after the list's own textures are rendered, so a list at depth 8 still gets
  // those and only its layers are skipped.
  if (depth >= kMaxLayerDepth) return count;
  for (const LayerDraw& layer : list.layers) {
    const auto target = layer_target(layer, view);
    if (!target) continue;
    const camera::Camera2d child = child_view(rect_of(*target), target->size[0], target->size[1]);
    count += prepare_nested_scene_textures(document, *layer.content, child, nesting, depth + 1, passes);
  }
  return count;
}

std::uint64_t prepare_offscreen_list(const domain::Document& document, const DrawList& list,
                                     const camera::Camera2d& view, PassSet& passes, ListRole role,
                                     std::optional<KeptList> kept) {
  std::uint64_t count = render_list_textures(document, list, view, 0, passes);
  // The canvas flag covers the canvas list's own shadow masks and layers,
  // not the scene textures above.
  const bool outer = canvas_flag();
  // An `Offscreen` call leaves the flag as it finds it instead of clearing it, so a caller that
  // has already set it keeps the canvas behaviour. The value found is put back after the layers
  // are drawn.
  if (role == ListRole::Canvas) set_canvas_flag(true);
  count += render_shadow_masks(document, list, view, 0, passes);
  count += draw_layer(document, list, nullptr, view, 0, 0, passes);
  set_canvas_flag(outer);
  if (passes.renderers().instances != nullptr && passes.renderers().textures != nullptr) {
    passes.renderers().instances->prepare_list(list, *passes.renderers().textures);
  }
  // Both bases are the first index past the list's own records: 3 quads and 2 instances give 3 and
  // 2.
  passes.placeholder_quad_base = list.quads.size();
  passes.composite_base = list.instances.size();
  passes.prepare_list(list, view, kept);
  return count;
}

std::uint64_t draw_layer(const domain::Document& document, const DrawList& list,
                         const base::Shared<DrawList>* holder, const camera::Camera2d& view, std::uint32_t depth,
                         std::uint32_t nesting, PassSet& passes) {
  SceneTextureCache* cache = passes.renderers().textures;
  if (cache == nullptr) return 0;
  if (depth >= kMaxLayerDepth) {
    // Leaves before the warning, so that it is logged only where layers are really suppressed.
    if (list.layers.empty()) return 0;
    spdlog::warn("2D layer nesting exceeds its bound; suppressing deeper content max_depth={}", kMaxLayerDepth);
    for (const LayerDraw& layer : list.layers) cache->discard(TargetKey::layer(layer.id));
    return 0;
  }
  // The list stamp is needed only when some layer blurs its backdrop. That also guarantees the
  // list has a first layer, whose id serves as the key for the stamp.
  const bool backdrops = std::any_of(list.layers.begin(), list.layers.end(), has_background_blur);
  const std::uint64_t list_stamp =
      backdrops ? layer_cache_state().list_stamp(list.layers.front().id, list, holder) : 0;
  const ImageRenderer* image_renderer = passes.renderers().images;
  const ImageTextureStore* images = image_renderer != nullptr ? &image_renderer->textures() : nullptr;
  std::uint64_t count = 0;
  for (std::size_t j = 0; j < list.layers.size(); ++j) {
    const LayerDraw& layer = list.layers[j];
    const TargetKey key = TargetKey::layer(layer.id);
    const auto target = layer_target(layer, view);
    if (!target) {
      cache->discard(key);
      continue;
    }
    // Requests the held texture at the size and kind it already has, before the nested work makes
    // requests of its own. The size wanted now is not applied until freshness has been judged.
    if (const InstanceTarget* held = cache->current(key)) {
      cache->ensure_protecting(passes.device(), key, held->width, held->height, held->kind, {});
    }
    const scene_draw::Rect rect = rect_of(*target);
    const auto [width, height] = target->size;
    const camera::Camera2d child = child_view(rect, width, height);
    const std::uint64_t misses = cache->misses();
    // Nested layers, shadow masks and scene textures come before the digest below, which hashes
    // the freshness records these calls leave behind.
    count += draw_layer(document, *layer.content, &layer.content, child, depth + 1, nesting, passes);
    count += render_shadow_masks(document, *layer.content, child, nesting, passes);
    count += prepare_nested_scene_textures(document, *layer.content, child, nesting, depth + 1, passes);
    if (cache->misses() != misses) {
      // Something inside is not ready: keep what is drawn, retry next frame.
      clear_freshness(*cache, key);
      // Listing the key keeps the old picture among the textures in use; without a texture there
      // is nothing to list.
      if (cache->current(key) != nullptr) passes.used_keys().push_back(key);
      continue;
    }

    const std::uint64_t stamp = layer_cache_state().layer_stamp(layer);
    base::SipHasher13 content(0, 0);
    content.write_u64(dependency_digest(*layer.content, *cache, images, nesting));
    // An inner layer that was drawn again changes its record and thereby this digest, which is how
    // an edit deep inside reaches the enclosing layers.
    for (const LayerDraw& inner : layer.content->layers) hash_entry_freshness(content, *cache, TargetKey::layer(inner.id));
    std::uint64_t digest = content.finish();
    // Zoom becomes part of the digest here, so a layer with a background blur is not reused as
    // merely moved after a zoom change, even one within the scale tolerance below.
    if (has_background_blur(layer)) {
      base::SipHasher13 backdrop(0, 0);
      backdrop.write_u64(digest).write_u64(list_stamp).write_f32(view.zoom);
      hash_backdrop(backdrop, list, j, *cache, images);
      digest = backdrop.finish();
    }
    // Describes only what is drawn, with position and size left at zero, so it still matches after
    // a pan. `wanted` below adds the rectangle, pixel size and scale and matches only an identical
    // target.
    const Freshness content_record{stamp, 0, 0, 0, digest};
    base::SipHasher13 placed(0, 0);
    placed.write_u64(digest).write_u64(5);
    placed.write_f32(rect.min_x).write_f32(rect.min_y).write_u32(width).write_u32(height).write_f32(target->scale);
    const Freshness wanted{stamp, 0, width, height, placed.finish()};

    // `place` runs only for canvas frames, and before the freshness test, so that the placement of
    // a layer that turns out fresh is recorded too.
    const bool moved = canvas_flag() && layer_cache_state().place(layer.id, {rect, width, height, target->scale});
    if (stored_freshness(*cache, key) == wanted) {
      cache->ensure_protecting(passes.device(), key, width, height, TargetKind::StencilClip, {});
      passes.used_keys().push_back(key);
      continue;
    }
    if (moved) {
      const InstanceTarget* held = cache->current(key);
      if (held != nullptr && held->layer_stamp == content_record.stamp() && held->region) {
        const float pad = layer_padding(layer);
        // Half the visible extent in scene units: a viewport 32 wide gives 16 at zoom 1 and 8 at
        // zoom 2. The part needed is the layer's rectangle cut to that view, widened by the
        // padding so that effects reaching in from just outside are covered.
        const base::Vec2 half{view.viewport.x / (2.0F * view.zoom), view.viewport.y / (2.0F * view.zoom)};
        const scene_draw::Rect needed{std::max(layer.rect.min_x, view.center.x - half.x - pad),
                                      std::max(layer.rect.min_y, view.center.y - half.y - pad),
                                      std::min(layer.rect.max_x, view.center.x + half.x + pad),
                                      std::min(layer.rect.max_y, view.center.y + half.y + pad)};
        // Pixels per scene unit in the held texture, relative to the scale wanted now. A texture
        // 64 pixels wide over 32 units holds 2 per unit, which gives 1 for a target scale of 2; a
        // ratio off by 1e-4 or more means drawing again.
        const float stored_scale =
            static_cast<float>(held->width) / (held->region->max_x - held->region->min_x) / target->scale;
        if (scene_draw::contains(*held->region, needed) && std::abs(stored_scale - 1.0F) < 1e-4F) {
          // The texture keeps its own size, region and stamps, since they describe pixels that
          // have not changed.
          cache->ensure_protecting(passes.device(), key, held->width, held->height, held->kind, {});
          passes.used_keys().push_back(key);
          frame_counters().moved_target_reuses += 1;
          continue;
        }
      }
    }

    if (spdlog::should_log(spdlog::level::trace)) {
      spdlog::trace("layer cache miss node={} reason={} cached={} wanted={} bytes={} budget={}", node_text(layer.id),
                    kReasonNames[std::min<std::size_t>(layer.reason, 2)], freshness_text(stored_freshness(*cache, key)),
                    freshness_text(wanted), cache->working_set_bytes(), cache->budget_bytes());
    }
    const std::array<TargetKey, 5> keep{key, TargetKey{TargetKey::EffectLayer{layer.id, 0}},
                                        TargetKey{TargetKey::EffectLayer{layer.id, 1}},
                                        TargetKey{TargetKey::EffectLayer{layer.id, 2}},
                                        TargetKey{TargetKey::LayerScratch{layer.id}}};
    // One snapshot serves both checks below, so a miss during the effects is caught as well as one
    // while drawing the content.
    const std::uint64_t before = cache->misses();
    count += passes.render_list_into_target(*layer.content, rect, key, width, height, keep);
    if (cache->misses() != before) {
      clear_freshness(*cache, key);
      continue;
    }
    if (has_effects(layer)) count += apply_layer_effects(document, list, layer, *target, passes);
    // Looked up only now, after the content and effects have worked with the cache, rather than
    // holding a pointer across those calls.
    InstanceTarget* rendered = cache->current(key);
    if (rendered == nullptr) continue;
    if (cache->misses() != before) {
      clear_freshness(*cache, key);
      continue;
    }
    // Recorded last, once both miss checks have passed. `stamp` serves the exact comparison, while
    // `layer_stamp` and `region` serve the moved one, so all three must describe the same picture.
    cache->mark_rendered(key, wanted.stamp());
    rendered->layer_stamp = content_record.stamp();
    rendered->region = rect;
    frame_counters().layer_renders += 1;
    passes.flush_if_due();
  }
  return count;
}

}  // namespace florn::renderer
