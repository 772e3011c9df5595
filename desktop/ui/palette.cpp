/*
 * Turns a token into a position in the packed theme bytes, reads its colour there, and wraps
 * colours as paints and strokes. Reads and blends both go through start_of, so the order of Token
 * must match the byte layout.
 */
#include "ui/palette.hpp"

namespace florn::ui {

namespace {

// Byte where a token's colour starts: two four-byte tokens, then three bytes each.
std::size_t start_of(Token token) {
  const auto index = static_cast<std::size_t>(token);
  if (index < 2) return index * 4;
  // Accent, index 2, starts at byte 8; Selection, index 16, starts at 50 and ends at 52.
  return 8 + (index - 2) * 3;
}

}  // namespace

Rgb Palette::rgb(Token token) const {
  const std::size_t at = start_of(token);
  return Rgb{bytes_[at], bytes_[at + 1], bytes_[at + 2]};
}

std::uint8_t Palette::percent(Token token) const {
  if (token == Token::Border || token == Token::Input) return bytes_[start_of(token) + 3];
  return 100;
}

Rgb Palette::blend(Token over, Token base) const {
  const Rgb top = rgb(over);
  const Rgb bottom = rgb(base);
  const unsigned p = percent(over);
  auto mix = [p](std::uint8_t a, std::uint8_t b) {
    // Adding 50 rounds to nearest: 255 over 0 at 10 percent gives 2600 / 100 = 26.
    return static_cast<std::uint8_t>((a * p + b * (100U - p) + 50U) / 100U);
  };
  return Rgb{mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue)};
}

domain::Paint Palette::solid(Token token, float alpha) const { return solid_paint(rgba(token, alpha)); }

domain::Paint solid_paint(domain::Rgba color) { return domain::Paint{domain::Paint::Solid{color, true}}; }

domain::Stroke inside_stroke(domain::Rgba color) {
  domain::Stroke stroke = domain::Stroke::solid(color, 1.0F);
  stroke.alignment = domain::StrokeAlignment::Inside;
  return stroke;
}

}  // namespace florn::ui
