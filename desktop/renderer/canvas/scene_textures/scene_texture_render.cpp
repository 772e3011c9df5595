/*
 * Brings the cached textures behind a draw list's scene instances up to date.
 * `render_list_textures` reserves cache slots for the whole plan, then settles size and scene for
 * each request and passes it to the 3D renderer or to `render_scene_texture`. The latter prepares
 * the scenes nested in its own list one level deeper before it draws, because their state is part
 * of what decides whether it must draw at all. Both work on the cache in the pass set, and a rise
 * in its miss count during a render keeps the texture from being marked as done.
 */
#include "renderer/canvas/scene_textures/scene_texture_render.hpp"

#include <algorithm>
#include <limits>

#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/blur/effect_targets.hpp"
#include "renderer/passes/layers/effect_passes.hpp"
#include "renderer/passes/layers/layer_pass.hpp"

namespace florn::renderer {

namespace {

// Points into the document's own scene list, so the result is valid only while that list is
// unchanged. Null means the document has no such scene.
const domain::Scene* scene_by_id(const domain::Document& document, const domain::SceneId& id) {
  const auto& scenes = document.scenes();
  const auto found = std::ranges::find_if(scenes, [&](const domain::Scene& s) { return s.id() == id; });
  return found == scenes.end() ? nullptr : &*found;
}

std::optional<PixelSize> held_size(const SceneTextureCache& cache, const TargetKey& key) {
  const InstanceTarget* target = cache.current(key);
  if (target == nullptr) return std::nullopt;
  return PixelSize{target->width, target->height};
}

// Empty in two cases: the root frame is absent or hidden, or nothing in its subtree has bounds.
// The identity transform keeps the result in the scene's own coordinates.
std::optional<scene_draw::Rect> root_bounds(const domain::Scene& scene) {
  const auto frame = scene_draw::node_frame(scene, scene.root());
  if (!frame || !frame->visible) return std::nullopt;
  const layout::SharedLayout resolved = layout::of(scene);
  std::optional<scene_draw::Rect> bounds;
  scene_draw::subtree_bounds(scene, *resolved, scene.root(), base::Affine2{}, bounds, false, true);
  return bounds;
}

// `level` is that of the instances in the returned list, one more than the level of the texture
// showing them. Planning and drawing both build their list here, so they see the same instances.
scene_draw::DrawList finished_list(const domain::Document& document, const domain::Scene& scene,
                                   std::uint32_t level) {
  scene_draw::DrawList list = scene_draw::draw_list_for(scene, scene.root());
  // The instance this texture draws already spent its level: the scene is
  // not counted again as an ancestor.
  std::vector<domain::SceneId> ancestors;
  scene_draw::finish_list(level, document, list, ancestors, 0);
  return list;
}

const domain::Overrides& overrides_of(const scene_draw::InstanceDraw& item) { return *item.overrides; }

}  // namespace

// With 400 × 300 held, a request for 220 × 165 has the same shape and more than half the size, so
// the held texture is kept and small zoom changes cause no reallocation. A request for 196 × 147
// is under half and is used as it is.
PixelSize size_with_hysteresis(PixelSize requested, std::optional<PixelSize> held) {
  if (!held) return requested;
  const std::uint64_t w = requested.width;
  const std::uint64_t h = requested.height;
  const std::uint64_t W = held->width;
  const std::uint64_t H = held->height;
  if (W < w || H < h) return requested;
  const std::uint64_t cross_a = w * H;
  const std::uint64_t cross_b = W * h;
  // Compares the shapes by cross products, which avoids division. One pixel more in w shifts w * H
  // by H, and one in h shifts W * h by W, so W + H allows about a pixel on each side. The smaller
  // product is subtracted from the larger because unsigned values would wrap.
  if ((cross_a > cross_b ? cross_a - cross_b : cross_b - cross_a) > W + H) return requested;
  if (w < (std::uint64_t{1} << 31) && 2 * w < W) return requested;
  if (h < (std::uint64_t{1} << 31) && 2 * h < H) return requested;
  return *held;
}

const PlanningSources& scene_planning_sources() {
  // Built once and shared by all callers, as the lambdas capture nothing. They are matched to the
  // members by position, so their order has to follow the struct.
  static const PlanningSources sources{
      [](const domain::Document& document, const domain::Scene& scene, const scene_draw::InstanceDraw& item) {
        // `drawn` may own the scene it yields, so it is kept in a local until the bounds are
        // computed.
        const domain::MaybeOwnedScene drawn = document.drawn(scene, overrides_of(item));
        return root_bounds(*drawn);
      },
      [](const domain::Document& document, const domain::Scene& scene, const scene_draw::InstanceDraw& item,
         std::uint32_t level) -> std::optional<scene_draw::DrawList> {
        const domain::MaybeOwnedScene drawn = document.drawn(scene, overrides_of(item));
        return finished_list(document, *drawn, level);
      },
      [](const scene_draw::Rect& rect, const camera::Camera2d& camera, float padding) -> std::optional<LayerTarget> {
        const auto target =
            effect_targets::content_layer({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, camera, padding);
        if (!target) return std::nullopt;
        return LayerTarget{{target->origin.x, target->origin.y, target->far.x, target->far.y},
                           {target->size[0], target->size[1]}};
      }};
  return sources;
}

std::uint64_t render_list_textures(const domain::Document& document, const scene_draw::DrawList& list,
                                   const camera::Camera2d& camera, std::uint32_t level, PassSet& passes) {
  SceneTextureCache* cache = passes.renderers().textures;
  if (cache == nullptr) return 0;
  const auto key_of = [](const scene_draw::InstanceDraw& item) {
    return TargetKey::scene(item.scene, TargetPurpose::Instance, item.overrides_digest);
  };
  if (level >= 2) {
    // Marks the keys as deliberately left out, so that instances too deep to be drawn are not
    // taken for missing textures.
    for (const scene_draw::InstanceDraw& item : list.instances) cache->discard_unrequested(key_of(item));
    return 0;
  }
  TexturePlan plan;
  PlanVisited visited;
  plan_scene_textures(document, list, camera, level, 0, plan, visited, scene_planning_sources());
  for (const auto& [key, size] : plan) (void)cache->slot_for(key, size.width, size.height);
  // The requests point into `list.instances`, so the list must stay unchanged until the loop below
  // is done.
  const RequestMap requests = instance_requests(document.scenes(), list, camera.zoom);
  for (const scene_draw::InstanceDraw& item : list.instances) {
    if (!requests.contains(key_of(item))) cache->discard_unrequested(key_of(item));
  }
  std::uint64_t count = 0;
  for (const auto& [key, request] : requests) {
    // Adds without wrapping: a sum past the 32-bit maximum would come out small and pass for a
    // shallow level.
    const std::uint32_t effective = request.nesting > std::numeric_limits<std::uint32_t>::max() - level
                                        ? std::numeric_limits<std::uint32_t>::max()
                                        : request.nesting + level;
    if (effective >= 2) {
      cache->discard_unrequested(key);
      continue;
    }
    // The slot's size replaces the requested one, and after that a held texture of similar size
    // may still be preferred.
    const auto [w, h] = cache->slot_for(key, request.size.width, request.size.height);
    const PixelSize size = size_with_hysteresis({w, h}, held_size(*cache, key));
    const auto& scene_key = std::get<TargetKey::Scene>(key.value);
    const domain::Scene* scene = scene_by_id(document, scene_key.scene);
    if (scene == nullptr) {
      cache->release(key);
      continue;
    }
    if (scene->kind() == domain::SceneKind::ThreeD) {
      if (const SceneTexture3d* render = passes.renderers().scene_3d) {
        count += (*render)(document, *scene, key, size, effective, passes);
      }
      continue;
    }
    // Instances sharing a key have the same overrides digest, so the one kept in the request can
    // stand for all of them.
    const domain::MaybeOwnedScene drawn = document.drawn(*scene, overrides_of(*request.instance));
    Freshness wanted{drawn->stamp(), document.styles().digest(), size.width, size.height, 0};
    count += render_scene_texture(document, *drawn, key, wanted, effective, passes);
  }
  return count;
}

std::uint64_t render_scene_texture(const domain::Document& document, const domain::Scene& scene, const TargetKey& key,
                                   Freshness& wanted, std::uint32_t level, PassSet& passes) {
  SceneTextureCache* cache = passes.renderers().textures;
  if (cache == nullptr) return 0;
  // `render_list_textures` has applied this rule already, but other callers may pass a plain size.
  // Applying it twice is harmless: a held size is kept again, and a rejected one is rejected
  // again.
  const PixelSize size = size_with_hysteresis({wanted.width, wanted.height}, held_size(*cache, key));
  wanted.width = size.width;
  wanted.height = size.height;
  if (scene.kind() == domain::SceneKind::ThreeD) {
    cache->discard(key);
    return 0;
  }
  const auto bounds = root_bounds(scene);
  if (!bounds) {
    cache->discard(key);
    return 0;
  }
  const camera::Camera2d camera = fitted_scene_camera(*bounds, size);
  const scene_draw::DrawList list = finished_list(document, scene, level + 1);
  // Asks for the held size, not the wanted one, since a change of size waits until the nested
  // scenes are done.
  if (const InstanceTarget* held = cache->current(key)) {
    cache->ensure_protecting(passes.device(), key, held->width, held->height, held->kind, {});
  }
  // Taken before the nested work, so that a miss in there also counts against this texture.
  const std::uint64_t misses = cache->misses();
  const std::uint64_t nested = prepare_nested_scene_textures(document, list, camera, level + 1, 0, passes);
  // Must follow the nested rendering, as it reads the state those textures have in the cache now.
  wanted.nested = dependency_digest(list, *cache, passes, level);
  const bool made =
      cache->ensure_protecting(passes.device(), key, size.width, size.height, TargetKind::StencilClip, {});
  // Recorded before the early return, so an unchanged texture still counts as used in this frame.
  passes.used_keys().push_back(key);
  InstanceTarget* target = cache->current(key);
  if (!made && cache->misses() == misses && target != nullptr && target->stamp &&
      Freshness::from_stamp(*target->stamp) == wanted) {
    return nested;
  }
  if (target == nullptr || !target->stencil) return nested;
  std::uint64_t count = nested;
  count += render_shadow_masks(document, list, camera, level + 1, passes);
  count += draw_layer(document, list, nullptr, camera, 0, level + 1, passes);
  InstanceRenderer* instances = passes.renderers().instances;
  // Looked up again because the mask and layer passes work on the same cache and may have changed
  // the entry.
  target = cache->current(key);
  if (instances == nullptr || target == nullptr || !target->stencil) return count;
  // Something this list samples is not ready. Clearing the stamp makes the next comparison fail,
  // so the texture is drawn on a later call and not kept half finished.
  if (instances->prepare_list(list, *cache) > 0 || cache->misses() != misses) {
    target->stamp.reset();
    return count;
  }
  // The pass set is shared with other lists, so these offsets are set anew before `prepare_list`.
  // Placeholders start after the list's own quads and composites after its instances.
  passes.placeholder_quad_base = list.quads.size();
  passes.image_base = 0;
  passes.composite_base = list.instances.size();
  passes.prepare_list(list, camera);
  FrameCounters& counters = frame_counters();
  counters.passes_since_flush += 1;
  counters.passes_total += 1;
  passes.draw_display_list(target->colour.view, target->stencil->view, list, std::nullopt, target->resolved.view);
  if (cache->misses() == misses) {
    cache->mark_rendered(key, wanted.stamp());
    target->region.reset();
  }
  passes.flush_if_due();
  return count;
}

}  // namespace florn::renderer
