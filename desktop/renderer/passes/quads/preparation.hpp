#pragma once
// What the 2D passes share when they prepare a frame: the process-wide
// preparation counter, buffers that grow by powers of two, and the plain
// and stencil-clipped twins of a pipeline.

#include <cstdint>
#include <expected>
#include <string_view>

#include "gpu/gpu.hpp"

namespace florn::renderer {

// The next number, from 1; safe from any thread.
std::uint64_t next_preparation();

// The smallest power of two not below n (1 for 0).
std::uint64_t grow_capacity(std::uint64_t n);

enum class Growth : std::uint8_t { Kept, Replaced, Failed };

// When `capacity` (in elements) is below `needed`, it becomes the next power
// of two and a new buffer of that many elements replaces `buffer`. A refusal
// of the device is reported to it and leaves both as they were.
Growth grow_buffer(const gpu::Device& device, gpu::Buffer& buffer, std::uint64_t& capacity, std::uint64_t needed,
                   std::uint64_t element_size, std::string_view label, gpu::BufferUsages usage);

// Creates the pipeline as described, then its twin that draws only where
// the stencil equals the reference.
std::expected<void, gpu::GpuError> create_plain_and_clipped(const gpu::Device& device,
                                                            gpu::RenderPipelineDescriptor descriptor,
                                                            std::string_view clipped_label, gpu::RenderPipeline& plain,
                                                            gpu::RenderPipeline& clipped);

}  // namespace florn::renderer
