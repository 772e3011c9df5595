/*
 * Rasterises a mesh paint into a square image, encodes it as PNG and derives the file path from
 * the encoded bytes, so equal bytes give an equal path. A failure in either step ends the call
 * with an HtmlError and no partial result.
 */
#include "application/html/internal/mesh_png.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "application/html/internal/html_writer.hpp"
#include "application/mesh_gradient/rasterise.hpp"
#include "application/raster/png_encode.hpp"
#include "base/hash/siphash.hpp"
#include "base/text/format.hpp"

namespace florn::application::html::internal {

namespace {

constexpr std::uint32_t kEdge = 256;

}  // namespace

base::Result<MeshPng, HtmlError> mesh_png(const domain::Paint& paint) {
  const auto image = mesh_gradient::rasterise(paint, kEdge, kEdge);
  if (!image) return std::unexpected(failed(fmt::format("HTML mesh gradient: {}", image.error().message())));
  MeshPng result;
  auto encoded = raster::encode_rgba_png(image->rgba(), image->width(), image->height());
  if (!encoded) return std::unexpected(failed("HTML mesh gradient: PNG encoding failed"));
  result.bytes = std::move(*encoded);
  // The name hashes the byte count (eight little-endian bytes), then the bytes.
  std::vector<std::uint8_t> hashed(8 + result.bytes.size());
  const std::uint64_t count = result.bytes.size();
  // Least significant byte first, whatever the host's own byte order: a count of 258 is stored as
  // 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i) hashed[i] = static_cast<std::uint8_t>(count >> (8U * static_cast<unsigned>(i)));
  std::copy(result.bytes.begin(), result.bytes.end(), hashed.begin() + 8);
  result.path = fmt::format("assets/mesh-{:016x}.png", base::siphash13(0, 0, hashed));
  return result;
}

}  // namespace florn::application::html::internal
