#pragma once
// `PassSet`: the prepared renderers one display-list pass draws with, the
// bases of the list they were prepared for, and the frame's encoder and
// staging belt. `prepare_list` fills the renderers with one list;
// `flush` submits what was recorded so far in the middle of a frame and
// bounds how far the CPU runs ahead of the GPU; `draw_display_list`
// records the list's pass.

#include <cstdint>
#include <optional>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/camera/camera_2d.hpp"
#include "renderer/gpu/display_list_pass.hpp"
#include "renderer/gpu/scene_texture_plan.hpp"
#include "renderer/quads/quad_renderer.hpp"
#include "renderer/scene_draw/draw_list.hpp"
#include "renderer/scene_textures/target_key.hpp"
#include "renderer/upload/staging.hpp"
#include "renderer/upload/upload_target.hpp"

namespace florn::renderer {

// The list's quads followed by one placeholder per image: the image's
// placement with the fill (0.82, 0.82, 0.82) at the image's opacity.
std::vector<scene_draw::QuadDraw> quads_with_placeholders(const scene_draw::DrawList& list);

class PassSet : public PassDrawer {
 public:
  static constexpr std::uint64_t kFlushAfterPasses = 8;

  PassSet(gpu::Device device, gpu::Queue queue, Staging& staging, QuadRenderer& quads);

  // The current encoder; replaced by every flush, so fetch it per pass.
  gpu::CommandEncoder& encoder() { return encoder_; }
  Staging& staging() { return *staging_; }
  // Staged uploads onto the current encoder.
  UploadTarget upload() { return UploadTarget(queue_, device_, encoder_, *staging_); }
  std::vector<scene_textures::TargetKey>& used_keys() { return used_keys_; }
  const ListTables& tables() const { return tables_; }

  // Fills the renderers with `list` seen through `view`, through the belt.
  void prepare_list(const scene_draw::DrawList& list, const camera::Camera2d& view);

  // Submits the commands recorded so far under a fresh "frame (continued)"
  // encoder, recycles the belt without a budget, and waits until at most
  // the newest submission is still running.
  void flush();
  // `flush` once a unit of work leaves eight or more passes unflushed.
  void flush_if_due();

  // Records the list's "2d scene display list" pass on the current encoder.
  void draw_display_list(const gpu::TextureView& colour, const gpu::TextureView& stencil,
                         const scene_draw::DrawList& list, const std::optional<ScissorRect>& scissor,
                         const std::optional<gpu::TextureView>& resolve);

  void draw_step(gpu::RenderPass& pass, const PassStep& step) override;

  // Where the list's placeholders, images and composites start in the
  // renderers' prepared data.
  std::uint64_t placeholder_quad_base = 0;
  std::uint64_t image_base = 0;
  std::uint64_t composite_base = 0;

 private:
  gpu::Device device_;
  gpu::Queue queue_;
  gpu::CommandEncoder encoder_;
  Staging* staging_;
  QuadRenderer* quads_;
  ListTables tables_;
  std::vector<scene_textures::TargetKey> used_keys_;
};

}  // namespace florn::renderer
