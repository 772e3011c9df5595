#pragma once
// `MeshPass`: the GPU side of the 3D mesh pass. Every mesh of a frame is
// baked into one vertex and one index list (`MeshFrame`), uploaded once per
// frame, drawn depth-only into the key light's shadow map ("shadow cast")
// and then lit into the frame's colour and depth targets ("mesh"), one draw
// per run of meshes sharing a base-colour texture. Per frame: `prepare`,
// `bound_scenes`, `draw_shadow`, `draw`.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/passes/mesh_pass/mesh_frame.hpp"
#include "renderer/passes/shadow/shadow_map.hpp"

namespace florn::renderer {

class MeshPass {
 public:
  // Pipelines for `format` at `sample_count` samples (the caster pipeline is
  // single-sampled, as the map is); the queue fills the white texel that
  // untextured batches sample.
  static std::expected<MeshPass, gpu::GpuError> create(const gpu::Device& device, const gpu::Queue& queue,
                                                       gpu::TextureFormat format, std::uint32_t sample_count,
                                                       const Environment& environment, const ShadowMap& shadow_map,
                                                       const gpu::BindGroupLayout& scene_texture_layout);

  // Rebuilds the frame's lists and uniform; bad meshes are skipped with a warning.
  void prepare(const camera::Camera3d& camera, std::span<const MeshDraw> draws);
  // The scenes textured batches sample, ascending, each once.
  [[nodiscard]] std::vector<domain::SceneId> bound_scenes() const { return frame_.bound_scenes(); }
  // False when the frame has nothing to draw; otherwise makes sure the GPU
  // buffers hold this frame's lists (made once per `prepare`).
  bool ensure_buffers(const gpu::Device& device);
  // Clears the shadow map to 1 and, when the key light casts and there is
  // geometry, draws every mesh into it in one call.
  void draw_shadow(const gpu::Device& device, gpu::CommandEncoder& encoder, const ShadowMap& shadow_map);
  // The lit meshes over what the colour and depth targets hold (the floor
  // drawn first); records nothing when there is nothing to draw. A batch
  // whose scene has no material target samples white.
  void draw(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
            const gpu::TextureView& colour, const gpu::TextureView& depth, const ShadowMap& shadow_map,
            const SceneTextureCache& textures);

  [[nodiscard]] const MeshFrame& frame() const { return frame_; }
  [[nodiscard]] std::uint64_t index_count() const { return frame_.indices().size(); }

 private:
  explicit MeshPass(const Environment& environment) : frame_(environment) {}

  MeshFrame frame_;
  gpu::RenderPipeline pipeline_;
  gpu::RenderPipeline caster_;
  gpu::BindGroupLayout scene_layout_;
  gpu::Buffer scene_buffer_;
  gpu::Texture white_;
  gpu::BindGroup untextured_;
  std::optional<gpu::Buffer> vertices_;
  std::optional<gpu::Buffer> indices_;
};

}  // namespace florn::renderer
