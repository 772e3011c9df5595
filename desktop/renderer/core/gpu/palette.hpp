#pragma once
// `Palette`: the editor's 53-byte theme palette (two RGBA then fifteen RGB
// sRGB colours; the last is the selection colour), with the built-in light
// and dark palettes, and the channel value a colour byte becomes.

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

// A colour byte as the channel a 2D target takes: byte / 255, still
// sRGB-encoded (every 2D target holds and blends encoded colour).
float colour_unit(std::uint8_t byte);

}  // namespace florn::renderer
