#pragma once
// Offscreen targets for renderer tests: a 4-sample colour target, its
// single-sampled resolve target (readable) and a 4-sample clip stencil.

#include <cstdint>

#include "gpu/gpu.hpp"

namespace florn::renderer::testing {

struct OffscreenTarget {
  gpu::Texture colour;   // 4 samples
  gpu::Texture resolve;  // 1 sample, copy source
  gpu::Texture stencil;  // stencil8, 4 samples
  gpu::TextureView colour_view;
  gpu::TextureView resolve_view;
  gpu::TextureView stencil_view;

  static OffscreenTarget create(const gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                gpu::TextureFormat format = gpu::TextureFormat::rgba8unorm);
};

// RGBA bytes of pixel (x, y) in tightly packed rows of `width` pixels.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};
Rgba pixel_at(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y);
// Each channel within ±2.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2);

}  // namespace florn::renderer::testing
