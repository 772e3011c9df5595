#include "renderer/core/tiles/gpu_tile_source.hpp"

#include <vector>

#include "renderer/canvas/overlays/overlay_prepare.hpp"
#include "renderer/canvas/scene_draw/canvas_walk.hpp"
#include "renderer/canvas/scene_draw/finish_list.hpp"
#include "renderer/passes/layers/layer_pass.hpp"

namespace florn::renderer {

GpuTileSource::GpuTileSource(const gpu::Device& device, gpu::TextureFormat format, const domain::Document& document,
                             const domain::Scene& scene, PassSet& passes, PassRenderers renderers,
                             scene_draw::NotePalette notes)
    : device_(device),
      format_(format),
      document_(document),
      scene_(scene),
      passes_(passes),
      renderers_(renderers),
      notes_(notes) {}

scene_draw::DrawList GpuTileSource::collect(const camera::Camera2d& camera) {
  scene_draw::DrawList list = scene_draw::collect(scene_, camera);
  scene_draw::finish_list(document_, list);
  scene_draw::theme_note_cards(list, notes_);
  return list;
}

void GpuTileSource::draw(const scene_draw::DrawList& list, const camera::Camera2d& camera,
                         const gpu::TextureView& colour, const gpu::TextureView& stencil,
                         const gpu::TextureView& resolve) {
  // What the tile samples is made first: its scene textures, shadow masks
  // and layers, as the tile camera sees them; the frame may never have drawn
  // these nodes at this zoom, or at all (ring tiles).
  prepare_offscreen_list(document_, list, camera, passes_);
  passes_.image_base = 0;
  passes_.draw_display_list(colour, stencil, list, std::nullopt, resolve);
  passes_.flush_if_due();
}

std::uint64_t GpuTileSource::missing_textures() const {
  return renderers_.textures != nullptr ? renderers_.textures->misses() : 0;
}

void GpuTileSource::collect_assets(const scene_draw::DrawList& list, float zoom,
                                   std::set<domain::AssetId>& out) const {
  collect_display_list_assets(document_, list, 0, out, zoom);
}

}  // namespace florn::renderer
