#pragma once
// The capture worker's records: `CaptureJob` (a screenshot readback to
// write as a BMP file) and the `CaptureOutcome` that answers it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "editor/events/operation_context.hpp"
#include "renderer/core/readback/clean_export.hpp"

namespace florn::renderer::window {

struct CaptureJob {
  std::uint64_t capture = 0;
  OperationContext context;
  // The first number tried in the file name; the window uses the capture id.
  std::uint64_t file_number_base = 0;
  SharedClaim claim;
  PendingReadback readback;
  std::uint32_t process_id = 0;
};

struct CaptureResult {
  // The worker had claimed the request.
  struct Failed {
    std::string message;
  };
  // Withdrawn, taken elsewhere, or the worker is stopping; nothing was written.
  struct Cancelled {};
  struct Written {
    std::filesystem::path path;
    std::uint64_t number = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  using Kind = std::variant<Failed, Cancelled, Written>;
  Kind kind;
};

struct CaptureOutcome {
  CaptureResult result;
  std::uint64_t capture = 0;
  OperationContext context;
};

}  // namespace florn::renderer::window
