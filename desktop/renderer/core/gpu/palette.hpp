#pragma once
// `Palette`: the editor's 53-byte theme palette (two RGBA then fifteen RGB
// sRGB colours; the last is the selection colour), with the built-in light
// and dark palettes, and the sRGB-to-linear conversion of colour bytes.

#include <array>
#include <cstdint>

namespace florn::renderer {

struct Palette {
  std::array<std::uint8_t, 53> bytes{};

  static Palette dark();
  static Palette light();
  // The built-in palette for a canvas background: red 128 or more is light.
  static Palette for_background_red(std::uint8_t red);

  bool operator==(const Palette&) const = default;
};

// The sRGB transfer function: byte / 255 to linear light.
float srgb_to_linear(std::uint8_t byte);
// The same for a channel given as 0..1.
float srgb_unit_to_linear(float channel);

}  // namespace florn::renderer
