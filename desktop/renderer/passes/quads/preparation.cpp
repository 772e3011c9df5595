/*
 * Gives out preparation numbers, grows GPU buffers and builds pipeline pairs for the passes.
 * Growth reports whether the buffer was replaced, because whatever was bound to the old one must
 * then be bound anew.
 */
#include "renderer/passes/quads/preparation.hpp"

#include <atomic>
#include <bit>
#include <string>

#include "base/error/error.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"

namespace florn::renderer {

std::uint64_t next_preparation() {
  static std::atomic<std::uint64_t> counter{0};
  // fetch_add returns the value before the addition, hence the + 1. Relaxed order is enough, as
  // only the number's uniqueness matters.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t grow_capacity(std::uint64_t n) { return std::bit_ceil(n == 0 ? std::uint64_t{1} : n); }

Growth grow_buffer(const gpu::Device& device, gpu::Buffer& buffer, std::uint64_t& capacity, std::uint64_t needed,
                   std::uint64_t element_size, std::string_view label, gpu::BufferUsages usage) {
  if (capacity >= needed) return Growth::Kept;
  const std::uint64_t grown = grow_capacity(needed);
  auto made = device.create_buffer({std::string(label), grown * element_size, usage});
  if (!made) {
    device.report_error(made.error());
    return Growth::Failed;
  }
  // Both change only after creation succeeds. Old contents are not copied, so the caller writes
  // everything again; needing 5 elements gives room for 8.
  buffer = std::move(*made);
  capacity = grown;
  return Growth::Replaced;
}

std::expected<void, gpu::GpuError> create_plain_and_clipped(const gpu::Device& device,
                                                            gpu::RenderPipelineDescriptor descriptor,
                                                            std::string_view clipped_label, gpu::RenderPipeline& plain,
                                                            gpu::RenderPipeline& clipped) {
  FLORN_TRY(plain, device.create_render_pipeline(descriptor));
  // The descriptor is a copy, so these changes stay here.
  descriptor.label = std::string(clipped_label);
  descriptor.depth_stencil = clipped_stencil();
  FLORN_TRY(clipped, device.create_render_pipeline(descriptor));
  return {};
}

}  // namespace florn::renderer
