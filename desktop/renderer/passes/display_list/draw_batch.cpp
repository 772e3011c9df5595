/*
 * Turns one planned batch into draw calls on an open render pass, handing its item range to the
 * renderer for its kind. A batch whose renderer is absent draws nothing, so a caller may leave out
 * those it has not prepared. Quads and text take the stencil reference as an argument; for paths
 * and instances it is set on the pass here, before the draw.
 */
#include "renderer/passes/display_list/draw_batch.hpp"

#include <algorithm>
#include <limits>

#include "renderer/canvas/instances/instance_renderer.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"
#include "renderer/passes/image_renderer/image_texture.hpp"
#include "renderer/passes/paths/path_renderer.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "renderer/passes/text/text_renderer.hpp"

namespace florn::renderer {
namespace draw_batch_detail {

// Clamps before narrowing, since a bare cast would wrap: 4294967301 would become 5, but here gives
// 4294967295.
std::uint32_t saturate_u32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace draw_batch_detail

void flush_batch(gpu::RenderPass& pass, const PreparedRenderers& renderers, const DrawBatch& batch) {
  using draw_batch_detail::saturate_u32;
  // Catches only a range ending at zero; one such as first 3, end 3 goes on to its renderer.
  if (batch.end == 0) return;
  switch (batch.kind) {
    case DrawBatch::None:
      return;
    case DrawBatch::Quads:
      if (renderers.quads == nullptr) return;
      renderers.quads->draw_clip_range(pass, saturate_u32(batch.first), saturate_u32(batch.end),
                                       batch.stencil_reference);
      return;
    case DrawBatch::Paths: {
      if (renderers.paths == nullptr) return;
      // The run from the first draw record of path `first` to the end of
      // path `end - 1`; empty when the items were not all prepared.
      const auto run = renderers.paths->ranges_of_items(batch.first, batch.end);
      if (run.empty()) return;
      // Stands in for a null image store, as draw_range takes a reference; static, so it is built
      // once.
      static const ImageTextureStore no_images;
      pass.set_stencil_reference(batch.stencil_reference);
      pass.set_pipeline(renderers.paths->clipped_pipeline());
      renderers.paths->draw_range(pass, run, renderers.images != nullptr ? *renderers.images : no_images);
      return;
    }
    case DrawBatch::Text:
      // The glyphs of runs [first, end); nothing when they were not all
      // prepared or hold no glyph.
      if (renderers.texts == nullptr) return;
      renderers.texts->draw_clipped(pass, batch.first, batch.end, batch.stencil_reference);
      return;
    case DrawBatch::Instances: {
      if (renderers.instances == nullptr || renderers.textures == nullptr) return;
      const gpu::RenderPipeline& pipeline =
          renderers.instances->layer_composite(layer_pipeline_index(batch.blend_mode));
      pass.set_stencil_reference(batch.stencil_reference);
      // Batch indices count from first_instance: with 10 there, a batch of 2 to 5 draws 12 to 15.
      renderers.instances->draw_range(pass, *renderers.textures, renderers.first_instance + batch.first,
                                      renderers.first_instance + batch.end, pipeline);
      return;
    }
  }
  // Each case returns, so a new kind needs its own case: reaching this is undefined behaviour.
  std::unreachable();
}

}  // namespace florn::renderer
