#include "renderer/canvas/overlays/bands_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/hash/siphash.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/passes/text/shaper.hpp"
#include "ui/roles.hpp"

namespace florn::renderer {

namespace bands_detail {

constexpr std::size_t kBandCacheEntries = 64;

// A chrome scene edited in place (hover recolouring) keeps its scene id but
// renews its node container's stamp, so the stamp is what keys the list.
// Surfaces of one kind share a scene id (every floating surface has the
// same one), so the id alone cannot key it: two such surfaces drawn in one
// frame would each push the other's list out and be collected again on
// every frame. A list is filed under its scene id and stamp together.
struct BandListKey {
  domain::SceneId scene;
  std::uint64_t stamp = 0;

  void feed_hash(base::SipHasher13& hasher) const { hasher.write(std::span<const std::uint8_t>(scene.bytes())).write_u64(stamp); }
  friend bool operator==(const BandListKey&, const BandListKey&) = default;
};

struct BandListCache {
  std::unordered_map<BandListKey, base::Shared<scene_draw::DrawList>, base::KeyedHash<BandListKey>> lists;
  std::uint64_t collected = 0;
};

BandListCache& band_cache() {
  thread_local BandListCache cache;
  return cache;
}

base::Shared<scene_draw::DrawList> band_list(const domain::Scene& scene) {
  BandListCache& cache = band_cache();
  const BandListKey key{scene.id(), scene.nodes().stamp()};
  if (auto found = cache.lists.find(key); found != cache.lists.end()) return found->second;
  base::Shared<scene_draw::DrawList> list(scene_draw::draw_list_for(scene, scene.root()));
  if (cache.lists.size() >= kBandCacheEntries) cache.lists.clear();
  cache.lists.insert_or_assign(key, list);
  cache.collected += 1;
  return list;
}

bool plain_menu(const domain::Scene& scene, const scene_draw::DrawList& list) {
  static const domain::NodeId menu = ui::role_id("menu");
  return scene.nodes().contains_key(menu) && list.paths.empty() && list.images.empty() && list.layers.empty() &&
         list.shadows.empty() && list.paint_params.empty();
}

bool finite_rect(const scene_draw::Rect& r) {
  return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y);
}

}  // namespace bands_detail

selection::Overlay render_bands(std::span<const BandView> bands, const camera::Camera2d& canvas, float window_scale) {
  using namespace bands_detail;
  selection::Overlay overlay;
  if (!std::isfinite(window_scale) || !(window_scale > 0.0F) || bands.empty()) return overlay;
  const float zoom = std::clamp(window_scale, camera::Camera2d::min_zoom, camera::Camera2d::max_zoom);
  const base::Vec2 viewport{std::max(canvas.viewport.x, 1.0F), std::max(canvas.viewport.y, 1.0F)};
  const base::Vec2 offset{canvas.viewport.x / (2.0F * window_scale), canvas.viewport.y / (2.0F * window_scale)};
  const float text_factor = window_scale / canvas.zoom;
  for (const BandView& band : bands) {
    if (band.scene == nullptr || !finite_rect(band.rect)) continue;
    if (!(std::max(band.rect.max_x - band.rect.min_x, 0.0F) > 0.0F) ||
        !(std::max(band.rect.max_y - band.rect.min_y, 0.0F) > 0.0F)) {
      continue;
    }
    base::Shared<scene_draw::DrawList> list = band_list(*band.scene);
    if (plain_menu(*band.scene, *list)) {
      const base::Vec2 corner{
          (band.rect.min_x * window_scale - canvas.viewport.x / 2.0F) / canvas.zoom + canvas.center.x,
          (band.rect.min_y * window_scale - canvas.viewport.y / 2.0F) / canvas.zoom + canvas.center.y};
      for (const scene_draw::TextDraw& text : list->texts) {
        scene_draw::TextDraw copy = text;
        if (text.layout) {
          copy.layout = std::make_shared<const text::ShapeRequest>(text::ShapeRequest::scaled(*text.layout, text_factor));
        }
        if (copy.max_height) *copy.max_height *= text_factor;
        copy.position = {text.position.x * text_factor + corner.x, text.position.y * text_factor + corner.y};
        overlay.texts.push_back(std::move(copy));
      }
      continue;
    }
    selection::RecordedOverlay recorded{list, {{offset.x - band.rect.min_x, offset.y - band.rect.min_y}, viewport, zoom}};
    recorded.clip = {band.rect.min_x * window_scale, band.rect.min_y * window_scale, band.rect.max_x * window_scale,
                     band.rect.max_y * window_scale};
    overlay.recorded.push_back(std::move(recorded));
  }
  return overlay;
}

BandListCacheFigures band_list_cache_figures() {
  const bands_detail::BandListCache& cache = bands_detail::band_cache();
  return {cache.lists.size(), cache.collected};
}

}  // namespace florn::renderer
