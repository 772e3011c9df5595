#pragma once
// Test helper: a renderer root without a window, presenting rgba8unorm-srgb
// frames of the given size; what the driver prints while it starts is kept
// out of the test's output.

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>

#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer {

inline const GridStyle kTestGrid{20.0f, 1.0f, {0x17, 0x17, 0x17}, {0x40, 0x40, 0x40}};

inline std::expected<Gpu, gpu::GpuError> headless_gpu(const gpu::Adapter& adapter, const gpu::Device& device,
                                                      const gpu::Queue& queue, std::uint32_t width,
                                                      std::uint32_t height, const GridStyle& style = kTestGrid) {
  gpu::SurfaceConfiguration configuration;
  configuration.format = gpu::TextureFormat::rgba8unorm_srgb;
  configuration.width = width;
  configuration.height = height;
  ::testing::internal::CaptureStderr();
  auto made = Gpu::assemble(std::nullopt, adapter, device, queue, configuration, style);
  (void)::testing::internal::GetCapturedStderr();
  return made;
}

}  // namespace florn::renderer
