#pragma once
// Test images made on the fly: PNG, JPEG and WebP writers over libpng,
// libjpeg-turbo and libwebp, and helpers that assemble PNG and RIFF files
// chunk by chunk for inputs no writer would produce. For tests and
// benchmarks only.

#include <cstdint>
#include <string_view>
#include <vector>

namespace florn::application::raster::testing {

using Bytes = std::vector<std::uint8_t>;

struct PngSpec {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  int color_type = 6;  // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey-alpha, 6 RGBA
  int bit_depth = 8;
  bool interlaced = false;
  // Samples packed as the colour type and depth ask (rows unpadded for
  // depths of 8 and 16, big-endian 16-bit samples; for depths below 8 one
  // sample per byte, packed by the writer).
  Bytes samples;
  Bytes palette;  // RGB triples for colour type 3
  Bytes trns;     // raw tRNS chunk data, if any
  // zlib's level, 0 to 9; -1 is libpng's default. Very large test images
  // take the fastest.
  int compression_level = -1;
};

// A complete PNG file written by libpng.
Bytes write_png(const PngSpec& spec);

// A PNG file of these chunks, each with its correct checksum, after the
// signature. Data of IDAT chunks is written as given.
struct Chunk {
  std::string_view type;
  Bytes data;
};
Bytes assemble_png(const std::vector<Chunk>& chunks);

// IHDR chunk data for the given shape (deflate, filter 0).
Bytes ihdr_data(std::uint32_t width, std::uint32_t height, int bit_depth, int color_type,
                bool interlaced = false);

// zlib stream of `raw`, for IDAT data.
Bytes deflate(const Bytes& raw);

// A baseline (or, with `scans` > 0, progressive) JPEG of RGB samples at
// the given quality. Progressive grey images can have an exact scan count
// from 2 to 65 (one component only).
Bytes write_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& rgb, int quality = 90);
Bytes write_grey_progressive_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& grey,
                                  int scans);

// Lossless WebP of RGBA pixels; lossy WebP of RGB pixels.
Bytes write_webp_lossless(std::uint32_t width, std::uint32_t height, const Bytes& rgba);
Bytes write_webp_lossy(std::uint32_t width, std::uint32_t height, const Bytes& rgb);

// A RIFF/WEBP file of these chunks, with the RIFF size and padding filled in.
Bytes assemble_webp(const std::vector<Chunk>& chunks);

// Deterministic pseudo-random bytes, for image content that does not
// compress away.
Bytes noise(std::size_t count, std::uint32_t seed = 1);

}  // namespace florn::application::raster::testing
