/*
 * Renders a mesh paint by running the position surface backwards. For each pixel centre,
 * `invert_warp` searches for the surface parameter whose position lands there, and the colour
 * surface is then sampled at that parameter. Both surfaces go through `sample_catmull_rom`, so
 * they share one grid layout and one border rule. Colours are blended in linear light and encoded
 * to sRGB only when bytes are written.
 */
#include "application/mesh_gradient/rasterise.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/math/srgb.hpp"

namespace florn::application::mesh_gradient {

namespace {

using exports::ExportError;

// Catmull-Rom weights of the four neighbouring samples at t in 0..=1.
std::array<float, 4> weights(float t) {
  // The four weights sum to 1, so a constant grid stays constant. At t = 0 they are 0, 1, 0, 0 and
  // at t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625; the negative outer weights let a sample
  // overshoot its neighbours.
  const float t2 = t * t;
  const float t3 = t2 * t;
  return {-t3 / 2.0F + t2 - t / 2.0F, 1.5F * t3 - 2.5F * t2 + 1.0F,
          -1.5F * t3 + 2.0F * t2 + t / 2.0F, t3 / 2.0F - t2 / 2.0F};
}

std::uint8_t to_byte(float c) {
  // Halves round away from zero, so 0.5 gives 127.5 and then 128. Clamping comes before the cast
  // because converting an out-of-range float to an integer is undefined.
  const float scaled = std::round(c * 255.0F);
  return static_cast<std::uint8_t>(std::clamp(scaled, 0.0F, 255.0F));
}

struct Vec {
  float x;
  float y;
};

Vec position_at(std::uint32_t columns, std::uint32_t rows, std::span<const Sample> grid, float u,
                float v) {
  const Sample s = sample_catmull_rom(columns, rows, grid, u, v);
  return {s[0], s[1]};
}

// The parameter whose warped position is `target`: at most 12 Newton steps
// from the target itself, stopping at a singular Jacobian.
Vec invert_warp(std::uint32_t columns, std::uint32_t rows, std::span<const Sample> positions,
                Vec target) {
  Vec p = target;
  constexpr float h = 0.001F;
  for (int step = 0; step < 12; ++step) {
    const Vec at = position_at(columns, rows, positions, p.x, p.y);
    // The difference interval is cut at the borders, so the slope there is one-sided: at p.x = 0
    // it spans 0 to 0.001, not 0.002. Dividing by the real span keeps the slope right, and the
    // span stays above zero because p is inside 0..=1.
    const float x0 = std::max(p.x - h, 0.0F);
    const float x1 = std::min(p.x + h, 1.0F);
    const float y0 = std::max(p.y - h, 0.0F);
    const float y1 = std::min(p.y + h, 1.0F);
    const Vec ax = position_at(columns, rows, positions, x0, p.y);
    const Vec bx = position_at(columns, rows, positions, x1, p.y);
    const Vec ay = position_at(columns, rows, positions, p.x, y0);
    const Vec by = position_at(columns, rows, positions, p.x, y1);
    const float sx = x1 - x0;
    const float sy = y1 - y0;
    const Vec ju{(bx.x - ax.x) / sx, (bx.y - ax.y) / sx};
    const Vec jv{(by.x - ay.x) / sy, (by.y - ay.y) / sy};
    const float det = ju.x * jv.y - jv.x * ju.y;
    // Written as a negated comparison so that a NaN determinant also stops the search; p keeps its
    // last value.
    if (!(std::fabs(det) >= 0.000001F)) break;
    const float rx = at.x - target.x;
    const float ry = at.y - target.y;
    // Multiplies the position error by the inverse of the 2×2 Jacobian whose columns are `ju` and
    // `jv`.
    const float du = (jv.y * rx - jv.x * ry) / det;
    const float dv = (-ju.y * rx + ju.x * ry) / det;
    p.x = std::clamp(p.x - du, 0.0F, 1.0F);
    p.y = std::clamp(p.y - dv, 0.0F, 1.0F);
  }
  return p;
}

}  // namespace

Sample sample_catmull_rom(std::uint32_t columns, std::uint32_t rows,
                          std::span<const Sample> grid, float u, float v) {
  u = std::clamp(u, 0.0F, 1.0F);
  v = std::clamp(v, 0.0F, 1.0F);
  const float gx = static_cast<float>(columns - 1) * u;
  const float gy = static_cast<float>(rows - 1) * v;
  // The cap keeps u = 1 in the last cell with t = 1. With 3 columns, u = 1 gives gx = 2, i = 1 and
  // t = 1, which is exactly the last column.
  const auto i = std::min(static_cast<std::int64_t>(std::floor(gx)),
                          static_cast<std::int64_t>(columns) - 2);
  const auto j = std::min(static_cast<std::int64_t>(std::floor(gy)),
                          static_cast<std::int64_t>(rows) - 2);
  const auto wx = weights(gx - static_cast<float>(i));
  const auto wy = weights(gy - static_cast<float>(j));
  const auto last_column = static_cast<std::int64_t>(columns) - 1;
  const auto last_row = static_cast<std::int64_t>(rows) - 1;
  Sample sum{0.0F, 0.0F, 0.0F, 0.0F};
  for (std::int64_t b = 0; b < 4; ++b) {
    const auto row = std::clamp(j - 1 + b, std::int64_t{0}, last_row);
    for (std::int64_t a = 0; a < 4; ++a) {
      const auto column = std::clamp(i - 1 + a, std::int64_t{0}, last_column);
      const Sample& g = grid[static_cast<std::size_t>(row * static_cast<std::int64_t>(columns) + column)];
      const float w = wx[static_cast<std::size_t>(a)] * wy[static_cast<std::size_t>(b)];
      for (std::size_t k = 0; k < 4; ++k) sum[k] += g[k] * w;
    }
  }
  return sum;
}

std::expected<images::DecodedImage, ExportError> rasterise(const domain::Paint& paint,
                                                           std::uint32_t width,
                                                           std::uint32_t height) {
  // Size is checked before the paint, so a bad size on a non-mesh paint reports the dimensions.
  if (width < 1 || width > kMaxEdge || height < 1 || height > kMaxEdge) {
    return std::unexpected(ExportError::InvalidDimensions{width, height, kMaxEdge});
  }
  const auto* mesh = std::get_if<domain::Paint::MeshGradient>(&paint.kind);
  if (mesh == nullptr) return std::unexpected(ExportError::encode("expected a mesh paint"));
  // Must pass before any sampling, since the sampler indexes the points from `columns` and `rows`
  // without a bounds check.
  if (!paint.is_valid()) return std::unexpected(ExportError::encode("invalid mesh paint"));

  auto byte_count = images::decoded_byte_count(width, height);
  if (!byte_count) return std::unexpected(ExportError::encode(byte_count.error().message()));

  std::vector<Sample> positions;
  std::vector<Sample> colours;
  positions.reserve(mesh->points.size());
  colours.reserve(mesh->points.size());
  for (const domain::MeshPoint& point : mesh->points) {
    positions.push_back({point.position.x, point.position.y, 0.0F, 0.0F});
    colours.push_back({base::decode_srgb(point.color.red), base::decode_srgb(point.color.green),
                       base::decode_srgb(point.color.blue), point.color.alpha});
  }
  const std::uint32_t columns = mesh->columns;
  const std::uint32_t rows = mesh->rows;

  // The loops below have to fill this buffer completely, four bytes per pixel in row order.
  auto pixels = images::PixelBuffer::uninitialized(*byte_count);
  std::uint8_t* out = pixels.data();
  for (std::uint32_t r = 0; r < height; ++r) {
    // Samples at pixel centres: with a height of 4, the rows fall at 0.125, 0.375, 0.625 and
    // 0.875.
    const float v = (static_cast<float>(r) + 0.5F) / static_cast<float>(height);
    for (std::uint32_t c = 0; c < width; ++c) {
      const float u = (static_cast<float>(c) + 0.5F) / static_cast<float>(width);
      const Vec p = invert_warp(columns, rows, positions, {u, v});
      const Sample colour = sample_catmull_rom(columns, rows, colours, p.x, p.y);
      // Overshoot is clamped before encoding; alpha is clamped too but stays linear.
      for (std::size_t k = 0; k < 3; ++k) {
        *out++ = to_byte(base::encode_srgb(std::clamp(colour[k], 0.0F, 1.0F)));
      }
      *out++ = to_byte(std::clamp(colour[3], 0.0F, 1.0F));
    }
  }
  auto image = images::DecodedImage::new_rgba8_srgb(width, height, std::move(pixels));
  if (!image) return std::unexpected(ExportError::encode(image.error().message()));
  return std::move(*image);
}

}  // namespace florn::application::mesh_gradient
