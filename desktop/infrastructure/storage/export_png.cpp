/*
 * Turns raw RGBA rows into a complete PNG held in memory. After the size checks, each row is
 * Paeth-filtered into one buffer, the whole buffer is deflated in one call, and the result is
 * framed as chunks behind the signature. The chunk order is fixed: IHDR, sRGB, the IDAT pieces,
 * IEND.
 */
#include "infrastructure/storage/export_png.hpp"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace florn::infrastructure::storage {
namespace {

// Most significant byte first, as PNG stores integers: 258 becomes 0, 0, 1, 2.
void png_put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void png_chunk(std::vector<std::uint8_t>& out, const char type[4], std::span<const std::uint8_t> data) {
  png_put32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and data but not the
  // length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = ::crc32(0L, Z_NULL, 0);
  crc = ::crc32_z(crc, out.data() + start, out.size() - start);
  png_put32(out, static_cast<std::uint32_t>(crc));
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a=10, b=20, c=30, p
// is 0 and the distances are 10, 20 and 30, so a is returned. A decoder repeats this choice, so
// the tie order must stay.
std::uint8_t png_paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

}  // namespace

base::Result<std::vector<std::uint8_t>, std::string> encode_export_png(std::uint32_t width, std::uint32_t height,
                                                                       std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0) return std::unexpected(std::string("PNG dimensions must be non-zero"));
  const std::uint64_t stride = std::uint64_t(width) * 4;
  if (rgba.size() != stride * height) {
    return std::unexpected(std::string("PNG pixel buffer length does not match its dimensions"));
  }
  // Filtered rows: a filter byte (4, Paeth) before each row.
  std::vector<std::uint8_t> filtered((stride + 1) * height);
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + y * stride;
    const std::uint8_t* above = y > 0 ? row - stride : nullptr;
    std::uint8_t* out = filtered.data() + y * (stride + 1);
    *out++ = 4;
    for (std::uint64_t i = 0; i < stride; ++i) {
      // Neighbours are unfiltered bytes one pixel (4 bytes) back and one row up; those outside the
      // image count as 0.
      const int a = i >= 4 ? row[i - 4] : 0;
      const int b = above ? above[i] : 0;
      const int c = above && i >= 4 ? above[i - 4] : 0;
      // The difference wraps modulo 256: 5 minus a prediction of 250 is stored as 11, and 250 + 11
      // wraps back to 5.
      out[i] = static_cast<std::uint8_t>(row[i] - png_paeth(a, b, c));
    }
  }
  z_stream stream{};
  if (::deflateInit(&stream, 6) != Z_OK) return std::unexpected(std::string("PNG compression could not start"));
  // With this much output room a single Z_FINISH call can complete the stream, so any result but
  // Z_STREAM_END is a failure.
  std::vector<std::uint8_t> compressed(::deflateBound(&stream, static_cast<uLong>(filtered.size())));
  stream.next_in = filtered.data();
  stream.avail_in = static_cast<uInt>(filtered.size());
  stream.next_out = compressed.data();
  stream.avail_out = static_cast<uInt>(compressed.size());
  const int done = ::deflate(&stream, Z_FINISH);
  compressed.resize(stream.total_out);
  ::deflateEnd(&stream);
  if (done != Z_STREAM_END) return std::unexpected(std::string("PNG compression failed"));

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  png_put32(header, width);
  png_put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  png_chunk(png, "IHDR", header);
  const std::uint8_t intent = 1;
  png_chunk(png, "sRGB", {&intent, 1});
  constexpr std::size_t kMaxChunk = 2147483647;
  for (std::size_t offset = 0; offset < compressed.size(); offset += kMaxChunk) {
    png_chunk(png, "IDAT", std::span(compressed).subspan(offset, std::min(kMaxChunk, compressed.size() - offset)));
  }
  png_chunk(png, "IEND", {});
  return png;
}

}  // namespace florn::infrastructure::storage
