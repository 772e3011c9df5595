/*
 * Clips pixel rectangles to a target, converts them to clip-space corners and draws them all as
 * instances of one call. `write` fills the vertex buffer and returns a count that isn't stored, so
 * the caller must carry it to `draw`. A later `write` replaces the corners of the one before.
 */
#include "renderer/core/frames/rect_cover.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "base/error/error.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "shaders/renderer_shaders.hpp"

namespace florn::renderer {

namespace {

// A rectangle's corners in normalised device coordinates: left, top, right,
// bottom, y up (the passes' viewport keeps row 0 at the top).
using Corners = std::array<float, 4>;

}  // namespace

std::expected<gpu::VertexState, gpu::GpuError> RectCover::vertex_state(const gpu::Device& device) {
  gpu::VertexState state;
  FLORN_TRY(state.module, device.create_shader_module({"rect cover", &gpu::shaders::renderer_shaders, "rects.vert"}));
  // The buffer steps once an instance, so all four vertices of a strip read the same four floats.
  state.buffers.push_back(
      {sizeof(Corners), gpu::VertexStepMode::instance, {{gpu::VertexFormat::float32x4, 0, 0}}});
  return state;
}

gpu::PrimitiveState RectCover::primitive() {
  gpu::PrimitiveState primitive;
  primitive.topology = gpu::PrimitiveTopology::triangle_strip;
  return primitive;
}

std::uint32_t RectCover::write(const gpu::Device& device, const UploadTarget& upload,
                               std::span<const ScissorRect> rects, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return 0;
  std::vector<Corners> corners;
  corners.reserve(rects.size());
  const double w = width;
  const double h = height;
  for (const ScissorRect& r : rects) {
    const std::uint32_t x0 = std::min(r.x, width);
    const std::uint32_t y0 = std::min(r.y, height);
    // The width is clamped to what is left after x0, so `r.x + r.width` is never formed and can't
    // wrap. On a target 100 wide, x 90 with width 30 gives x0 90 and x1 100.
    const std::uint32_t x1 = x0 + std::min(r.width, width - x0);
    const std::uint32_t y1 = y0 + std::min(r.height, height - y0);
    if (x1 == x0 || y1 == y0) continue;
    // On a 200 × 100 target, x0 50 becomes -0.5 and y0 25 becomes 0.5, since y is flipped.
    corners.push_back({float(2.0 * x0 / w - 1.0), float(1.0 - 2.0 * y0 / h), float(2.0 * x1 / w - 1.0),
                       float(1.0 - 2.0 * y1 / h)});
  }
  if (corners.empty()) return 0;
  if (corners.size() > capacity_) {
    // Rounding up to a power of two, at least 64, spares a new buffer for each small growth: 65
    // rectangles make room for 128.
    const std::uint64_t capacity = std::bit_ceil(std::max<std::uint64_t>(corners.size(), 64));
    auto made = device.create_buffer(
        {"rect cover corners", capacity * sizeof(Corners), gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst});
    if (!made) {
      device.report_error(made.error());
      return 0;
    }
    // Buffer and capacity change together and only after success, so a refusal leaves the earlier
    // pair usable for smaller lists.
    corners_ = std::move(*made);
    capacity_ = capacity;
  }
  upload.write_buffer(corners_, 0, std::as_bytes(std::span(corners)));
  return static_cast<std::uint32_t>(corners.size());
}

void RectCover::draw(gpu::RenderPass& pass, std::uint32_t count) const {
  if (count == 0) return;
  pass.set_vertex_buffer(0, corners_);
  pass.draw(4, count, 0, 0);
}

}  // namespace florn::renderer
