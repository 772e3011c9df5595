#pragma once
// The window-sized multisampled targets every window frame draws into:
// "msaa colour" (the surface format without its sRGB encoding: it holds
// and blends encoded colour), "depth" and "surface clip stencil", all at 4
// samples.

#include <expected>
#include <string>

#include "gpu/gpu.hpp"

namespace florn::renderer {

inline constexpr std::uint32_t kSampleCount = 4;

// The "msaa colour" texture for the configured format and size (each side
// at least 1).
std::expected<gpu::Texture, gpu::GpuError> msaa_colour_target(const gpu::Device& device,
                                                             const gpu::SurfaceConfiguration& configuration);

struct WindowTargets {
  gpu::Texture msaa_colour;
  gpu::Texture depth;
  gpu::Texture clip_stencil;

  static std::expected<WindowTargets, gpu::GpuError> create(const gpu::Device& device,
                                                            const gpu::SurfaceConfiguration& configuration);

  // Submits one pass that clears the colour samples and the clip stencil,
  // which every 2D frame draws into (see `clear_now` below).
  void clear_now(const gpu::Device& device, const gpu::Queue& queue) const;
};

// Submits one pass, `label`, that clears `colour` (and `stencil`, when
// given) to zero. A driver that backs a new texture with memory on its
// first write (lavapipe does) then does that now, while the device is
// idle, instead of inside the first frame that draws into it.
void clear_now(const gpu::Device& device, const gpu::Queue& queue, const std::string& label,
               const gpu::Texture& colour, const gpu::Texture* stencil = nullptr);

}  // namespace florn::renderer
