/*
 * Writes tightly packed RGBA rows through libpng into a growing vector. encode_rgba_png checks the
 * length, creates libpng's structs and names the vector as the target of append_bytes; write_rows
 * then makes the calls that produce output. A libpng failure goes through on_error to the jump
 * point in write_rows, which returns false, so encode_rgba_png still frees the structs and drops
 * the partial output.
 */
#include "application/raster/png_encode.hpp"

#include <csetjmp>

#include <png.h>

namespace florn::application::raster {

namespace {

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given no flush function, libpng would use its own, which takes the write pointer for a FILE.
void flush_nothing(png_structp) {}

// libpng reports failures by longjmp: only trivially destructible locals
// live below the jump point.
bool write_rows(png_structp png, png_infop info, const std::uint8_t* rgba, std::uint32_t width,
                std::uint32_t height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) {
    // The offset is widened first: row 20000 of a 60000-pixel-wide image starts at byte
    // 4,800,000,000, past 32 bits.
    png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_rgba_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height) {
  if (rgba.size() < std::size_t{width} * height * 4) return std::nullopt;
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  png_set_write_fn(png, &out, append_bytes, flush_nothing);
  const bool written = write_rows(png, info, rgba.data(), width, height);
  png_destroy_write_struct(&png, &info);
  if (!written) return std::nullopt;
  return out;
}

}  // namespace florn::application::raster
