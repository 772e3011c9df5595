/*
 * Reads PNG bytes from memory through libpng and widens the result to RGBA on request. Both public
 * readers go through read, which checks the signature, creates the libpng structs, lets read_shape
 * settle the output layout and calls read_rows when pixels are wanted. A libpng failure jumps back
 * into whichever of those two helpers is running and becomes a false return. The vectors and
 * optionals live in read, whose frame the jump does not cross, so their destructors and the final
 * destroy call still run.
 */
#include "app/agent/internal/png_codec.hpp"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace florn::app::agent::internal {

namespace {

// libpng reports failures by longjmp: the functions that set a jump point
// keep only trivially destructible locals.
struct ReadSession {
  std::span<const std::uint8_t> input;
  // Stays at or below input.size(), which keeps the subtraction in on_read from wrapping.
  std::size_t position = 0;
};

// libpng requires that an error handler does not return.
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t length) {
  auto* session = static_cast<ReadSession*>(png_get_io_ptr(png));
  // png_error does not come back, so the copy below runs just when enough bytes remain.
  if (length > session->input.size() - session->position) png_error(png, "truncated");
  std::memcpy(out, session->input.data() + session->position, length);
  session->position += length;
}

struct Shape {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;
  std::size_t row_bytes = 0;
};

// Reads the header with the normalising transforms set; false on failure.
bool read_shape(png_structp png, png_infop info, Shape* shape) {
  // Each helper sets its own jump point, because jumping into a function that has already returned
  // is undefined.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_chunk_malloc_max(png, kPngAllocationLimit);
  png_read_info(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  const int colour = png_get_color_type(png, info);
  // The transforms must be chosen before png_read_update_info, which makes the channel count and
  // row size describe the converted output. A palette image with a tRNS chunk, for example,
  // reports four channels.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  shape->width = png_get_image_width(png, info);
  shape->height = png_get_image_height(png, info);
  shape->channels = png_get_channels(png, info);
  shape->row_bytes = png_get_rowbytes(png, info);
  return png_get_bit_depth(png, info) == 8;
}

bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end of the file, so data cut off after the last row still fails.
  png_read_end(png, nullptr);
  return true;
}

std::optional<PngImage> read(std::span<const std::uint8_t> bytes, bool pixels) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  ReadSession session{bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &session, on_read);
  Shape shape;
  std::optional<PngImage> out;
  // The limit is checked before any pixel memory is allocated, and for header reads too. At four
  // channels 8192 × 8192 is exactly 268435456 bytes and passes; one more row fails.
  if (read_shape(png, info, &shape) && shape.width > 0 && shape.height > 0 && shape.channels >= 1 &&
      shape.channels <= 4 && shape.row_bytes == std::size_t{shape.width} * static_cast<std::size_t>(shape.channels) &&
      std::uint64_t{shape.row_bytes} * shape.height <= kPngAllocationLimit) {
    PngImage image{shape.width, shape.height, static_cast<std::uint32_t>(shape.channels), {}};
    if (!pixels) {
      out = std::move(image);
    } else {
      image.pixels.resize(shape.row_bytes * shape.height);
      std::vector<png_bytep> rows(shape.height);
      // Each row pointer aims into the one contiguous buffer, so libpng writes straight into the
      // result.
      for (png_uint_32 y = 0; y < shape.height; ++y) rows[y] = image.pixels.data() + y * shape.row_bytes;
      // The image is handed over just when every row was read; a partial one is discarded.
      if (read_rows(png, rows.data())) out = std::move(image);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}


}  // namespace

std::optional<PngImage> read_png_header(std::span<const std::uint8_t> bytes) { return read(bytes, false); }

std::optional<PngImage> decode_png(std::span<const std::uint8_t> bytes) { return read(bytes, true); }

std::optional<std::vector<std::uint8_t>> to_rgba(const PngImage& image) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  // A header-only image has no pixels and so gives none here; a buffer longer than needed is
  // accepted.
  if (image.channels < 1 || image.channels > 4 || image.pixels.size() < pixels * image.channels) return std::nullopt;
  if (image.channels == 4) return image.pixels;
  std::vector<std::uint8_t> out(pixels * 4);
  const std::uint8_t* in = image.pixels.data();
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* px = out.data() + i * 4;
    switch (image.channels) {
      case 1: px[0] = px[1] = px[2] = in[i]; px[3] = 255; break;
      case 2: px[0] = px[1] = px[2] = in[i * 2]; px[3] = in[i * 2 + 1]; break;
      // Three channels: four returned early above, and other counts were refused.
      default: px[0] = in[i * 3]; px[1] = in[i * 3 + 1]; px[2] = in[i * 3 + 2]; px[3] = 255; break;
    }
  }
  return out;
}

}  // namespace florn::app::agent::internal
