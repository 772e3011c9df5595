/*
 * Works out which scene textures a draw list needs and how large, by walking the list without
 * drawing it. Each list's instances are merged into one request per key, the requests grow the
 * shared plan, and each newly visited request leads into the instanced scene's own list, seen
 * through a camera fitted to the texture. Layers are followed in the same way with the camera of
 * their target. The plan and the visited set are shared by the whole recursion, and sizes reach
 * the caller only after it has ended.
 */
#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace florn::renderer {

namespace {

constexpr float kTinyExtent = 1.1920929e-7f;
constexpr std::uint32_t kMinRequest = 8;
constexpr std::uint32_t kMaxRequest = 2048;
constexpr std::uint32_t kMaxSceneLevel = 1;
constexpr std::uint32_t kMaxLayerDepth = 8;

// f32 to u32 as a saturating cast: NaN and negatives give 0.
std::uint32_t saturate_u32(float value) {
  if (!(value > 0.0f)) return 0;
  // 2^32 is the first float too large for the result type, and casting it would be undefined
  // behaviour. Infinity ends here as well.
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

const domain::Scene* find_scene(const std::vector<domain::Scene>& scenes, const domain::SceneId& id) {
  const auto found = std::ranges::find_if(scenes, [&](const domain::Scene& s) { return s.id() == id; });
  return found == scenes.end() ? nullptr : &*found;
}

PixelSize max_size(PixelSize a, PixelSize b) { return {std::max(a.width, b.width), std::max(a.height, b.height)}; }

// Walks into the scene behind one planned texture. A 3D scene keeps its planned texture but has no
// list to follow. The nested list lives only for this call, which is enough because the plan
// stores keys and sizes, not pointers into the list.
void plan_instanced_scene(const domain::Document& document, const TargetKey& key, const SceneTextureRequest& request,
                          PixelSize size, std::uint32_t level, TexturePlan& plan, PlanVisited& visited,
                          const PlanningSources& sources) {
  const auto& scene_key = std::get<TargetKey::Scene>(key.value);
  const domain::Scene* scene = find_scene(document.scenes(), scene_key.scene);
  if (scene == nullptr || scene->kind() == domain::SceneKind::ThreeD) return;
  if (!sources.scene_bounds || !sources.scene_list) return;
  const auto bounds = sources.scene_bounds(document, *scene, *request.instance);
  if (!bounds) return;
  const camera::Camera2d nested_camera = fitted_scene_camera(*bounds, size);
  const auto nested = sources.scene_list(document, *scene, *request.instance, level + 1);
  if (!nested) return;
  // The layer depth starts again at 0 for the nested scene, while the level rises, so scenes that
  // contain each other still come to an end.
  plan_scene_textures(document, *nested, nested_camera, level + 1, 0, plan, visited, sources);
}

}  // namespace

// Keys that order neither way are equal, and then size and level decide. The same scene at a
// larger size is thus a new visit, as its camera and the sizes below it change too.
bool PlanVisitOrder::operator()(const PlanVisit& a, const PlanVisit& b) const {
  if (TargetKeyOrder{}(a.key, b.key)) return true;
  if (TargetKeyOrder{}(b.key, a.key)) return false;
  return std::tie(a.width, a.height, a.level) < std::tie(b.width, b.height, b.level);
}

// Works in half steps of the base-2 logarithm: zoom 1.3 gives 2 × 0.379 = 0.757, rounded up to 1,
// so the result is 2^0.5 ≈ 1.414. Zooms between two steps therefore share one texture size.
float quantised_zoom(float zoom) { return std::exp2(std::ceil(2.0f * std::log2(zoom)) / 2.0f); }

RequestMap instance_requests(const std::vector<domain::Scene>& scenes, const scene_draw::DrawList& list, float zoom) {
  RequestMap requests;
  const float q = quantised_zoom(zoom);
  for (std::size_t i = 0; i < list.instances.size(); ++i) {
    const scene_draw::InstanceDraw& item = list.instances[i];
    const float extent_x = item.transform.x_axis().length() * item.size.x;
    const float extent_y = item.transform.y_axis().length() * item.size.y;
    // The cut-off uses the real zoom, not the rounded one: 5 units at zoom 1.5 are 7.5 pixels,
    // which round to 8 and stay. A NaN extent saturates to 0 and is skipped.
    if (saturate_u32(std::round(extent_x * zoom)) < kMinRequest ||
        saturate_u32(std::round(extent_y * zoom)) < kMinRequest) {
      continue;
    }
    // An extent of 100 at zoom 1.3 asks for ceil(100 × 1.414) = 142 pixels.
    const PixelSize size{std::clamp(saturate_u32(std::ceil(extent_x * q)), kMinRequest, kMaxRequest),
                         std::clamp(saturate_u32(std::ceil(extent_y * q)), kMinRequest, kMaxRequest)};
    std::uint64_t overrides = item.overrides_digest;
    // An instance whose scene is not found still makes a request, with its digest unchanged.
    const domain::Scene* scene = find_scene(scenes, item.scene);
    // 3D scenes have one texture per look: all ones, or 0 for everything else.
    if (scene != nullptr && scene->kind() == domain::SceneKind::ThreeD &&
        overrides != std::numeric_limits<std::uint64_t>::max()) {
      overrides = 0;
    }
    const auto depth = list.instance_depth.find(i);
    const std::uint32_t nesting = depth == list.instance_depth.end() ? 0 : depth->second;
    const TargetKey key = TargetKey::scene(item.scene, TargetPurpose::Instance, overrides);
    // The request points into `list`, so the map must not outlive it or be used after its
    // instances change.
    auto [at, inserted] = requests.try_emplace(key, SceneTextureRequest{&item, size, nesting});
    if (inserted) continue;
    // Each axis grows on its own: 100 by 400 and 300 by 200 give 300 by 400. The strict comparison
    // below keeps the earlier instance when nestings are equal.
    at->second.size = max_size(at->second.size, size);
    if (nesting < at->second.nesting) {
      at->second.instance = &item;
      at->second.nesting = nesting;
    }
  }
  return requests;
}

camera::Camera2d fitted_scene_camera(const scene_draw::Rect& bounds, PixelSize size) {
  camera::Camera2d camera;
  camera.center = {(bounds.min_x + bounds.max_x) * 0.5f, (bounds.min_y + bounds.max_y) * 0.5f};
  camera.viewport = {static_cast<float>(std::max(size.width, 1u)), static_cast<float>(std::max(size.height, 1u))};
  const float extent_x = std::max(bounds.max_x - bounds.min_x, 0.0f);
  const float extent_y = std::max(bounds.max_y - bounds.min_y, 0.0f);
  // Only bounds that are tiny on both axes take this exit. With one thin axis the other decides:
  // 100 by 0 in a 200 by 200 viewport gives zoom 2.
  if (std::max(extent_x, extent_y) <= kTinyExtent) {
    camera.zoom = 1.0f;
    return camera;
  }
  const float zoom = std::min(camera.viewport.x / std::max(extent_x, kTinyExtent),
                              camera.viewport.y / std::max(extent_y, kTinyExtent));
  camera.zoom = zoom == std::numeric_limits<float>::infinity()
                    ? 1.0f
                    : std::clamp(zoom, camera::Camera2d::min_zoom, camera::Camera2d::max_zoom);
  return camera;
}

camera::Camera2d child_view(const scene_draw::Rect& rect, std::uint32_t width, std::uint32_t height) {
  camera::Camera2d view;
  view.center = {(rect.min_x + rect.max_x) * 0.5f, (rect.min_y + rect.max_y) * 0.5f};
  view.viewport = {static_cast<float>(std::max(width, 1u)), static_cast<float>(std::max(height, 1u))};
  const float extent_x = rect.max_x - rect.min_x;
  const float extent_y = rect.max_y - rect.min_y;
  // Here one thin axis is enough to keep the camera's initial zoom, and the fitted zoom below is
  // not clamped to the camera's limits.
  if (extent_x <= kTinyExtent || extent_y <= kTinyExtent) return view;
  const float zoom = std::min(view.viewport.x / extent_x, view.viewport.y / extent_y);
  if (std::isfinite(zoom) && zoom > 0.0f) view.zoom = zoom;
  return view;
}

camera::Camera2d layer_camera(const LayerTarget& target) {
  return child_view(target.rect, target.size.width, target.size.height);
}

// Shadows and background blurs count by the largest reach, layer blurs by their sum. A shadow with
// offset 4, -6, spread 2 and blur 5 reaches 6 + 2 + 15 = 23; a layer blur of 3 adds 9, and axis
// lengths 2 and 1 turn 32 into 64. Both blur kinds keep their amount in `offset_x`.
float effect_outset(const std::vector<scene_draw::EffectRecord>& effects, const base::Affine2& transform) {
  float largest = 0.0f;
  float summed = 0.0f;
  for (const scene_draw::EffectRecord& e : effects) {
    if (e.enabled != 1) continue;
    switch (e.kind) {
      case scene_draw::EffectRecord::DropShadow:
      case scene_draw::EffectRecord::InnerShadow:
        largest = std::max(largest, std::max(std::abs(e.offset_x), std::abs(e.offset_y)) + std::abs(e.spread) +
                                        3.0f * e.blur);
        break;
      case scene_draw::EffectRecord::BackgroundBlur:
        largest = std::max(largest, 3.0f * e.offset_x);
        break;
      case scene_draw::EffectRecord::LayerBlur:
        summed += 3.0f * e.offset_x;
        break;
    }
  }
  return (summed + largest) * std::max(transform.x_axis().length(), transform.y_axis().length());
}

void plan_scene_textures(const domain::Document& document, const scene_draw::DrawList& list,
                         const camera::Camera2d& camera, std::uint32_t level, std::uint32_t layer_depth,
                         TexturePlan& plan, PlanVisited& visited, const PlanningSources& sources) {
  if (level < 2) {
    for (const auto& [key, request] : instance_requests(document.scenes(), list, camera.zoom)) {
      // An instance that came from an expanded scene counts its nesting on top of the level. The
      // sum saturates, since wrapping round would make a deep instance look shallow and pass the
      // limit.
      const std::uint32_t effective =
          request.nesting > std::numeric_limits<std::uint32_t>::max() - level ? std::numeric_limits<std::uint32_t>::max()
                                                                              : request.nesting + level;
      if (effective > kMaxSceneLevel) continue;
      auto [at, inserted] = plan.try_emplace(key, request.size);
      if (!inserted) at->second = max_size(at->second, request.size);
      // The walk uses the planned size, not the requested one. If 400 by 400 is already planned
      // and visited at this level, a later request for 200 by 200 finds the same visit and stops.
      const PixelSize size = at->second;
      if (!visited.insert({key, size.width, size.height, effective}).second) continue;
      plan_instanced_scene(document, key, request, size, effective, plan, visited, sources);
    }
  }
  if (layer_depth >= kMaxLayerDepth || !sources.content_layer) return;
  for (const scene_draw::LayerDraw& layer : list.layers) {
    const float outset = effect_outset(layer.effects, layer.transform);
    const auto target = sources.content_layer(layer.rect, camera, outset);
    // Instances inside a layer that has no target ask for nothing through it.
    if (!target) continue;
    plan_scene_textures(document, *layer.content, layer_camera(*target), level, layer_depth + 1, plan, visited,
                        sources);
  }
}

void reserve_scene_textures(const domain::Document& document, const scene_draw::DrawList& list,
                            const camera::Camera2d& camera, const PlanningSources& sources,
                            const std::function<void(const TargetKey&, PixelSize)>& slot_for) {
  TexturePlan plan;
  PlanVisited visited;
  plan_scene_textures(document, list, camera, 0, 0, plan, visited, sources);
  visited.clear();
  // Reporting waits until the plan is complete, so each key is handed over once, with its largest
  // size.
  for (const auto& [key, size] : plan) slot_for(key, size);
}

}  // namespace florn::renderer
