/*
 * Turns each recorded overlay list into something the overlay layer pass can draw, redoing only
 * the work whose inputs changed. `render_scene_textures` walks the lists twice: the first walk
 * substitutes previews, plans textures and requests their cache slots, the second prepares each
 * list offscreen and gathers its images. `prepared_lists` then hands out the results, so it has to
 * follow `render_scene_textures` for the same stack. A list and its pass set are matched by
 * position in stack order. Reuse hangs on four things: the same shared source list, the frame key,
 * the camera and a digest of the textures the list depends on.
 */
#include "renderer/canvas/overlays/overlay_prepare.hpp"

#include <algorithm>
#include <cmath>

#include "base/hash/blake3.hpp"
#include "base/hash/siphash.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/canvas/scene_textures/scene_texture_render.hpp"
#include "renderer/core/gpu/targets.hpp"
#include "renderer/passes/layers/layer_cache.hpp"
#include "renderer/passes/layers/layer_pass.hpp"

namespace florn::renderer {

namespace overlay_prepare_detail {

// The comparison is exact, so the smallest pan or zoom counts as a change, and a camera holding
// NaN never equals itself and is planned and prepared anew.
bool same_camera(const camera::Camera2d& a, const camera::Camera2d& b) {
  return a.center.x == b.center.x && a.center.y == b.center.y && a.viewport.x == b.viewport.x &&
         a.viewport.y == b.viewport.y && a.zoom == b.zoom;
}

// Image draws of a list moved from its camera's pixels into the frame's.
void append_images(std::vector<scene_draw::ImageDraw>& out, std::span<const scene_draw::ImageDraw> images,
                   const camera::Camera2d& camera, base::Vec2 frame_viewport) {
  // Positions come out relative to the frame's centre. With centre 32, zoom 1 and both viewports
  // 64 wide, an image at x = 10 lands at (10 - 32) * 1 + 32 - 32 = -22. For the canvas's own
  // images both viewports are the same, so the two halves cancel.
  const base::Vec2 frame_half{std::max(frame_viewport.x, 1.0F) / 2, std::max(frame_viewport.y, 1.0F) / 2};
  for (scene_draw::ImageDraw image : images) {
    base::Affine2& t = image.transform;
    t.a *= camera.zoom;
    t.b *= camera.zoom;
    t.c *= camera.zoom;
    t.d *= camera.zoom;
    t.e = (t.e - camera.center.x) * camera.zoom + camera.viewport.x / 2 - frame_half.x;
    t.f = (t.f - camera.center.y) * camera.zoom + camera.viewport.y / 2 - frame_half.y;
    out.push_back(image);
  }
}

// Tells whether the clip leaves a pixel of the list's own viewport. A list that fails is neither
// planned nor prepared and adds no needed assets, but its images are still appended.
bool passes_rect_check(const selection::RecordedOverlay& recorded) {
  const scene_draw::Rect& c = recorded.clip;
  if (!std::isfinite(c.min_x) || !std::isfinite(c.min_y) || !std::isfinite(c.max_x) || !std::isfinite(c.max_y)) {
    return false;
  }
  return overlay_scissor(c, recorded.camera.viewport).has_value();
}

// Fingerprints the cached textures the list draws from. Each layer adds the freshness of its
// cached target, so a layer rendered again changes the digest and makes `render_scene_textures`
// prepare the list again.
std::uint64_t list_digest(const scene_draw::DrawList& list, const SceneTextureCache& cache, const PassSet& frame) {
  std::uint64_t layers = 0;
  for (const scene_draw::LayerDraw& layer : list.layers) {
    base::SipHasher13 hasher(0, 0);
    const InstanceTarget* target = cache.current(TargetKey::layer(layer.id));
    if (target == nullptr || !target->stamp) {
      // The leading 0 or 1 keeps a layer without a stamped target apart from one that has it.
      hasher.write_u64(0);
    } else {
      const Freshness f = Freshness::from_stamp(*target->stamp);
      hasher.write_u64(1).write_u64(f.scene_token).write_u64(f.styles_digest).write_u32(f.width).write_u32(f.height);
      hasher.write_u64(f.nested);
    }
    layers ^= hasher.finish();
  }
  return dependency_digest(list, cache, frame, 0) ^ layers;
}

// Stands in when the frame has no document. The static is built on first use and lives on, so the
// returned reference stays valid and each such frame sees the same document.
const domain::Document& chrome_document() {
  static const domain::Document document = domain::Document::untitled();
  return document;
}

}  // namespace overlay_prepare_detail

domain::AssetId component_preview_id(const domain::SceneId& scene) {
  const std::string text = "florn/component-preview/" + scene.to_string();
  return domain::AssetId::from_bytes(
      base::blake3(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

base::Shared<scene_draw::DrawList> substitute_component_previews(const base::Shared<scene_draw::DrawList>& list,
                                                                 const domain::Document& document,
                                                                 const PreviewMap& previews, PreviewSizes& sizes) {
  // The result starts as the shared input and is made mutable only once something differs, which
  // lets callers use `same_object` to see that nothing was replaced. Layers come first, so a
  // change inside one survives the early return below.
  base::Shared<scene_draw::DrawList> result = list;
  for (std::size_t j = 0; j < list->layers.size(); ++j) {
    const base::Shared<scene_draw::DrawList> inner =
        substitute_component_previews(list->layers[j].content, document, previews, sizes);
    if (!same_object(inner, list->layers[j].content)) result.make_mut().layers[j].content = inner;
  }
  const bool any = std::any_of(list->images.begin(), list->images.end(),
                               [&](const scene_draw::ImageDraw& image) { return previews.contains(image.asset); });
  if (!any) return result;
  scene_draw::DrawList& out = result.make_mut();
  // The ops are rebuilt from scratch because one image op may have to split. An op over images 0
  // to 2 whose first image is a preview becomes an instance op and an image op for 1 to 2, which
  // keeps the paint order.
  const std::vector<scene_draw::DrawOp> ops = std::move(out.ops);
  out.ops.clear();
  for (const scene_draw::DrawOp& op : ops) {
    if (op.kind != scene_draw::DrawOp::Images) {
      out.ops.push_back(op);
      continue;
    }
    // `a` to `b` is a half-open range, and the second bound drops indices past the end of the
    // images. Replaced images stay in the array without an op, so the indices of the others don't
    // shift.
    for (std::uint64_t k = op.a; k < op.b && k < out.images.size(); ++k) {
      const scene_draw::ImageDraw image = out.images[k];
      const auto found = previews.find(image.asset);
      if (found == previews.end()) {
        out.ops.push_back({scene_draw::DrawOp::Images, k, k + 1});
        continue;
      }
      const domain::Scene& scene = *found->second;
      const domain::MaybeOwnedScene drawn = document.drawn(scene, domain::Overrides{});
      // Used for scenes that are not 2D and for 2D scenes without bounds. The size is remembered
      // with the scene's stamp, so a scene is measured again only after its stamp changes.
      base::Vec2 content{108, 40};
      const auto stored = sizes.find(drawn->id());
      if (stored != sizes.end() && stored->second.first == drawn->stamp()) {
        content = stored->second.second;
      } else {
        if (drawn->kind() == domain::SceneKind::TwoD) {
          if (const auto bounds = scene_draw::subtree_world_bounds(*drawn, drawn->root())) {
            content = {std::max(bounds->max_x - bounds->min_x, 0.0F), std::max(bounds->max_y - bounds->min_y, 0.0F)};
          }
        }
        sizes.insert_or_assign(drawn->id(), std::pair{drawn->stamp(), content});
      }
      constexpr float kTiny = 1.1920929e-7F;
      // Scales by the tighter side and centres the rest. Content of 50 by 50 in a 200 by 100 box
      // gives min(4, 2) = 2, a fitted size of 100 by 100 and an offset of (50, 0). `kTiny` keeps a
      // zero width or height from dividing by zero.
      const float k_fit = std::min(image.size.x / std::max(content.x, kTiny), image.size.y / std::max(content.y, kTiny));
      const base::Vec2 fitted{content.x * k_fit, content.y * k_fit};
      const base::Vec2 offset{(image.size.x - fitted.x) / 2, (image.size.y - fitted.y) / 2};
      scene_draw::InstanceDraw instance;
      const base::Affine2& t = image.transform;
      // The offset is in the box's own units, so it goes through the linear part of the transform;
      // a scaled or rotated box keeps its preview centred.
      instance.transform = {t.a, t.b, t.c, t.d, t.e + t.a * offset.x + t.c * offset.y,
                            t.f + t.b * offset.x + t.d * offset.y};
      instance.scene = drawn->id();
      instance.size = fitted;
      instance.overrides_digest = drawn->kind() == domain::SceneKind::ThreeD ? ~std::uint64_t{0} : 0;
      instance.opacity = image.opacity;
      out.instances.push_back(std::move(instance));
      const std::uint64_t n = out.instances.size() - 1;
      out.ops.push_back({scene_draw::DrawOp::Instances, n, n + 1});
    }
  }
  return result;
}

void collect_display_list_assets(const domain::Document& document, const scene_draw::DrawList& list,
                                 std::uint32_t depth, std::set<domain::AssetId>& assets, float zoom) {
  for (const scene_draw::ImageDraw& image : list.images) assets.insert(image.asset);
  for (const scene_draw::LayerDraw& layer : list.layers) {
    collect_display_list_assets(document, *layer.content, depth, assets, zoom);
  }
  // Layers keep the depth of their list and only instances raise it. Images at depth 2 are still
  // collected, but nothing below them, which also ends the recursion when scenes instance each
  // other.
  if (depth >= 2) return;
  for (const scene_draw::InstanceDraw& item : list.instances) {
    const float px = item.transform.x_axis().length() * item.size.x * zoom;
    const float py = item.transform.y_axis().length() * item.size.y * zoom;
    // Instances under 8 pixels on either side are skipped. The negated form also skips a NaN size.
    if (!(px >= 8.0F) || !(py >= 8.0F)) continue;
    const auto& scenes = document.scenes();
    const auto found = std::ranges::find_if(scenes, [&](const domain::Scene& s) { return s.id() == item.scene; });
    if (found == scenes.end() || found->kind() != domain::SceneKind::TwoD) continue;
    const domain::MaybeOwnedScene drawn = document.drawn(*found, *item.overrides);
    const auto bounds = scene_draw::subtree_world_bounds(*drawn, drawn->root());
    if (!bounds) continue;
    const float extent = std::max(bounds->max_x - bounds->min_x, bounds->max_y - bounds->min_y);
    const float pixels = std::clamp(std::max(px, py), 8.0F, 2048.0F);
    // The zoom at which the scene fills its instance: 100 pixels for content 400 units across
    // gives 0.25. Content without extent uses 1.
    const float nested = std::clamp(extent > 0.0F ? pixels / extent : 1.0F, 0.02F, 256.0F);
    collect_display_list_assets(document, scene_draw::draw_list_for(*drawn, drawn->root()), depth + 1, assets, nested);
  }
}

// Takes the frame's renderers and swaps in the five the set owns; one that could not be created
// becomes null. The pointers reach into the set, which sits behind a `unique_ptr`, so they stay
// valid when `sets_` grows.
PassRenderers OverlayPreparation::renderers_of(OverlayPassSet& set, const PassSet& frame) const {
  PassRenderers r = frame.renderers();
  r.quads = set.quads ? &*set.quads : nullptr;
  r.clips = set.clips ? &*set.clips : nullptr;
  r.paths = set.paths ? &*set.paths : nullptr;
  r.texts = set.texts ? &*set.texts : nullptr;
  r.instances = set.instances ? &*set.instances : nullptr;
  return r;
}

std::vector<scene_draw::ImageDraw> OverlayPreparation::render_scene_textures(
    PassSet& frame, const selection::OverlayStack& stack, const camera::Camera2d& camera,
    std::span<const scene_draw::ImageDraw> canvas_images, const domain::Document* given,
    const OverlayFrameInputs& inputs) {
  using namespace overlay_prepare_detail;
  const domain::Document& document = given != nullptr ? *given : chrome_document();
  std::vector<scene_draw::ImageDraw> images;
  append_images(images, canvas_images, camera, camera.viewport);
  // Centre and zoom are fixed here, so moving the canvas leaves the frame key alone while resizing
  // the viewport changes it. Each list's own camera is compared separately.
  const camera::Camera2d key_camera{{0, 0}, {std::max(camera.viewport.x, 1.0F), std::max(camera.viewport.y, 1.0F)}, 1};
  const CanvasKey frame_key = CanvasKey::build(document, domain::SceneId{}, key_camera, inputs.image_upload_generation,
                                               inputs.imported_meshes);
  SceneTextureCache* cache = frame.renderers().textures;
  const gpu::Device& device = frame.device();

  std::vector<const selection::RecordedOverlay*> entries;
  for (const selection::Overlay& layer : stack.layers) {
    for (const selection::RecordedOverlay& recorded : layer.recorded) entries.push_back(&recorded);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const selection::RecordedOverlay& entry = *entries[i];
    // Sets are added on demand and not removed when a later stack has fewer lists; the surplus
    // ones wait for reuse.
    while (sets_.size() <= i) {
      auto set = std::make_unique<OverlayPassSet>();
      const auto made = [&](auto value, auto& slot) {
        if (value) {
          slot.emplace(std::move(*value));
        } else {
          device.report_error(value.error());
        }
      };
      made(QuadRenderer::create(device, format_, kSampleCount), set->quads);
      made(ClipRenderer::create(device, format_, kSampleCount), set->clips);
      made(PathRenderer::create(device, format_, kSampleCount), set->paths);
      made(text::TextRenderer::create(device, format_, kSampleCount), set->texts);
      if (set->texts) set->texts->share_spares(spares_);
      if (cache != nullptr) {
        made(InstanceRenderer::create(device, format_, kSampleCount, cache->texture_layout()), set->instances);
      }
      sets_.push_back(std::move(set));
    }
    OverlayPassSet& set = *sets_[i];
    // The key is cleared here and set again only after a preparation, so a matching key means
    // `processed` was made from this source under the same frame inputs.
    const bool kept = set.source && same_object(*set.source, entry.list) && set.key && *set.key == frame_key;
    if (!kept) {
      set.source = entry.list;
      set.key.reset();
      PreviewMap previews;
      for (const domain::Scene& scene : document.scenes()) previews.emplace(component_preview_id(scene.id()), &scene);
      set.processed = substitute_component_previews(entry.list, document, previews, preview_sizes_);
    }
    if (!passes_rect_check(entry)) continue;
    if (!(kept && set.planned && same_camera(set.plan_camera, entry.camera))) {
      set.plan.clear();
      PlanVisited visited;
      plan_scene_textures(document, *set.processed, entry.camera, 0, 0, set.plan, visited, scene_planning_sources());
      set.planned = true;
      set.plan_camera = entry.camera;
    }
    if (cache != nullptr) {
      // Slots are requested every frame, also for a plan that was kept.
      for (const auto& [key, size] : set.plan) (void)cache->slot_for(key, size.width, size.height);
    }
    collect_display_list_assets(document, *set.processed, 0, needed_assets_, entry.camera.zoom);
  }
  std::erase_if(preview_sizes_, [&](const auto& entry) {
    return std::ranges::none_of(document.scenes(), [&](const domain::Scene& s) { return s.id() == entry.first; });
  });
  // Replaced preview images are still in the processed lists, so their ids were collected above.
  // They are derived from scene ids and name no asset to load.
  for (const domain::Scene& scene : document.scenes()) needed_assets_.erase(component_preview_id(scene.id()));

  for (std::size_t j = 0; j < entries.size(); ++j) {
    const selection::RecordedOverlay& entry = *entries[j];
    OverlayPassSet& set = *sets_[j];
    // Must be read before the append. With 3 canvas images and 2 in the first list, the bases are
    // 3 and 5. Lists skipped below still append, so each base matches the array.
    set.image_base = images.size();
    append_images(images, set.processed->images, entry.camera, camera.viewport);
    if (!passes_rect_check(entry) || cache == nullptr) continue;
    const std::uint64_t digest = list_digest(*set.processed, *cache, frame);
    if (set.key && set.prepared_camera && same_camera(*set.prepared_camera, entry.camera) && *set.key == frame_key &&
        set.prepared_digest == digest) {
      // Nothing is prepared, so the textures have to be marked as used this frame by hand.
      for (const TargetKey& key : set.kept) {
        if (InstanceTarget* target = cache->current(key)) target->last_used = cache->frame();
        frame.used_keys().push_back(key);
      }
      continue;
    }
    PassSet passes(device, frame.queue(), frame.staging(), renderers_of(set, frame));
    // The list's passes are recorded into the frame's own encoder. It has to be swapped back
    // before anything else records into the frame.
    std::swap(passes.encoder(), frame.encoder());
    prepare_offscreen_list(document, *set.processed, entry.camera, passes);
    std::swap(passes.encoder(), frame.encoder());
    set.kept.clear();
    for (const TargetKey& key : passes.used_keys()) {
      frame.used_keys().push_back(key);
      if (cache->current(key) != nullptr) set.kept.push_back(key);
    }
    // Taken again because the preparation may itself have rendered textures; the earlier digest
    // would then differ next frame and force a needless preparation.
    set.prepared_digest = list_digest(*set.processed, *cache, frame);
    set.prepared_camera = entry.camera;
    set.key = frame_key;
    set.preparations += 1;
  }

  for (const TargetKey& key : frame.used_keys()) {
    // Only keys with tag 0 may enter, since the `std::get` below expects the scene alternative.
    if (key.tag() == 0) retained_.insert(key);
  }
  std::erase_if(retained_, [&](const TargetKey& key) {
    const auto& scene = std::get<TargetKey::Scene>(key.value).scene;
    const bool present =
        std::ranges::any_of(document.scenes(), [&](const domain::Scene& s) { return s.id() == scene; });
    return !present || cache == nullptr || cache->current(key) == nullptr;
  });
  // A scene texture once used stays marked as used, even in frames where no list draws it, until
  // its scene leaves the document or the cache no longer holds it.
  for (const TargetKey& key : retained_) frame.used_keys().push_back(key);
  return images;
}

// `count` is capped by the sets that exist. The returned renderers point into those sets, so the
// lists must not outlive this object.
std::vector<PreparedOverlayList> OverlayPreparation::prepared_lists(const PassSet& frame, std::size_t count) {
  std::vector<PreparedOverlayList> lists;
  for (std::size_t i = 0; i < count && i < sets_.size(); ++i) {
    OverlayPassSet& set = *sets_[i];
    lists.push_back({renderers_of(set, frame), set.processed, set.image_base});
  }
  return lists;
}

}  // namespace florn::renderer
