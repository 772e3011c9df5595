// The sRGB transfer curve, both directions, for the few shaders that work in
// linear light: gradient interpolation, 3D lighting, and the final resolve
// onto an sRGB-encoding surface. Every 2D target holds encoded values and
// blends them as they are; the C++ side of the same curve is
// base/math/srgb.hpp.

vec3 encode_srgb(vec3 c) {
  return mix(12.92 * c, 1.055 * pow(max(c, vec3(0.0)), vec3(0.41666666)) - 0.055, greaterThan(c, vec3(0.0031308)));
}

vec3 decode_srgb(vec3 c) {
  return mix(c / 12.92, pow(max((c + 0.055) / 1.055, vec3(0.0)), vec3(2.4)), greaterThan(c, vec3(0.04045)));
}
