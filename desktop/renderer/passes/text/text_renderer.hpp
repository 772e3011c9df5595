#pragma once
// TextRenderer: the whole text path of one render target — its own shaper,
// the glyph atlas and its GPU pages, the glyph cache, and the text pass's
// pipelines (plain for overlays, clipped where the stencil equals the clip
// depth). Each frame: `prepare`, `upload_into`, then draws of item ranges.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/text/glyph_cache.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::text {

struct PageRun {
  std::size_t page = 0;
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const PageRun&, const PageRun&) = default;
};
// Runs of consecutive instances first ..< end on one page: one draw each.
[[nodiscard]] std::vector<PageRun> page_runs(std::span<const std::size_t> pages, std::size_t first, std::size_t end);

class TextRenderer {
 public:
  static constexpr std::uint64_t initial_instance_capacity = 8192;

  [[nodiscard]] static std::expected<TextRenderer, gpu::GpuError> create(const gpu::Device& device,
                                                                         gpu::TextureFormat format,
                                                                         std::uint32_t sample_count);

  // The glyph cache's prepare; afterwards the GPU pages beyond the atlas's
  // page count are released.
  void prepare(const camera::Camera2d& camera, std::span<const scene_draw::TextDraw> items,
               const UploadTarget& upload);
  // Drops the glyph cache and its atlas pages: the next prepare shapes,
  // rasterises and places again what it draws.
  void release_cache();
  // Writes the screen uniform and the instances; nothing without instances.
  void upload_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& camera);
  // Items first ..< end with the plain pipeline.
  void draw_prepared_in_pass(gpu::RenderPass& pass, std::size_t first, std::size_t end) const;
  // Items first ..< end with the clipped pipeline at the stencil reference.
  void draw_clipped(gpu::RenderPass& pass, std::size_t first, std::size_t end, std::uint32_t reference) const;
  // Instances first ..< end, one draw per run of instances on one page.
  void draw_range(gpu::RenderPass& pass, std::size_t first, std::size_t end) const;
  // The width of the text in that family and size.
  [[nodiscard]] float measure(std::string_view text, std::string_view family, float size);

  [[nodiscard]] const GlyphCache& cache() const { return cache_; }
  [[nodiscard]] GlyphCache& cache() { return cache_; }
  [[nodiscard]] const std::vector<AtlasPage>& pages() const { return pages_; }
  [[nodiscard]] std::uint64_t instance_capacity() const { return capacity_; }
  [[nodiscard]] Shaper& shaper() { return *shaper_; }
  // A missing atlas page is taken from `spares` before one is made.
  void share_spares(std::shared_ptr<AtlasPageSpares> spares) { spares_ = std::move(spares); }

 private:
  TextRenderer() = default;
  // The instance range of items first ..< end, or none to draw.
  [[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> instance_span(std::size_t first,
                                                                                 std::size_t end) const;

  std::unique_ptr<Shaper> shaper_;
  GlyphCache cache_;
  std::vector<AtlasPage> pages_;
  std::shared_ptr<AtlasPageSpares> spares_;
  gpu::Device device_;
  gpu::BindGroupLayout layout_;
  gpu::Sampler sampler_;
  gpu::RenderPipeline pipeline_;
  gpu::RenderPipeline clipped_pipeline_;
  gpu::Buffer uniform_;
  gpu::Buffer instances_;
  std::uint64_t capacity_ = initial_instance_capacity;
};

}  // namespace florn::renderer::text
