/*
 * Resizes in two one-dimensional passes that share the same weight builder. For each axis, taps
 * works out which input positions feed each output position and how much each one counts. The
 * first pass turns every input row into a row of out_width pixels, and the second blends those
 * rows into output rows. Values stay in floating point between the passes and are rounded and
 * clamped just once, at the end, so overshoot from the kernel's negative lobes is not cut off
 * halfway.
 */
#include "app/agent/internal/lanczos.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace florn::app::agent::internal {

namespace {

double sinc(double x) {
  // The limit at zero; the division below would give 0/0, which is NaN.
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double lanczos3(double x) {
  if (x <= -3.0 || x >= 3.0) return 0.0;
  return sinc(x) * sinc(x / 3.0);
}

// The taps of each output position along one axis: the first input index
// and the normalised weights.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<double> weights;  // `stride` a position
  std::size_t stride = 0;
};

Taps taps(std::uint32_t in, std::uint32_t out) {
  const double scale = static_cast<double>(in) / out;
  // Enlarging keeps the kernel at its natural width and shrinking stretches it. For 100 to 50,
  // scale is 2, support is 6 and stride is 13.
  const double filter_scale = std::max(scale, 1.0);
  const double support = 3.0 * filter_scale;
  Taps t;
  t.stride = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
  t.first.resize(out);
  t.count.resize(out);
  t.weights.assign(t.stride * out, 0.0);
  for (std::uint32_t i = 0; i < out; ++i) {
    const double centre = (i + 0.5) * scale;
    // Continuing 100 to 50, output 10 has centre 21, low 15 and high 27, so it uses inputs 15 to
    // 26. The clamps keep every tap inside the input.
    const auto low = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support + 0.5)));
    const auto high = static_cast<std::int64_t>(std::min<double>(in, std::floor(centre + support + 0.5)));
    const std::int64_t n = std::min<std::int64_t>(high - low, static_cast<std::int64_t>(t.stride));
    double total = 0.0;
    double* w = t.weights.data() + t.stride * i;
    for (std::int64_t k = 0; k < n; ++k) {
      w[k] = lanczos3((static_cast<double>(low + k) - centre + 0.5) / filter_scale);
      total += w[k];
    }
    // Near an edge part of the kernel falls outside the image; dividing by the sum of what is left
    // keeps a flat colour flat there.
    if (total != 0.0) {
      for (std::int64_t k = 0; k < n; ++k) w[k] /= total;
    }
    t.first[i] = static_cast<std::uint32_t>(low);
    t.count[i] = static_cast<std::uint32_t>(std::max<std::int64_t>(n, 0));
  }
  return t;
}

// Negative weights can push a sum below 0 or above 255, so it is clamped before the narrowing
// cast. The long literals match the type lround returns.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

std::vector<std::uint8_t> resize_lanczos3(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t out_width, std::uint32_t out_height) {
  // Across: height rows of out_width pixels, kept in floating point.
  const Taps across = taps(width, out_width);
  std::vector<float> wide(std::size_t{out_width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + std::size_t{y} * width * 4;
    float* dst = wide.data() + std::size_t{y} * out_width * 4;
    for (std::uint32_t x = 0; x < out_width; ++x) {
      const double* w = across.weights.data() + across.stride * x;
      double sum[4] = {0, 0, 0, 0};
      const std::uint8_t* src = row + std::size_t{across.first[x]} * 4;
      for (std::uint32_t k = 0; k < across.count[x]; ++k) {
        for (int c = 0; c < 4; ++c) sum[c] += w[k] * src[k * 4 + c];
      }
      for (int c = 0; c < 4; ++c) dst[x * 4 + c] = static_cast<float>(sum[c]);
    }
  }
  // Down.
  const Taps down = taps(height, out_height);
  std::vector<std::uint8_t> out(std::size_t{out_width} * out_height * 4);
  const std::size_t row_floats = std::size_t{out_width} * 4;
  std::vector<double> sum(row_floats);
  // Adds whole weighted rows into sum, so the intermediate image is read row by row, not column by
  // column.
  for (std::uint32_t y = 0; y < out_height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const double* w = down.weights.data() + down.stride * y;
    for (std::uint32_t k = 0; k < down.count[y]; ++k) {
      const float* src = wide.data() + (std::size_t{down.first[y]} + k) * row_floats;
      for (std::size_t i = 0; i < row_floats; ++i) sum[i] += w[k] * src[i];
    }
    std::uint8_t* dst = out.data() + std::size_t{y} * row_floats;
    for (std::size_t i = 0; i < row_floats; ++i) dst[i] = to_byte(sum[i]);
  }
  return out;
}

}  // namespace florn::app::agent::internal
