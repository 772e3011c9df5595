#pragma once
// `InstanceRenderer`: textures of the scene texture cache drawn as placed
// quads: scene instances, layers composited back by blend mode, and blurred
// drop-shadow masks under their node. Preparation counts the textures it
// found missing, which tells the core whether a target it rendered is whole.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "domain/paint/blend_mode.hpp"
#include "gpu/gpu.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/upload_target.hpp"

namespace florn::renderer {

struct InstanceRecord {
  std::array<float, 4> axes{};
  std::array<float, 4> place{};
  std::array<float, 4> tint{};
};
static_assert(sizeof(InstanceRecord) == 48);

// A rectangle of a quad's unit square left undrawn (from, to): none while it
// is empty. Only a shadow's composite has one; the holes go in a buffer of
// their own, read by the draw of their record alone.
using InstanceHole = std::array<float, 4>;

class InstanceRenderer {
 public:
  static constexpr std::uint64_t initial_capacity = 256;

  static std::expected<InstanceRenderer, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                               std::uint32_t sample_count,
                                                               const gpu::BindGroupLayout& texture_layout);

  // Records for every instance, layer and shadow of the list; counts (and
  // adds to the cache's misses) every item whose texture is missing.
  std::uint64_t prepare_list(const scene_draw::DrawList& list, SceneTextureCache& cache);
  // The same, counting only items that the list's ops reference.
  std::uint64_t prepare_composited(const scene_draw::DrawList& list, SceneTextureCache& cache);
  // Nothing at all without records. A shadow whose node's fill, drawn right
  // after it, paints opaquely over part of it at `view`'s zoom is drawn
  // around that part.
  void upload_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view);
  // The records of items first..end (instances, then layers, then shadows).
  void draw_range(gpu::RenderPass& pass, const SceneTextureCache& cache, std::uint64_t first, std::uint64_t end,
                  const gpu::RenderPipeline& pipeline) const;

  // The layer-composite pipeline for a document blend mode code.
  [[nodiscard]] const gpu::RenderPipeline& layer_composite(std::size_t index) const { return composites_[index]; }
  [[nodiscard]] static std::size_t composite_index(domain::BlendMode mode);
  [[nodiscard]] const gpu::RenderPipeline& crossfade() const { return crossfade_; }
  [[nodiscard]] const gpu::RenderPipeline& shadow_composite() const { return shadow_; }
  [[nodiscard]] const gpu::RenderPipeline& plain() const { return plain_; }
  [[nodiscard]] const gpu::RenderPipeline& clipped() const { return clipped_; }
  [[nodiscard]] std::size_t record_count() const { return records_.size(); }
  [[nodiscard]] const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges() const { return ranges_; }
  [[nodiscard]] const InstanceRecord& record(std::size_t i) const { return records_[i].second; }
  // Whether record i is drawn around a hole (as of the last upload).
  [[nodiscard]] bool holed(std::size_t i) const { return i < hole_at_.size() && hole_at_[i] != 0; }
  [[nodiscard]] std::uint64_t hole_capacity() const { return hole_capacity_; }
  [[nodiscard]] std::uint64_t capacity() const { return capacity_; }

 private:
  std::uint64_t prepare(const scene_draw::DrawList& list, SceneTextureCache& cache, bool composited);

  std::vector<std::pair<TargetKey, InstanceRecord>> records_;
  // For each record, the fill drawn right after it when it is a shadow's.
  std::vector<std::optional<scene_draw::QuadDraw>> covers_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
  std::array<gpu::RenderPipeline, 5> composites_;
  gpu::RenderPipeline crossfade_;
  gpu::RenderPipeline shadow_;
  gpu::RenderPipeline plain_;
  gpu::RenderPipeline clipped_;
  gpu::Buffer camera_;
  gpu::BindGroup camera_bind_group_;
  gpu::Buffer instances_;
  std::uint64_t capacity_ = initial_capacity;
  // For each record, its hole's place in `holes_` (0, an empty hole, for
  // none), and the holes buffer with its capacity in holes.
  std::vector<std::uint32_t> hole_at_;
  gpu::Buffer holes_;
  std::uint64_t hole_capacity_ = 1;
};

}  // namespace florn::renderer
