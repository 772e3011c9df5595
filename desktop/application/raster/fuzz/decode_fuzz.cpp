// Fuzz target for the image decoders of raster intake: any bytes are
// identified and decoded as PNG, JPEG or WebP, and through the PNG decoder
// alone. Nothing may crash, hang or leak; an image that decodes has sides
// within the limits and exactly four bytes a pixel, came from bytes that
// identify as an image, and a PNG written of its pixels (up to a million)
// decodes to the same pixels.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "application/raster/decode.hpp"
#include "application/raster/identify.hpp"
#include "application/raster/png_encode.hpp"
#include "application/raster/pure_png_decoder.hpp"

namespace FLORN_UNIT {

using namespace florn::application;

void require(bool condition) {
  if (!condition) std::abort();
}

void check_image(const images::DecodedImage& image) {
  require(image.width() >= 1 && image.width() <= images::kMaxSide);
  require(image.height() >= 1 && image.height() <= images::kMaxSide);
  require(image.rgba().size() == std::size_t{image.width()} * image.height() * 4);
}

}  // namespace FLORN_UNIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace FLORN_UNIT;
  const std::span<const std::uint8_t> bytes(data, size);
  const bool identified = raster::identify(bytes).has_value();
  auto decoded = raster::decode(bytes);
  if (decoded) {
    require(identified);
    check_image(*decoded);
    // Large images are left out: writing them would slow every run down.
    if (std::uint64_t{decoded->width()} * decoded->height() <= 1048576) {
      auto png = raster::encode_rgba_png(decoded->rgba(), decoded->width(), decoded->height());
      require(png.has_value());
      auto again = png_decode::PurePngDecoder().decode(*png);
      require(again.has_value() && std::ranges::equal(again->rgba(), decoded->rgba()));
    }
  }
  auto as_png = png_decode::PurePngDecoder().decode(bytes);
  if (as_png) check_image(*as_png);
  return 0;
}
