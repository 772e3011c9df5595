#pragma once
// The screenshot transcode: the editor's full-size 24-bit BMP capture shrunk
// by a whole factor to fit a target width (box averages) and written as an
// RGB PNG, all in memory. `CaptureError` says why a capture could not be
// read. Start at `bmp_to_png`.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace florn::mcp::image {

// The header bytes the reader needs before the pixel rows.
inline constexpr std::size_t kBmpHeaderBytes = 54;
// The widest or tallest capture taken: the GPU's texture edge.
inline constexpr std::int64_t kMaxCaptureSide = 8192;

struct CaptureError {
  enum class Kind {
    TooShort,
    NotBm,
    BitsPerPixel,
    Compressed,
    Dimensions,
    Truncated,
    // The file could not be opened or read; `detail` is the system's text.
    Unreadable,
    // A FIFO, a folder or a device where the capture file should be.
    NotRegular,
    // The compressor failed; `detail` is its text.
    Compressor,
  };
  Kind kind = Kind::TooShort;
  std::int64_t a = 0;  // bits per pixel; width; rows
  std::int64_t b = 0;  // height; row stride
  std::int64_t c = 0;  // pixel start
  std::int64_t d = 0;  // the file's length
  std::string detail;

  static CaptureError of(Kind kind, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0, std::int64_t d = 0,
                         std::string detail = {}) {
    CaptureError error;
    error.kind = kind;
    error.a = a;
    error.b = b;
    error.c = c;
    error.d = d;
    error.detail = std::move(detail);
    return error;
  }

  // The reason alone ("it is compressed").
  std::string reason() const;
  // The whole refusal: "The editor's screenshot could not be read: {reason}",
  // or the reading or compressor error's own text.
  std::string message() const;
  bool operator==(const CaptureError&) const = default;
};

// How a capture's header lays out its rows, once checked.
struct BmpLayout {
  std::uint64_t pixel_start = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // |height|
  bool top_down = false;
  std::uint64_t stride = 0;
  // Bytes from the file's start to the end of the last row.
  std::uint64_t promised() const { return pixel_start + stride * static_cast<std::uint64_t>(height); }
};

// Checks the header (the first kBmpHeaderBytes bytes at least) in order:
// length, "BM", 24 bits per pixel, no compression, dimensions (0, negative
// width or a side above kMaxCaptureSide refused). The rows are not checked.
[[nodiscard]] std::expected<BmpLayout, CaptureError> read_bmp_header(std::span<const std::uint8_t> bmp);

// A capture as read from disk: its header, its pixel rows (from the pixel
// start to the end of the last row, nothing between or after), and the
// file's length. Rows are left empty when the header is refused or the file
// is shorter than the rows it promises.
struct CaptureBytes {
  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> rows;
  std::uint64_t length = 0;
};

// As `bmp_to_png`, for a capture read by `read_capture_file`.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, CaptureError> capture_to_png(const CaptureBytes& capture,
                                                                                    std::uint32_t target);

// The PNG of `bmp` shrunk to at most `target` pixels wide (0 counts as 1).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, CaptureError> bmp_to_png(std::span<const std::uint8_t> bmp,
                                                                                std::uint32_t target);

// Appends one PNG chunk: length, the 4-byte type, the data, their CRC-32.
void push_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data);

}  // namespace florn::mcp::image
