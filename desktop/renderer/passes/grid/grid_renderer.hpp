#pragma once
// `GridRenderer`: the canvas background. The dot grid paints the canvas
// colour with a lattice of dots anchored in scene space, each dot a fixed
// size on screen; the pixel grid draws one-physical-pixel lines between
// scene pixels over the content at high zoom. Both are one full-viewport
// pass, "canvas".

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "gpu/gpu.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

struct GridStyle {
  float size = 0.0f;  // lattice spacing in scene units
  float dot = 0.0f;   // dot radius in physical pixels, or the pixel grid's line opacity
  std::array<std::uint8_t, 3> background{};
  std::array<std::uint8_t, 3> dot_colour{};
};


class GridRenderer {
 public:
  static constexpr std::uint64_t kUniformSize = 64;

  // Builds the pipeline for `format` at 4 samples; `pixel` picks the pixel
  // grid (blended over what is there) over the dot grid (opaque).
  static std::expected<GridRenderer, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                           GridStyle style, bool pixel);

  const GridStyle& style() const { return style_; }
  bool pixel() const { return pixel_; }
  void set_style(const GridStyle& style) { style_ = style; }

  // The 64-byte uniform block for `view` and the current style.
  std::array<std::byte, kUniformSize> uniform_block(const camera::Camera2d& view) const;

  // Writes the uniform block through the queue and records "canvas": the
  // dot grid clears `colour` to opaque black first, the pixel grid loads it.
  // With rectangles, only they are drawn, over what `colour` holds.
  void draw(const gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& colour,
            const std::optional<gpu::TextureView>& resolve, const camera::Camera2d& view,
            std::span<const ScissorRect> within = {}) const;

 private:
  gpu::RenderPipeline pipeline_;
  gpu::Buffer uniform_;
  gpu::BindGroup bind_group_;
  GridStyle style_;
  bool pixel_ = false;
};

}  // namespace florn::renderer
