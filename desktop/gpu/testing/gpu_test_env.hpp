#pragma once
// Test support for the GPU layer: lavapipe forced through VK_DRIVER_FILES,
// a private XDG_RUNTIME_DIR, the Vulkan validation layer on with every
// message turned into a failure, and helpers to read pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gpu/gpu.hpp"

namespace florn::gpu::testing {

// The value, or a test-ending exception with the error's text.
template <typename T>
T must(std::expected<T, GpuError> value) {
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

// Points the Vulkan loader at Mesa's software driver (unless the caller's
// environment already names a driver) and gives the process its own
// runtime and cache folders, the driver's shader cache kept where the
// driver finds it otherwise (`MESA_SHADER_CACHE_DIR`). Idempotent.
void use_lavapipe();

// Validation messages and uncaptured errors seen since the last `take`.
class GpuMessages {
 public:
  void add(std::string message);
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

// One device per test suite, on lavapipe, with the validation layer. Each
// test fails if the layer or the device reported anything during it.
class GpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static Device& device();
  static Queue& queue();
  static Adapter& adapter();
  static Instance& instance();
  static GpuMessages& messages();

  // Polls until the queue is idle.
  static void wait_idle();
  // Copies a whole single-sampled texture (level 0) into a buffer with
  // 256-byte row pitch, waits, and returns the rows without their padding.
  static std::vector<std::uint8_t> read_texture(const Texture& texture);
  // Copies a buffer's bytes out through a mapped staging buffer.
  static std::vector<std::uint8_t> read_buffer(const Buffer& buffer);
};

}  // namespace florn::gpu::testing
