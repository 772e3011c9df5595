#pragma once
// The raster worker's routine: one image per process. It writes the ready
// byte, reads the encoded image from standard input (at most 33554433
// bytes), decodes it and answers on standard output with one frame:
//   success: 0x00, width and height (u32 little endian), RGBA pixels;
//   refusal: 0x01, then the error JSON (error_frame.hpp).
// Nothing else is ever written to standard output.

#include <cstdint>

#include "infrastructure/raster/worker_allocator.hpp"

namespace florn::infrastructure::raster_worker {

inline constexpr std::uint8_t kReadyByte = 0x52;
inline constexpr std::uint8_t kSuccessTag = 0x00;
inline constexpr std::uint8_t kErrorTag = 0x01;
// One byte past the encoded-input limit, so oversized input is still seen
// as oversized.
inline constexpr std::size_t kInputCap = 33554433;

// Runs once with the process's allocator. Broken pipes are ignored (a write
// to a closed standard output fails instead of ending the process); write
// failures are not reported.
void run(WorkerAllocator& allocator);

}  // namespace florn::infrastructure::raster_worker
