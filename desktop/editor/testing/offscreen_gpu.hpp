#pragma once
// Tests only: the editor's renderer on the test device, drawing an offscreen
// sRGB surface of `width` × `height` with the tests' dot grid; what it says
// on the error stream while it starts is kept off the test's output.

#include <cstdint>
#include <expected>
#include <optional>

#include <gtest/gtest.h>

#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window::testing {

inline std::expected<Gpu, gpu::GpuError> offscreen_gpu(const gpu::Adapter& adapter, const gpu::Device& device,
                                                       const gpu::Queue& queue, std::uint32_t width,
                                                       std::uint32_t height,
                                                       std::uint64_t image_budget = ImageBudget::default_budget) {
  gpu::SurfaceConfiguration configuration;
  configuration.format = gpu::TextureFormat::rgba8unorm_srgb;
  configuration.width = width;
  configuration.height = height;
  ::testing::internal::CaptureStderr();
  auto made = Gpu::assemble(std::nullopt, adapter, device, queue, configuration,
                            GridStyle{20.0f, 1.0f, {0x10, 0x20, 0x30}, {0x40, 0x40, 0x40}}, image_budget);
  (void)::testing::internal::GetCapturedStderr();
  return made;
}

}  // namespace florn::renderer::window::testing
