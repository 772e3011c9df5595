/*
 * Turns an uncompressed 24-bit BMP into an RGB PNG, shrunk by a whole factor to fit a target
 * width. The header is checked first, then the size it promises is compared with the bytes at
 * hand, and after that the pixels are averaged, deflated and wrapped in chunks. One entry point
 * takes the whole file, the other a header and rows read apart; both end in `encode`, which relies
 * on those checks.
 */
#include "mcp/image/bmp_to_png.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/text/format.hpp"

namespace florn::mcp::image {

namespace {

// The caller makes sure that four bytes exist from `at` on. The bytes 01 02 00 00 give 513.
std::uint32_t u32_le(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::int32_t i32_le(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int32_t>(u32_le(bytes, at));
}

void push_u32_be(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// The whole factor and the shrunk size: a block of f × f source pixels
// makes one output pixel; a side shorter than f still gives one.
struct Shrink {
  std::int64_t factor = 1;
  std::int64_t width = 1;
  std::int64_t height = 1;
};

Shrink shrink_of(const BmpLayout& layout, std::uint32_t target) {
  const std::int64_t t = std::max<std::int64_t>(target, 1);
  // Rounds up, so the output width stays within t. Width 1000 and target 300 give 1299 / 300 = 4
  // and an output width of 250; height 601 gives 150, and the last source row is left out. A
  // target of 0 counts as 1.
  const std::int64_t f = std::max<std::int64_t>((layout.width + t - 1) / t, 1);
  return {f, std::max<std::int64_t>(layout.width / f, 1), std::max<std::int64_t>(layout.height / f, 1)};
}

// The shrunk picture's filtered rows: each a 0 filter byte, then RGB.
// `pixels` starts at the first stored row.
std::vector<std::uint8_t> shrink(std::span<const std::uint8_t> pixels, const BmpLayout& layout, const Shrink& size) {
  const std::int64_t f = size.factor;
  const std::int64_t out_width = size.width;
  const std::int64_t out_height = size.height;
  const std::size_t row_bytes = 1 + 3 * static_cast<std::size_t>(out_width);
  std::vector<std::uint8_t> rows(row_bytes * static_cast<std::size_t>(out_height));
  std::vector<std::uint64_t> sums(3 * static_cast<std::size_t>(out_width));
  const std::int64_t columns = std::min(f, layout.width);
  for (std::int64_t y = 0; y < out_height; ++y) {
    std::ranges::fill(sums, 0);
    const std::int64_t first = y * f;
    // Cuts the block short when the whole picture is lower than f: with height 3 and factor 4 the
    // single output row averages 3 source rows, and n below counts those 3.
    const std::int64_t last = std::min(first + f, layout.height);
    for (std::int64_t r = first; r < last; ++r) {
      // Rows are stored from the bottom up unless top_down is set: with height 100, output row 0
      // starts from stored row 99.
      const std::int64_t stored = layout.top_down ? r : layout.height - 1 - r;
      const std::uint8_t* row = pixels.data() + static_cast<std::uint64_t>(stored) * layout.stride;
      for (std::int64_t x = 0; x < out_width; ++x) {
        const std::uint8_t* pixel = row + 3 * x * f;
        std::uint64_t blue = 0, green = 0, red = 0;
        for (std::int64_t c = 0; c < columns; ++c, pixel += 3) {
          blue += pixel[0];
          green += pixel[1];
          red += pixel[2];
        }
        // Source pixels are stored blue first and PNG wants red first, so the order is turned
        // round here.
        sums[3 * x] += red;
        sums[3 * x + 1] += green;
        sums[3 * x + 2] += blue;
      }
    }
    const std::uint64_t n = static_cast<std::uint64_t>(last - first) * static_cast<std::uint64_t>(columns);
    std::uint8_t* out = rows.data() + static_cast<std::size_t>(y) * row_bytes;
    *out++ = 0;
    // Adding n / 2 rounds to the nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3. A sum is at
    // most 255 * n, so the result fits a byte.
    for (const std::uint64_t sum : sums) *out++ = static_cast<std::uint8_t>((sum + n / 2) / n);
  }
  return rows;
}

}  // namespace

std::string CaptureError::reason() const {
  switch (kind) {
    case Kind::TooShort:
      return "it is too short to hold a header";
    case Kind::NotBm:
      return "it does not start with BM";
    case Kind::BitsPerPixel:
      return fmt::format("it is {} bits per pixel, not 24", a);
    case Kind::Compressed:
      return "it is compressed";
    case Kind::Dimensions:
      return fmt::format("its dimensions are {}x{}", a, b);
    case Kind::Truncated:
      return fmt::format("it promises {} rows of {} bytes from {} but holds {}", a, b, c, d);
    case Kind::NotRegular:
      return "it is not a regular file";
    case Kind::Unreadable:
    case Kind::Compressor:
      return detail;
  }
  std::unreachable();
}

std::string CaptureError::message() const {
  if (kind == Kind::Unreadable || kind == Kind::Compressor) return detail;
  return fmt::format("The editor's screenshot could not be read: {}", reason());
}

std::expected<BmpLayout, CaptureError> read_bmp_header(std::span<const std::uint8_t> bmp) {
  using enum CaptureError::Kind;
  // Comes first, since the reads at fixed offsets below rely on the header being there.
  if (bmp.size() < kBmpHeaderBytes) return std::unexpected(CaptureError::of(CaptureError::Kind::TooShort));
  if (bmp[0] != 'B' || bmp[1] != 'M') return std::unexpected(CaptureError::of(CaptureError::Kind::NotBm));
  const std::uint32_t bits = static_cast<std::uint32_t>(bmp[28]) | static_cast<std::uint32_t>(bmp[29]) << 8;
  if (bits != 24) return std::unexpected(CaptureError::of(CaptureError::Kind::BitsPerPixel, bits));
  if (u32_le(bmp, 30) != 0) return std::unexpected(CaptureError::of(CaptureError::Kind::Compressed));
  const std::int64_t width = i32_le(bmp, 18);
  const std::int64_t height = i32_le(bmp, 22);
  // The sides are held in 64 bits, so even the lowest 32-bit height can be made positive without
  // overflow.
  const std::int64_t rows = std::abs(height);
  if (width <= 0 || height == 0 || width > kMaxCaptureSide || rows > kMaxCaptureSide) {
    return std::unexpected(CaptureError::of(CaptureError::Kind::Dimensions, width, height));
  }
  // A negative height means the top row is stored first. Stride is the row length rounded up to a
  // multiple of four: width 5 gives (15 + 3) & ~3 = 16.
  BmpLayout layout{u32_le(bmp, 10), width, rows, height < 0, static_cast<std::uint64_t>(3 * width + 3) & ~3ull};
  return layout;
}

namespace {

CaptureError truncated(const BmpLayout& layout, std::uint64_t length) {
  return CaptureError::of(CaptureError::Kind::Truncated, layout.height, static_cast<std::int64_t>(layout.stride),
                      static_cast<std::int64_t>(layout.pixel_start), static_cast<std::int64_t>(length));
}

std::expected<std::vector<std::uint8_t>, CaptureError> encode(std::span<const std::uint8_t> pixels,
                                                             const BmpLayout& layout, std::uint32_t target) {
  const Shrink size = shrink_of(layout, target);
  const std::vector<std::uint8_t> rows = shrink(pixels, layout, size);
  // compressBound gives the most room zlib can need; compress2 then overwrites packed_size with
  // the length really used, which the resize below depends on.
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<std::uint8_t> packed(packed_size);
  const int status = compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 6);
  if (status != Z_OK) {
    return std::unexpected(CaptureError::of(CaptureError::Kind::Compressor, 0, 0, 0, 0, zError(status)));
  }
  packed.resize(packed_size);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  png.reserve(png.size() + packed.size() + 64);
  std::vector<std::uint8_t> header;
  push_u32_be(header, static_cast<std::uint32_t>(size.width));
  push_u32_be(header, static_cast<std::uint32_t>(size.height));
  // 8 bits a channel, colour type 2 (RGB), the standard compression and filter methods, no
  // interlacing; this has to agree with the rows made by `shrink`.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  push_chunk(png, "IHDR", header);
  push_chunk(png, "IDAT", packed);
  push_chunk(png, "IEND", {});
  return png;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CaptureError> bmp_to_png(std::span<const std::uint8_t> bmp,
                                                                 std::uint32_t target) {
  auto layout = read_bmp_header(bmp);
  if (!layout) return std::unexpected(std::move(layout).error());
  // Tested before encode, which finds the rows by the layout alone.
  if (layout->promised() > bmp.size()) return std::unexpected(truncated(*layout, bmp.size()));
  return encode(bmp.subspan(layout->pixel_start), *layout, target);
}

std::expected<std::vector<std::uint8_t>, CaptureError> capture_to_png(const CaptureBytes& capture,
                                                                     std::uint32_t target) {
  auto layout = read_bmp_header(capture.header);
  if (!layout) return std::unexpected(std::move(layout).error());
  if (layout->promised() > capture.length) return std::unexpected(truncated(*layout, capture.length));
  // The file may have shrunk between its size and the read.
  if (capture.rows.size() < layout->promised() - layout->pixel_start) {
    // Reports the length that was really reached: with pixels starting at 54 and 1000 bytes read,
    // 1054.
    return std::unexpected(truncated(*layout, layout->pixel_start + capture.rows.size()));
  }
  return encode(capture.rows, *layout, target);
}

void push_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  push_u32_be(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, nullptr, 0);
  // The checksum covers the type and the data but not the length, so it starts at type_at; an
  // empty IEND still gets one over its type.
  crc = crc32(crc, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  push_u32_be(out, static_cast<std::uint32_t>(crc));
}

}  // namespace florn::mcp::image
