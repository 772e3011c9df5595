/*
 * Defines the closed sets of errors that the GPU layer returns, one for general calls and one for
 * acquiring surface textures. Each case is a small struct with the values its text needs, a
 * `message` method and memberwise equality. The `Variant` alias gathers the cases, and the
 * `base::ErrorVariant` base turns them into the error class that callers receive. A new case
 * therefore needs an entry in `Variant` and a `message` body in error.cpp.
 */
#pragma once
// `GpuError`: every refusal and failure of the GPU layer, with its text.

#include <cstdint>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::gpu {

struct GpuErrorCases {
  // A Vulkan call failed; `operation` names what the layer was doing.
  struct Vulkan {
    std::string operation;
    // The VkResult value held as an integer, so that including this header does not pull in the
    // Vulkan headers.
    std::int32_t result = 0;
    std::string message() const;
    bool operator==(const Vulkan&) const = default;
  };
  struct NoAdapter {
    // `request_adapter` joins the reasons it collected while turning devices down into this one
    // string.
    std::string detail;
    std::string message() const;
    bool operator==(const NoAdapter&) const = default;
  };
  struct Unsupported {
    std::string detail;
    std::string message() const;
    bool operator==(const Unsupported&) const = default;
  };
  // A call whose arguments break the layer's rules; nothing was done.
  struct Validation {
    std::string detail;
    std::string message() const;
    bool operator==(const Validation&) const = default;
  };
  struct BufferTooLarge {
    std::uint64_t size = 0;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const BufferTooLarge&) const = default;
  };
  struct TextureTooLarge {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t limit = 0;
    std::string message() const;
    bool operator==(const TextureTooLarge&) const = default;
  };
  // A buffer range [offset, offset + size) past the buffer's end.
  struct BufferRange {
    std::string what;
    // An offset of 96 with size 64 ends at 160, which is 32 bytes past a buffer_size of 128.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t buffer_size = 0;
    std::string message() const;
    bool operator==(const BufferRange&) const = default;
  };
  // A texture region past the edge of the addressed mip level.
  struct TextureRange {
    std::string what;
    std::uint32_t x = 0, y = 0, z = 0;
    std::uint32_t width = 0, height = 0, depth = 0;
    std::uint32_t level_width = 0, level_height = 0, level_depth = 0;
    std::string message() const;
    bool operator==(const TextureRange&) const = default;
  };
  struct ShaderNotFound {
    std::string name;
    std::string message() const;
    bool operator==(const ShaderNotFound&) const = default;
  };
  struct MapFailed {
    std::string detail;
    std::string message() const;
    bool operator==(const MapFailed&) const = default;
  };
  struct PollTimeout {
    std::string message() const;
    bool operator==(const PollTimeout&) const = default;
  };
  struct WrongSubmissionIndex {
    // `Device::poll` fills these two: asked to wait for index 9 when 7 is the latest, it gives 9
    // and 7.
    std::uint64_t given = 0;
    std::uint64_t last_submitted = 0;
    std::string message() const;
    bool operator==(const WrongSubmissionIndex&) const = default;
  };
  // `vk_error` makes this from VK_ERROR_DEVICE_LOST, so callers can test for a lost device without
  // comparing result codes in `Vulkan`.
  struct DeviceLost {
    std::string message() const;
    bool operator==(const DeviceLost&) const = default;
  };
  using Variant = std::variant<Vulkan, NoAdapter, Unsupported, Validation, BufferTooLarge,
                               TextureTooLarge, BufferRange, TextureRange, ShaderNotFound,
                               MapFailed, PollTimeout, WrongSubmissionIndex, DeviceLost>;
};

// The inherited constructors let a function return a case directly, as in `return
// GpuErrorCases::DeviceLost{}`.
class GpuError : public base::ErrorVariant<GpuErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// What acquiring a surface texture can meet.
struct SurfaceErrorCases {
  struct Timeout {
    std::string message() const;
    bool operator==(const Timeout&) const = default;
  };
  struct Outdated {
    std::string message() const;
    bool operator==(const Outdated&) const = default;
  };
  struct Lost {
    std::string message() const;
    bool operator==(const Lost&) const = default;
  };
  struct OutOfMemory {
    std::string message() const;
    bool operator==(const OutOfMemory&) const = default;
  };
  struct Other {
    std::string detail;
    std::string message() const;
    bool operator==(const Other&) const = default;
  };
  using Variant = std::variant<Timeout, Outdated, Lost, OutOfMemory, Other>;
};

// A type apart from `GpuError`, so that code acquiring a surface texture has just these five cases
// to deal with.
class SurfaceError : public base::ErrorVariant<SurfaceErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The name of a Vulkan result code ("VK_ERROR_DEVICE_LOST").
std::string vk_result_name(std::int32_t result);

}  // namespace florn::gpu
