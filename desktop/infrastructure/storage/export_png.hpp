#pragma once
// The export PNG: signature, IHDR (8-bit RGBA, no interlace), sRGB with
// rendering intent 1, the rows Paeth-filtered in one zlib stream at level 6
// (IDAT chunks of at most 2147483647 bytes), IEND.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error/error.hpp"

namespace florn::infrastructure::storage {

// Refuses a zero edge or a buffer that is not width × height × 4 bytes
// with the encoder's reason.
[[nodiscard]] base::Result<std::vector<std::uint8_t>, std::string> encode_export_png(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

}  // namespace florn::infrastructure::storage
