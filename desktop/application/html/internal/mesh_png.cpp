#include "application/html/internal/mesh_png.hpp"

#include <algorithm>
#include <csetjmp>
#include <span>

#include <fmt/format.h>
#include <png.h>

#include "application/html/internal/html_writer.hpp"
#include "application/mesh_gradient/rasterise.hpp"
#include "base/hash/siphash.hpp"

namespace florn::application::html::internal {

namespace {

constexpr std::uint32_t kEdge = 256;

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// Plain C-style state only: libpng reports errors by longjmp.
bool encode_rgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                 std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::size_t>(y) * width * 4));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

base::Result<MeshPng, HtmlError> mesh_png(const domain::Paint& paint) {
  const auto image = mesh_gradient::rasterise(paint, kEdge, kEdge);
  if (!image) return std::unexpected(failed(fmt::format("HTML mesh gradient: {}", image.error().message())));
  MeshPng result;
  if (!encode_rgba(image->rgba().data(), image->width(), image->height(), &result.bytes)) {
    return std::unexpected(failed("HTML mesh gradient: PNG encoding failed"));
  }
  // The name hashes the byte count (eight little-endian bytes), then the bytes.
  std::vector<std::uint8_t> hashed(8 + result.bytes.size());
  const std::uint64_t count = result.bytes.size();
  for (int i = 0; i < 8; ++i) hashed[i] = static_cast<std::uint8_t>(count >> (8U * static_cast<unsigned>(i)));
  std::copy(result.bytes.begin(), result.bytes.end(), hashed.begin() + 8);
  result.path = fmt::format("assets/mesh-{:016x}.png", base::siphash13(0, 0, hashed));
  return result;
}

}  // namespace florn::application::html::internal
