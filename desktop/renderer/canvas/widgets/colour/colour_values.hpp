#pragma once
// The colour picker's colour model and its text forms. The picker keeps its
// colour as hue, saturation, value and alpha; `picker_colour` turns them into
// a linear colour (the hue's shape taken in sRGB, saturation and value acting
// in linear light) and `hsv_of` goes back. The field texts (hex, RGB, HSL)
// read and show document colours, which are sRGB channels, unconverted.
// Start with `picker_colour`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/paint/rgba.hpp"

namespace florn::renderer::widgets::colour {

// How the colour field shows and reads the colour.
enum class ColourFormat : std::uint8_t { Hex = 0, Rgb = 1, Hsl = 2 };

struct Hsv {
  float hue = 0.0F;  // degrees, 0 to 360
  float saturation = 0.0F;
  float value = 0.0F;

  friend bool operator==(const Hsv&, const Hsv&) = default;
};

// Channel differences at or below this count as none (2^-23).
inline constexpr float kHueEpsilon = 1.1920929e-7F;

// v plus 0.49999997 with v's sign, truncated toward zero.
[[nodiscard]] float round_half_away(float v);

// The fully saturated colour of `hue` in sRGB components, before decoding.
[[nodiscard]] std::array<float, 3> pure_hue(float hue);

// The picker colour: each channel v × ((1 − s) + s × decoded pure hue).
[[nodiscard]] domain::Rgba picker_colour(float hue, float saturation, float value, float alpha);

// Hue, saturation and value of a linear colour (alpha is the caller's).
// Black and greys give hue and saturation 0.
[[nodiscard]] Hsv hsv_of(const domain::Rgba& colour);

// Six or eight hex digits after one optional "#", nothing else, as a
// document colour: each byte ÷ 255 (alpha 1 for six digits). Anything else
// gives nothing.
[[nodiscard]] std::optional<domain::Rgba> parse_hex(std::string_view text);

// The colour field's text in `format`: hex digits, or three numbers split by
// commas and white space (RGB 0 to 255; HSL hue 0 to 360, saturation and
// lightness 0 to 100), as a document colour. Non-finite or huge numbers,
// values out of range and a count other than three give nothing. Alpha is 1
// unless hex digits say so.
[[nodiscard]] std::optional<domain::Rgba> parse_value(ColourFormat format, std::string_view text);

// "#" and eight upper-case hex digits of a document colour: red, green, blue
// and alpha, each clamped to 0..1 and × 255.
[[nodiscard]] std::string hex(const domain::Rgba& colour);

// What the colour field shows for a document colour in `format` while it is
// not being edited: hex digits without "#" (six when alpha is exactly 1),
// "255 128 0", or "30 100 50".
[[nodiscard]] std::string colour_field_text(ColourFormat format, const domain::Rgba& colour);

}  // namespace florn::renderer::widgets::colour
