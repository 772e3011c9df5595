#pragma once
// What the export and capture workers make of a finished GPU readback: the
// failure texts of `PendingReadback::finish` as clients see them, the rows
// copied tight without their padding, and an export's straight-alpha RGBA
// image with its size checks. Start with `tight_rows`.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "application/raster/decoded_image.hpp"
#include "application/raster/pixel_buffer.hpp"
#include "renderer/core/readback/clean_export.hpp"

namespace florn::renderer::window {

// How long a worker waits for one readback.
inline constexpr std::chrono::nanoseconds readback_deadline = std::chrono::seconds(8);

// The largest edge and raw RGBA size of an exported image.
inline constexpr std::uint32_t export_max_edge = 8192;
inline constexpr std::uint64_t export_max_rgba_bytes = 268435456;

// "the GPU capture deadline elapsed", "the GPU capture wait failed: …",
// "the GPU capture buffer could not be mapped: …" or "the GPU capture
// callback did not complete".
[[nodiscard]] std::string readback_message(const ReadbackError& error);
// As clients of a raster export or a capture see it: the deadline text
// alone, every other failure after "the GPU capture failed: ".
[[nodiscard]] std::string prefixed_readback_message(const ReadbackError& error);

// Each of the `height` rows of width × 4 bytes taken from row × stride, up
// to the first row the mapped bytes do not hold completely; so the result
// is shorter than width × height × 4 exactly when the readback is short.
[[nodiscard]] application::images::PixelBuffer tight_rows(const ReadbackImage& readback);

// The readback as an export's image: rows copied tight, turned into
// straight-alpha RGBA in place, then checked (each edge 1 … 8192, at most
// 268435456 raw bytes, exactly width × height × 4 bytes copied). A failed
// check is the `ExportError`'s text.
[[nodiscard]] std::expected<application::images::DecodedImage, std::string> export_image(
    ReadbackImage readback);

}  // namespace florn::renderer::window
