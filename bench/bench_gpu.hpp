#pragma once
// The GPU the renderer benches draw with: lavapipe's device, the memory
// pressure watcher off, and the surface configuration their renderers are
// assembled with.

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "gpu/gpu.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"

namespace florn::bench {

struct BenchGpu {
  gpu::Instance instance;
  gpu::Adapter adapter;
  gpu::Device device;
  gpu::Queue queue;
};

// Throws when lavapipe cannot give a device.
inline BenchGpu open_bench_gpu() {
  gpu::testing::use_lavapipe();
  platform::disable_memory_pressure_watcher_for_testing();
  BenchGpu opened;
  auto instance = gpu::Instance::create();
  if (!instance) throw std::runtime_error(instance.error().message());
  opened.instance = std::move(*instance);
  auto adapter = opened.instance.request_adapter();
  if (!adapter) throw std::runtime_error(adapter.error().message());
  opened.adapter = std::move(*adapter);
  auto device = opened.adapter.request_device({"bench device"});
  if (!device) throw std::runtime_error(device.error().message());
  opened.device = std::move(*device);
  opened.queue = opened.device.queue();
  return opened;
}

inline gpu::SurfaceConfiguration bench_surface(std::uint32_t width, std::uint32_t height) {
  gpu::SurfaceConfiguration configuration;
  configuration.format = gpu::TextureFormat::rgba8unorm_srgb;
  configuration.width = width;
  configuration.height = height;
  return configuration;
}

// What an editor window's surface is configured with here: the surface
// offers an sRGB format and its plain twin, and the window takes the plain
// one (the canvas holds encoded bytes, which it shows as they are). Frames
// into it resolve the samples as they are, with nothing to decode.
inline gpu::SurfaceConfiguration window_surface(std::uint32_t width, std::uint32_t height) {
  gpu::SurfaceConfiguration configuration = bench_surface(width, height);
  configuration.format = gpu::without_srgb(configuration.format);
  return configuration;
}

}  // namespace florn::bench
