/*
 * Gathers the ways the GPU can fail as separate types in one variant, so that a caller can tell
 * them apart by type and still get a message from whichever one it holds.
 */
#pragma once
// `GpuError`: what creating the renderer or acquiring a frame can meet, each
// with its message.

#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "gpu/error.hpp"

namespace florn::renderer {

struct GpuErrorCases {
  struct CreateSurface {
    std::string detail;
    std::string message() const;
    bool operator==(const CreateSurface&) const = default;
  };
  struct NoAdapter {
    std::string detail;
    std::string message() const;
    bool operator==(const NoAdapter&) const = default;
  };
  struct RequestDevice {
    std::string detail;
    std::string message() const;
    bool operator==(const RequestDevice&) const = default;
  };
  struct AcquireFrame {
    gpu::SurfaceError surface;
    std::string message() const;
    bool operator==(const AcquireFrame&) const = default;
  };
  // Holds no data, so two of them are equal.
  struct NoSurface {
    std::string message() const;
    bool operator==(const NoSurface&) const = default;
  };
  using Variant = std::variant<CreateSurface, NoAdapter, RequestDevice, AcquireFrame, NoSurface>;
};

// The inherited constructors are what make an error from a case; without them only the implicit
// ones would be left.
class GpuError : public base::ErrorVariant<GpuErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::renderer
