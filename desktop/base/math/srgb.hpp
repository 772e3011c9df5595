#pragma once
// The sRGB transfer curve on one f32 channel, in both directions: between
// sRGB-encoded values (stored paints, PNG pixels, palette bytes) and the
// linear light that blending and GPU targets work in. Neither direction clamps.

#include <cmath>

namespace florn::base {

// Linear light to sRGB: 12.92·c up to 0.0031308, else 1.055·c^(1/2.4) − 0.055.
inline float encode_srgb(float c) {
  if (c <= 0.0031308F) return 12.92F * c;
  return 1.055F * std::pow(c, 0.41666666F) - 0.055F;
}

// sRGB to linear light: c/12.92 up to 0.04045, else ((c + 0.055)/1.055)^2.4.
inline float decode_srgb(float c) {
  if (c <= 0.04045F) return c / 12.92F;
  return std::pow((c + 0.055F) / 1.055F, 2.4F);
}

}  // namespace florn::base
