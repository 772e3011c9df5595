#pragma once
// `GpuTileSource`: tile rendering fed by a frame of the renderer: the drawn
// scene collected for each tile camera through the real scene walk, and
// lists drawn with the canvas renderers onto the frame's pass set.

#include <cstdint>
#include <set>

#include "domain/document/document.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"
#include "renderer/core/tiles/canvas_tiles.hpp"
#include "renderer/passes/display_list/pass_set.hpp"

namespace florn::renderer {

class GpuTileSource final : public TileSource {
 public:
  // All references must outlive the source. `textures` is the cache the
  // pass set's instance renderer samples; its misses decide completeness.
  GpuTileSource(const gpu::Device& device, gpu::TextureFormat format, const domain::Document& document,
                const domain::Scene& scene, PassSet& passes, PassRenderers renderers,
                scene_draw::NotePalette notes = {});

  [[nodiscard]] const gpu::Device& device() const override { return device_; }
  [[nodiscard]] gpu::TextureFormat format() const override { return format_; }
  [[nodiscard]] scene_draw::DrawList collect(const camera::Camera2d& camera) override;
  void draw(const scene_draw::DrawList& list, const camera::Camera2d& camera, const gpu::TextureView& colour,
            const gpu::TextureView& stencil, const gpu::TextureView& resolve) override;
  [[nodiscard]] std::uint64_t missing_textures() const override;
  void collect_assets(const scene_draw::DrawList& list, float zoom, std::set<domain::AssetId>& out) const override;

 private:
  const gpu::Device& device_;
  gpu::TextureFormat format_;
  const domain::Document& document_;
  const domain::Scene& scene_;
  PassSet& passes_;
  PassRenderers renderers_;
  scene_draw::NotePalette notes_;
};

}  // namespace florn::renderer
