#pragma once
// `PathRenderer`: the vector paths of the 2D canvas. Prepare tessellates
// every path item through the pass's `Tessellator`, applies the world affine
// on the CPU and gives each vertex its paint, packing everything into one
// vertex list, one index list and the pass's own paint arena; draws are
// indexed ranges that change only the image texture between them.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "domain/scene/asset_id.hpp"
#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/image_renderer/image_texture.hpp"
#include "renderer/passes/paint_params/paint_arena.hpp"
#include "renderer/passes/paths/tessellator.hpp"

namespace florn::renderer {

struct PathVertex {
  std::array<float, 2> position{};  // scene units
  std::array<float, 4> color{};     // encoded sRGB, item opacity folded into alpha
  std::array<float, 2> box_uv{};    // 0..1 across the item's local box
  std::array<std::uint32_t, 2> paint{};

  friend bool operator==(const PathVertex&, const PathVertex&) = default;
};
static_assert(sizeof(PathVertex) == 40);

// One indexed draw; `asset` matters only when textured.
struct PathRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool textured = false;
  domain::AssetId asset;

  friend bool operator==(const PathRange&, const PathRange&) = default;
};

class PathRenderer {
 public:
  static constexpr std::uint64_t initial_vertices = 16384;
  static constexpr std::uint64_t initial_indices = 49152;
  static constexpr std::uint64_t initial_paint_entries = 256;

  static std::expected<PathRenderer, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                           std::uint32_t sample_count);

  // Rebuilds the frame's vertices, indices, ranges and paints from the items.
  void prepare(const camera::Camera2d& view, std::span<const scene_draw::PathDraw> items);
  // Uploads paints, camera, vertices and indices; nothing without indices.
  void upload_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view);
  // Writes the camera alone: the vertices, indices and paints uploaded last
  // stay, seen through `view` (tessellated for the zoom they were prepared
  // at).
  void write_camera(const UploadTarget& upload, const camera::Camera2d& view);
  // Changes whenever `prepare` fills the renderer anew.
  [[nodiscard]] std::uint64_t preparation() const { return preparation_; }
  // Draws the ranges; the caller has set the pipeline (and stencil reference).
  // Textured ranges whose image is not in `store` are skipped.
  void draw_range(gpu::RenderPass& pass, std::span<const PathRange> ranges, const ImageTextureStore& store) const;
  // The ranges of items first..end, as `draw_range` takes them.
  [[nodiscard]] std::span<const PathRange> ranges_of_items(std::size_t first, std::size_t end) const;

  [[nodiscard]] const std::vector<PathVertex>& vertices() const { return vertices_; }
  [[nodiscard]] const std::vector<std::uint32_t>& indices() const { return indices_; }
  [[nodiscard]] const std::vector<PathRange>& ranges() const { return ranges_; }
  [[nodiscard]] const std::vector<std::pair<std::size_t, std::size_t>>& item_ranges() const { return item_ranges_; }
  [[nodiscard]] const paint_params::PaintArena& paints() const { return paints_; }
  [[nodiscard]] std::uint64_t vertex_capacity() const { return vertex_capacity_; }
  [[nodiscard]] std::uint64_t index_capacity() const { return index_capacity_; }
  [[nodiscard]] const gpu::RenderPipeline& plain_pipeline() const { return plain_; }
  [[nodiscard]] const gpu::RenderPipeline& clipped_pipeline() const { return clipped_; }
  [[nodiscard]] paths::Tessellator& tessellator() { return tessellator_; }

 private:
  std::expected<void, gpu::GpuError> rebuild_bind_group(const gpu::Device& device);
  void add_item(const camera::Camera2d& view, const scene_draw::PathDraw& item);

  paths::Tessellator tessellator_;
  std::vector<PathVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<PathRange> ranges_;
  std::vector<std::pair<std::size_t, std::size_t>> item_ranges_;
  paint_params::PaintArena paints_;
  std::uint64_t preparation_ = 0;

  gpu::Buffer camera_;
  gpu::Buffer paint_buffer_;
  gpu::Buffer vertex_buffer_;
  gpu::Buffer index_buffer_;
  gpu::BindGroupLayout layout_;
  gpu::BindGroupLayout texture_layout_;
  gpu::BindGroup bind_group_;
  gpu::BindGroup unsampled_;
  gpu::Texture unsampled_texture_;
  gpu::RenderPipeline plain_;
  gpu::RenderPipeline clipped_;
  std::uint64_t vertex_capacity_ = initial_vertices;
  std::uint64_t index_capacity_ = initial_indices;
  std::uint64_t paint_capacity_ = initial_paint_entries;
};

}  // namespace florn::renderer
