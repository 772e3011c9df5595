#pragma once
// `ClipRenderer`: clip shapes written into the 8-bit stencil. A push raises
// the stencil by one where the clip's shapes cover a sample at the parent
// depth; the pop lowers it again with the same shapes. Rounded rectangles get
// analytic coverage through alpha-to-coverage; mask paths are tessellated.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/paths/tessellator.hpp"

namespace florn::renderer {

// Whole-pixel edges on the target, right and bottom exclusive.
struct PixelBox {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;

  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels `clip` covers seen through `view`, when it is a plain
// rectangle (axis-aligned, one scale on both axes, no radius or softness)
// whose edges land exactly on pixel boundaries: its stencil would then
// cover every sample of those pixels and nothing else, so a scissor clips
// exactly as the stencil does. None for any other shape.
[[nodiscard]] std::optional<PixelBox> pixel_aligned_box(const scene_draw::QuadDraw& clip, const camera::Camera2d& view);

class ClipRenderer {
 public:
  static constexpr std::uint64_t initial_instances = 256;

  struct Pipelines {
    const gpu::RenderPipeline* shapes = nullptr;
    const gpu::RenderPipeline* masks = nullptr;
  };

  static std::expected<ClipRenderer, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                           std::uint32_t sample_count);

  // Gathers every clip's shapes (its mask entry's quads and fill triangles,
  // or its own quad) and uploads them with the camera.
  void prepare(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view,
               std::span<const scene_draw::QuadDraw> clips,
               const std::map<std::uint64_t, scene_draw::ClipMask>* masks);
  // Writes the camera alone: the shapes prepared last stay, seen through
  // `view` (mask paths tessellated for the zoom they were prepared at), and
  // their pixel boxes follow it.
  void write_camera(const UploadTarget& upload, const camera::Camera2d& view);
  // Changes whenever `prepare` fills the renderer anew.
  [[nodiscard]] std::uint64_t preparation() const { return preparation_; }
  // Writes clip `index` into the stencil at `reference` with the given
  // pipelines (`push()` or `pop()`); an unknown index records nothing.
  void draw_clip(gpu::RenderPass& pass, std::uint64_t index, std::uint32_t reference, Pipelines pipelines) const;
  // `pixel_aligned_box` of clip `index` as prepared; none for a mask or an
  // unknown index.
  [[nodiscard]] std::optional<PixelBox> pixel_box(std::uint64_t index) const;

  [[nodiscard]] Pipelines push() const { return {&push_, &mask_push_}; }
  [[nodiscard]] Pipelines pop() const { return {&pop_, &mask_pop_}; }
  [[nodiscard]] const std::vector<std::pair<std::uint64_t, std::uint64_t>>& instance_ranges() const {
    return instance_ranges_;
  }
  [[nodiscard]] const std::vector<std::pair<std::uint64_t, std::uint64_t>>& mask_ranges() const {
    return mask_ranges_;
  }
  [[nodiscard]] std::uint64_t instance_capacity() const { return instance_capacity_; }
  [[nodiscard]] std::size_t mask_vertex_count() const { return mask_vertices_.size(); }

 private:
  paths::Tessellator tessellator_;
  std::vector<scene_draw::QuadDraw> instances_;
  std::vector<std::array<float, 2>> mask_vertices_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> instance_ranges_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> mask_ranges_;
  std::vector<std::optional<PixelBox>> boxes_;
  // Per clip, whether its shapes come from a mask entry (which has no box).
  std::vector<bool> masked_;
  std::uint64_t preparation_ = 0;

  gpu::Buffer camera_;
  gpu::Buffer instance_buffer_;
  gpu::Buffer mask_buffer_;
  gpu::BindGroup bind_group_;
  gpu::RenderPipeline push_;
  gpu::RenderPipeline pop_;
  gpu::RenderPipeline mask_push_;
  gpu::RenderPipeline mask_pop_;
  std::uint64_t instance_capacity_ = initial_instances;
};

}  // namespace florn::renderer
