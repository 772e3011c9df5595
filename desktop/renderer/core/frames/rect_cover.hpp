#pragma once
// `RectCover`: a list of a target's rectangles drawn as one instanced draw,
// an instance a rectangle. The software rasteriser pays for each draw about
// as much as for a few thousand pixels, and a frame whose overlays cut the
// canvas into hundreds of strips would resolve and copy back each strip in
// a draw of its own. A rectangle's edges lie on pixel edges, so it covers
// every sample of the pixels inside it and none of those beside it,
// whatever the sample count: unlike a scissor, which the software
// rasteriser lets reach samples just left of and above it.

#include <cstdint>
#include <expected>
#include <span>

#include "gpu/gpu.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

class UploadTarget;

class RectCover {
 public:
  // The vertex stage and primitive of every pipeline that draws through a
  // cover: "rects.vert" over one instance of four floats a rectangle.
  static std::expected<gpu::VertexState, gpu::GpuError> vertex_state(const gpu::Device& device);
  static gpu::PrimitiveState primitive();

  // Writes `rects`, each held within `width` × `height` (the target's size),
  // through `upload` (staged on the encoder the pass that draws them is
  // recorded on, before that pass begins) and gives how many are left to
  // draw: none for empty rectangles. The buffer grows as needed; a refusal
  // goes to the device's error report and draws nothing.
  std::uint32_t write(const gpu::Device& device, const UploadTarget& upload, std::span<const ScissorRect> rects,
                      std::uint32_t width, std::uint32_t height);
  // Draws the `count` rectangles last written into `pass`, whose pipeline
  // was made with `vertex_state` and `primitive`, over its whole
  // attachments' viewport.
  void draw(gpu::RenderPass& pass, std::uint32_t count) const;

 private:
  gpu::Buffer corners_;
  std::uint64_t capacity_ = 0;  // rectangles
};

}  // namespace florn::renderer
