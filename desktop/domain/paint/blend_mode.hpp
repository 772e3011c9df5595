#pragma once
// `BlendMode`: how a node is composited over what lies beneath it. Every
// node kind carries one and every mode is valid; what each computes is the
// renderer's and the exporters' business.

#include <cstdint>

namespace florn::domain {

// Document names, in order: "normal", "darken", "multiply", "linearBurn",
// "colorBurn", "light", "screen", "linearDodge", "colorDodge", "overlay",
// "softLight", "hardLight", "difference", "exclusion", "hue", "saturation",
// "color", "luminosity".
enum class BlendMode : std::uint8_t {
  Normal,
  Darken,
  Multiply,
  LinearBurn,
  ColorBurn,
  Light,
  Screen,
  LinearDodge,
  ColorDodge,
  Overlay,
  SoftLight,
  HardLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity,
};

}  // namespace florn::domain
