/*
 * Picks theme colours out of the palette's bytes by fixed offsets, three consecutive bytes per
 * colour, and returns them as floats.
 */
#include "editor/panels/chrome_palette.hpp"

#include <algorithm>

namespace florn::renderer::window {

namespace {

std::array<float, 4> chrome_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {colour_unit(r), colour_unit(g), colour_unit(b), 1.0F};
}

std::array<float, 4> chrome_at(const Palette& p, std::size_t i) { return chrome_rgb(p.bytes[i], p.bytes[i + 1], p.bytes[i + 2]); }

}  // namespace

canvas_chrome::ChromePalette chrome_palette_of(const Palette& palette) {
  constexpr std::size_t kCard = 23, kForeground = 35, kPrimary = 44, kPrimaryForeground = 47, kMuted = 38,
                        kMutedForeground = 41;
  const auto& b = palette.bytes;
  // p is unsigned, so a percentage above 100 would wrap 100 - p round to a huge number.
  const unsigned p = std::min<unsigned>(b[3], 100);
  const auto mix = [&](std::size_t channel) {
    const unsigned border = b[channel];
    const unsigned card = b[kCard + channel];
    // Adding 50 rounds to the nearest byte: border 203 over card 100 at 25 percent gives 12625 /
    // 100 = 126.
    return static_cast<std::uint8_t>((border * p + card * (100 - p) + 50) / 100);
  };
  return {chrome_at(palette, kCard),
          chrome_rgb(mix(0), mix(1), mix(2)),
          chrome_at(palette, kForeground),
          chrome_at(palette, kPrimary),
          chrome_at(palette, kPrimaryForeground),
          chrome_at(palette, kMuted),
          chrome_at(palette, kMutedForeground)};
}

}  // namespace florn::renderer::window
