#pragma once
// raster::decode: encoded PNG, JPEG or WebP bytes to a DecodedImage. The
// format comes from the bytes alone. Each format is pre-scanned by our own
// code (framing and the size limits from headers) before a codec library
// produces pixels, so no oversized buffer is ever allocated.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::raster {

// Hears of a decode's pixels while they are still being produced, so that
// a caller can pass rows on before the decode ends. Only the JPEG decoder
// reports: its rows come out band by band once decompression has started,
// after which libjpeg-turbo answers damaged data with a warning and filler
// rather than a failure. The other formats can still refuse the image once
// rows are out, so they produce their pixels at once and report nothing.
class PixelProgress {
 public:
  // The image is `width` × `height` and its RGBA rows are written to
  // `pixels`, the buffer the decoded image will own. Called at most once,
  // before any rows_final.
  virtual void started(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) = 0;
  // The first `length` bytes of the buffer hold their final values; a later
  // call only ever names more.
  virtual void rows_final(std::size_t length) = 0;
  // Where row `row` (width × 4 bytes) is to be written instead of its place
  // in the image's buffer: asked once for each row of a reporting decode,
  // in order, after started and at most 16 rows past those reported final;
  // the place is the row's until rows_final names it. Null, as here, keeps
  // the row in the image's buffer. A row placed elsewhere is never written
  // to the image's buffer, whose bytes there stay unspecified.
  virtual std::uint8_t* row_at(std::uint32_t row);

 protected:
  ~PixelProgress() = default;
};

// Keeps no state; safe on any number of threads at once. `progress`, when
// given, hears of the pixels as they are produced.
[[nodiscard]] std::expected<images::DecodedImage, images::ImageDecodeError> decode(
    std::span<const std::uint8_t> bytes, PixelProgress* progress = nullptr);

// For a process that decodes one picture and ends: the codecs ask the
// processor about each of its features once, not once for every table they
// set up, which in a virtual machine costs a trap to the host each time.
// Only for the process's only thread, before any picture is decoded or
// encoded.
void remember_processor_features();

// The decoded byte count (width × height × 4) that the header of `bytes`
// announces, as the format's pre-scan reads it; nothing is decoded, no
// codec library is called. No value when the bytes are not PNG, JPEG or
// WebP or their pre-scan refuses them. A forecast only: decoding may still
// refuse the image.
[[nodiscard]] std::optional<std::size_t> announced_byte_count(std::span<const std::uint8_t> bytes);

}  // namespace florn::application::raster
