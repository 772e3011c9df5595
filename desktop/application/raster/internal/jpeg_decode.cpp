/*
 * Decodes a JPEG into RGBA pixels with libjpeg, after a marker walk of its own has checked
 * framing, dimensions and the end marker. decode_jpeg runs prescan, sets up a JpegSession, then
 * calls read_header and read_pixels in that order. Both set the session's jump point, through
 * which libjpeg errors and the scan limit return as ordinary failures. The pixel buffer is
 * allocated between the two calls, once the dimensions have passed the size check.
 */
#include "application/raster/internal/jpeg_decode.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace florn::application::raster::internal {

using images::DecodedImage;
using images::ImageDecodeError;

namespace {

// --- Marker pre-scan ----------------------------------------------------------

struct FrameSize {
  std::uint32_t width;
  std::uint32_t height;
};

// The three codes left out lie in the same range but carry no frame: Huffman tables, a reserved
// code and arithmetic coding conditions.
bool is_frame_header(std::uint8_t code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Callers make sure beforehand that both bytes exist.
std::uint32_t read_be16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 8) | bytes[at + 1];
}

std::expected<FrameSize, ImageDecodeError> prescan(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  // Skips the start-of-image marker without checking it. Input of two bytes or fewer fails the
  // first test in the loop.
  std::size_t at = 2;
  for (;;) {
    if (at >= size || bytes[at] != 0xFF) {
      return std::unexpected(ImageDecodeError::invalid("truncated or malformed JPEG marker framing"));
    }
    while (at < size && bytes[at] == 0xFF) ++at;
    if (at >= size) return std::unexpected(ImageDecodeError::invalid("truncated JPEG marker"));
    const std::uint8_t code = bytes[at++];
    // An end marker or a scan before any frame header means that no dimensions can follow in time.
    if (code == 0xD9 || code == 0xDA) {
      return std::unexpected(ImageDecodeError::invalid("JPEG has no frame dimensions"));
    }
    if (at + 2 > size) return std::unexpected(ImageDecodeError::invalid("truncated JPEG segment"));
    const std::size_t length = read_be16(bytes, at);
    // The length counts its own two bytes, so a smaller value cannot be right and would leave the
    // walk inside the length field.
    if (length < 2) return std::unexpected(ImageDecodeError::invalid("malformed JPEG segment length"));
    if (at + length > size) return std::unexpected(ImageDecodeError::invalid("truncated JPEG segment"));
    if (is_frame_header(code)) {
      // Eight bytes reach through length, precision, height, width and component count. Height
      // comes first in the file, at offset 3, and width follows at 5.
      if (length < 8) return std::unexpected(ImageDecodeError::invalid("truncated JPEG frame header"));
      const FrameSize frame{read_be16(bytes, at + 5), read_be16(bytes, at + 3)};
      // Applies the size limits before libjpeg sees the data.
      const auto checked = images::decoded_byte_count(frame.width, frame.height);
      if (!checked) return std::unexpected(checked.error());
      // libjpeg only warns when data ends early and fills in the rest, so a cut file is caught
      // here. Bytes after the end marker are refused as well.
      if (bytes[size - 2] != 0xFF || bytes[size - 1] != 0xD9) {
        return std::unexpected(ImageDecodeError::invalid("truncated JPEG: missing end marker"));
      }
      return frame;
    }
    at += length;
  }
}

}  // namespace

std::expected<std::size_t, ImageDecodeError> jpeg_prescanned_byte_count(std::span<const std::uint8_t> bytes) {
  const auto frame = prescan(bytes);
  if (!frame) return std::unexpected(frame.error());
  return images::decoded_byte_count(frame->width, frame->height);
}

namespace {

// --- libjpeg-turbo session ----------------------------------------------------
// libjpeg reports failures through error_exit, which jumps back to the
// function that set the jump point. Those functions hold only trivially
// destructible locals.

constexpr int kMaxScans = 64;

// Must stay at one address once set up, because cinfo points to err, to progress and back to the
// session.
struct JpegSession {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  jpeg_progress_mgr progress{};
  // Valid only while the function that called setjmp is still running, which is why read_header
  // and read_pixels each set it anew.
  std::jmp_buf jump;
};

// libjpeg requires that this handler never return. The value 1 makes setjmp return nonzero in the
// function that set the jump point.
void on_error_exit(j_common_ptr cinfo) {
  auto* session = reinterpret_cast<JpegSession*>(cinfo->client_data);
  std::longjmp(session->jump, 1);
}

// Replaces the default, which prints to stderr.
void on_output_message(j_common_ptr) {}

// Bounds progressive images: every scan past the 64th is refused.
void on_progress(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > kMaxScans) on_error_exit(cinfo);
}

enum class HeaderOutcome { Frame, NoFrame, Refused };

HeaderOutcome read_header(JpegSession& session, std::span<const std::uint8_t> bytes) {
  if (setjmp(session.jump)) return HeaderOutcome::Refused;
  // The bytes are not copied and must stay alive until decoding ends.
  jpeg_mem_src(&session.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // FALSE makes a file with only tables return a status instead of raising an error, so it can be
  // reported as NoFrame.
  if (jpeg_read_header(&session.cinfo, FALSE) != JPEG_HEADER_OK) return HeaderOutcome::NoFrame;
  // Has to follow jpeg_read_header, which sets this field to a default. The alpha byte comes out
  // as 255.
  session.cinfo.out_color_space = JCS_EXT_RGBA;
  return HeaderOutcome::Frame;
}

bool read_pixels(JpegSession& session, std::uint8_t* out, std::uint32_t width, std::uint32_t height,
                 PixelProgress* progress) {
  if (setjmp(session.jump)) return false;
  jpeg_start_decompress(&session.cinfo);
  // The caller sized the buffer from width and height at four bytes a pixel; other output
  // dimensions would write outside it.
  if (session.cinfo.output_width != width || session.cinfo.output_height != height ||
      session.cinfo.output_components != 4) {
    return false;
  }
  const std::size_t stride = std::size_t{width} * 4;
  if (progress != nullptr) progress->started(width, height, out);
  // The places of the rows from the next one on; a call may take fewer
  // rows than offered, and the rest are offered again.
  JSAMPROW rows[16];
  // Counts rows offered earlier but not yet taken. Their pointers are kept, so row_at is asked
  // just once for each row.
  JDIMENSION placed = 0;
  while (session.cinfo.output_scanline < height) {
    const JDIMENSION first = session.cinfo.output_scanline;
    JDIMENSION count = placed;
    while (count < 16 && first + count < height) {
      std::uint8_t* elsewhere = progress != nullptr ? progress->row_at(first + count) : nullptr;
      // A row goes where progress wants it, or to its place in the buffer if progress is absent or
      // returns null.
      rows[count] = elsewhere != nullptr ? elsewhere : out + (first + count) * stride;
      ++count;
    }
    const JDIMENSION written = jpeg_read_scanlines(&session.cinfo, rows, count);
    // No further input will arrive, so going on without a row would loop forever.
    if (written == 0) return false;
    placed = count - written;
    // If 16 rows were offered and 4 written, the other 12 pointers move to the front and the next
    // round adds up to 4 new ones.
    std::copy(rows + written, rows + count, rows);
    if (progress != nullptr) progress->rows_final(session.cinfo.output_scanline * stride);
  }
  return true;
}

}  // namespace

std::expected<DecodedImage, ImageDecodeError> decode_jpeg(std::span<const std::uint8_t> bytes,
                                                          PixelProgress* progress) {
  const auto frame = prescan(bytes);
  if (!frame) return std::unexpected(frame.error());

  JpegSession session;
  // Fills in all the default handlers, so the two replacements must come after it.
  session.cinfo.err = jpeg_std_error(&session.err);
  session.err.error_exit = on_error_exit;
  session.err.output_message = on_output_message;
  session.cinfo.client_data = &session;
  jpeg_create_decompress(&session.cinfo);
  // Set after jpeg_create_decompress, which clears the struct except for err and client_data.
  session.progress.progress_monitor = on_progress;
  session.cinfo.progress = &session.progress;
  // Releases libjpeg's memory on each return below, including those that follow a jump.
  struct Destroy {
    JpegSession& session;
    ~Destroy() { jpeg_destroy_decompress(&session.cinfo); }
  } destroy{session};

  switch (read_header(session, bytes)) {
    case HeaderOutcome::Refused:
      return std::unexpected(ImageDecodeError::invalid("malformed or unsupported JPEG frame header"));
    case HeaderOutcome::NoFrame:
      return std::unexpected(ImageDecodeError::invalid("JPEG has no frame dimensions"));
    case HeaderOutcome::Frame: break;
  }
  const std::uint32_t width = session.cinfo.image_width;
  const std::uint32_t height = session.cinfo.image_height;
  // Checked again because these dimensions come from libjpeg's own reading of the header, and the
  // allocation depends on them.
  const auto length = images::decoded_byte_count(width, height);
  if (!length) return std::unexpected(length.error());

  // Every row is written before the image exists, so no fill is needed.
  images::PixelBuffer buffer = images::PixelBuffer::uninitialized(*length);
  // Errors and the scan limit both arrive as false, hence the shared message. The partly written
  // buffer is dropped.
  if (!read_pixels(session, buffer.data(), width, height, progress)) {
    return std::unexpected(
        ImageDecodeError::invalid("malformed JPEG data or progressive scan limit (64) exceeded"));
  }
  return DecodedImage::new_rgba8_srgb(width, height, std::move(buffer));
}

}  // namespace florn::application::raster::internal
