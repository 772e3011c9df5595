/*
 * Turns each error value of the GPU layer into the text that ends up in a log or a message. The
 * message methods format only the fields stored in their own case, so they touch no device and can
 * be called long after the failure. The Vulkan case goes through `vk_result_name` to print its
 * code by name, while cases without fields return fixed text. Surface errors give short words
 * rather than sentences.
 */
#include "gpu/error.hpp"

#include <vulkan/vulkan.h>

namespace florn::gpu {

// Takes the code as a plain integer because the header keeps Vulkan types out, and casts it back
// so that the switch can use the enum names.
std::string vk_result_name(std::int32_t result) {
  switch (static_cast<VkResult>(result)) {
    case VK_SUCCESS: return "VK_SUCCESS";
    case VK_NOT_READY: return "VK_NOT_READY";
    case VK_TIMEOUT: return "VK_TIMEOUT";
    case VK_EVENT_SET: return "VK_EVENT_SET";
    case VK_EVENT_RESET: return "VK_EVENT_RESET";
    case VK_INCOMPLETE: return "VK_INCOMPLETE";
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_MEMORY_MAP_FAILED: return "VK_ERROR_MEMORY_MAP_FAILED";
    case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_TOO_MANY_OBJECTS: return "VK_ERROR_TOO_MANY_OBJECTS";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_FRAGMENTED_POOL: return "VK_ERROR_FRAGMENTED_POOL";
    case VK_ERROR_UNKNOWN: return "VK_ERROR_UNKNOWN";
    case VK_ERROR_OUT_OF_POOL_MEMORY: return "VK_ERROR_OUT_OF_POOL_MEMORY";
    case VK_ERROR_SURFACE_LOST_KHR: return "VK_ERROR_SURFACE_LOST_KHR";
    case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR: return "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR";
    case VK_SUBOPTIMAL_KHR: return "VK_SUBOPTIMAL_KHR";
    case VK_ERROR_OUT_OF_DATE_KHR: return "VK_ERROR_OUT_OF_DATE_KHR";
    // Codes without a case of their own keep their number, so nothing is lost: an unlisted 42
    // gives "VkResult 42".
    default: return fmt::format("VkResult {}", result);
  }
}

using C = GpuErrorCases;

// `operation` has to be a phrase that fits before "failed": "creating the Vulkan device" with
// VK_ERROR_INITIALIZATION_FAILED reads "creating the Vulkan device failed:
// VK_ERROR_INITIALIZATION_FAILED".
std::string C::Vulkan::message() const {
  return fmt::format("{} failed: {}", operation, vk_result_name(result));
}
std::string C::NoAdapter::message() const { return fmt::format("no suitable GPU adapter: {}", detail); }
std::string C::Unsupported::message() const { return fmt::format("not supported by this GPU: {}", detail); }
std::string C::Validation::message() const { return detail; }
std::string C::BufferTooLarge::message() const {
  return fmt::format("buffer of {} bytes exceeds the {}-byte buffer size limit", size, limit);
}
std::string C::TextureTooLarge::message() const {
  return fmt::format("texture {}x{} exceeds the {}-pixel texture edge limit", width, height, limit);
}
// `what` opens the sentence, so it must name the action: "copy" with size 64, offset 96 and
// buffer_size 128 gives "copy of 64 bytes at offset 96 exceeds the buffer's 128 bytes".
std::string C::BufferRange::message() const {
  return fmt::format("{} of {} bytes at offset {} exceeds the buffer's {} bytes", what, size, offset,
                     buffer_size);
}
// The size printed after "texture's" is that of the addressed mip level, which can be smaller than
// the texture itself.
std::string C::TextureRange::message() const {
  return fmt::format("{} of {}x{}x{} at ({}, {}, {}) exceeds the texture's {}x{}x{}", what, width, height,
                     depth, x, y, z, level_width, level_height, level_depth);
}
std::string C::ShaderNotFound::message() const { return fmt::format("no embedded shader named \"{}\"", name); }
std::string C::MapFailed::message() const { return fmt::format("buffer mapping failed: {}", detail); }
std::string C::PollTimeout::message() const { return "the GPU did not finish within the time-out"; }
std::string C::WrongSubmissionIndex::message() const {
  return fmt::format("submission index {} was never submitted (latest is {})", given, last_submitted);
}
std::string C::DeviceLost::message() const { return "the GPU device was lost"; }

std::string SurfaceErrorCases::Timeout::message() const { return "timeout"; }
std::string SurfaceErrorCases::Outdated::message() const { return "outdated"; }
std::string SurfaceErrorCases::Lost::message() const { return "lost"; }
std::string SurfaceErrorCases::OutOfMemory::message() const { return "out of memory"; }
std::string SurfaceErrorCases::Other::message() const { return detail; }

}  // namespace florn::gpu
