/*
 * Converts colours between the picker's hue, saturation and value, RGB channels and the texts of
 * the colour fields. Reading goes from `parse_value` to `parse_hex` or `read_numbers`, with HSL
 * passing through `classic_hsv`; showing goes through `colour_field_text`. `picker_colour` and
 * `hsv_of` are inverses and work in linear light, while the text functions work on sRGB channels.
 * Both use the same Rgba type, so the caller has to know which one it holds and encode or decode
 * in between. The functions keep no state, so they can be called in any order.
 */
#include "renderer/canvas/widgets/colour/colour_values.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/math/float_ops.hpp"
#include "base/math/srgb.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "renderer/canvas/widgets/input/text_field.hpp"

namespace florn::renderer::widgets::colour {

namespace colour_values_detail {

// Numbers typed into the colour fields must stay below 2^24 in magnitude.
constexpr float kTypedLimit = 16777216.0F;

bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Gives -1 for other characters, which callers must test for before combining two digits into a
// byte.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The sector (0 to 5) and position within the two-sector period of h / 60.
struct HueSplit {
  std::uint32_t sector = 0;
  float f = 0.0F;
};

// Splits a hue for `by_sector`. For hue 210, h is 3.5, the sector 3 and f 1.5, so the middle
// channel of a pure hue is 1 - |1.5 - 1| = 0.5 and the colour is (0, 0.5, 1).
HueSplit split_hue(float hue) {
  const float h = hue / 60.0F;
  HueSplit split;
  // A plain cast of a NaN or an out-of-range float to an integer is undefined, hence the
  // saturating one. The remainder wraps hues past 360: 420 gives 7, then sector 1, the same as 60.
  split.sector = base::saturating_cast<std::uint32_t>(h) % 6U;
  split.f = h - 2.0F * std::trunc(h / 2.0F);
  // Truncation leaves the remainder of a negative hue below zero; adding one period brings f back
  // into 0 to 2.
  if (split.f < 0.0F) split.f += 2.0F;
  return split;
}

// Places the largest channel c and the middle one x for a sector; the smallest is 0 and a caller
// adds any offset itself. The default is sector 5, as `split_hue` never gives more.
std::array<float, 3> by_sector(std::uint32_t sector, float c, float x) {
  switch (sector) {
    case 0: return {c, x, 0.0F};
    case 1: return {x, c, 0.0F};
    case 2: return {0.0F, c, x};
    case 3: return {0.0F, x, c};
    case 4: return {x, 0.0F, c};
    default: return {c, 0.0F, x};
  }
}

float max3(float r, float g, float b) { return base::max_ignoring_nan(base::max_ignoring_nan(r, g), b); }
float min3(float r, float g, float b) { return base::min_ignoring_nan(base::min_ignoring_nan(r, g), b); }

// The hue in degrees of sRGB components; 0 when they are all equal.
float hue_of_components(float r, float g, float b) {
  const float high = max3(r, g, b);
  const float span = high - min3(r, g, b);
  // Also keeps the divisions below from dividing by zero.
  if (span == 0.0F) return 0.0F;
  // Comparing floats for equality is sound here, since `high` is a copy of one of the channels. On
  // a tie red goes first: yellow (1, 1, 0) gives q = 1 and hue 60.
  if (high == r) {
    float q = std::fmod((g - b) / span, 6.0F);
    // fmod keeps the sign of its input. Magenta (1, 0, 1) gives -1, which becomes 5 and so hue
    // 300.
    if (q < 0.0F) q += 6.0F;
    return 60.0F * q;
  }
  if (high == g) return 60.0F * ((b - r) / span + 2.0F);
  return 60.0F * ((r - g) / span + 4.0F);
}

// Hue, saturation and value in the textbook form, as sRGB channels.
domain::Rgba classic_hsv(float hue, float saturation, float value) {
  const float c = saturation * value;
  const HueSplit split = split_hue(hue);
  const float x = c * (1.0F - std::fabs(split.f - 1.0F));
  const std::array<float, 3> rgb = by_sector(split.sector, c, x);
  // Added to all three channels so that the largest equals `value` and the smallest equals value -
  // c.
  const float m = value - c;
  return {rgb[0] + m, rgb[1] + m, rgb[2] + m, 1.0F};
}

// Runs of separators count as one, so "255 ,, 128" holds two numbers. One bad number refuses the
// whole text, whereas a text with no numbers gives an empty list, so callers must check the count.
std::optional<std::vector<float>> read_numbers(std::string_view text) {
  std::vector<float> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    if (is_separator(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::optional<float> number = input::read_f32(text.substr(at, end - at));
    if (!number || !std::isfinite(*number) || !(std::fabs(*number) < kTypedLimit)) return std::nullopt;
    numbers.push_back(*number);
    at = end;
  }
  return numbers;
}

// NaN fails both comparisons and so is out of range.
bool within(float v, float high) { return v >= 0.0F && v <= high; }

std::uint8_t byte_of(float unit) {
  // The clamp keeps the result in a byte: 2.0 gives 255 and -1.0 gives 0.
  const float scaled = std::clamp(round_half_away(unit * 255.0F), 0.0F, 255.0F);
  return base::saturating_cast<std::uint8_t>(scaled);
}

}  // namespace colour_values_detail

// 0.49999997 is the largest float below 0.5. Adding 0.5 itself to that number would round up to 1
// in the sum. Real halves still go outward, because 127.5 + 0.49999997 rounds to 128 as a float.
float round_half_away(float v) { return std::trunc(v + std::copysign(0.49999997F, v)); }

std::array<float, 3> pure_hue(float hue) {
  const colour_values_detail::HueSplit split = colour_values_detail::split_hue(hue);
  const float x = 1.0F - std::fabs(split.f - 1.0F);
  return colour_values_detail::by_sector(split.sector, 1.0F, x);
}

// Mixes the decoded hue with white by saturation, then scales by value. Hue 300 has the shape (1,
// 0, 1), so saturation 0.5 and value 0.5 give (0.5, 0.25, 0.5). The largest channel equals
// `value`, which `hsv_of` relies on to go back.
domain::Rgba picker_colour(float hue, float saturation, float value, float alpha) {
  const std::array<float, 3> shape = pure_hue(hue);
  const auto channel = [&](float c) { return value * ((1.0F - saturation) + saturation * base::decode_srgb(c)); };
  return {channel(shape[0]), channel(shape[1]), channel(shape[2]), alpha};
}

Hsv hsv_of(const domain::Rgba& colour) {
  using colour_values_detail::max3;
  using colour_values_detail::min3;
  const float high = max3(colour.red, colour.green, colour.blue);
  const float low = min3(colour.red, colour.green, colour.blue);
  const float span = high - low;
  Hsv out;
  out.value = high;
  // Near-greys stop here with hue and saturation 0. Dividing by so small a span would turn
  // rounding noise into an arbitrary hue.
  if (span <= kHueEpsilon) return out;
  // Undoes the mix with white by stretching the channels to 0 to 1, then undoes the decoding,
  // because the hue's shape is defined in sRGB. (0.5, 0.25, 0.5) becomes (1, 0, 1), hue 300, with
  // saturation 0.25 / 0.5 = 0.5.
  const auto normal = [&](float c) { return base::encode_srgb((c - low) / span); };
  out.hue = colour_values_detail::hue_of_components(normal(colour.red), normal(colour.green), normal(colour.blue));
  out.saturation = span / high;
  return out;
}

std::optional<domain::Rgba> parse_hex(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // The even length is also what makes reading text[i + 1] below stay in bounds.
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  // Alpha starts at 1 and is overwritten only when a fourth pair of digits exists.
  std::array<float, 4> unit{0.0F, 0.0F, 0.0F, 1.0F};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = colour_values_detail::hex_digit(text[i]);
    const int low = colour_values_detail::hex_digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    unit[i / 2] = static_cast<float>(high * 16 + low) / 255.0F;
  }
  return domain::Rgba{unit[0], unit[1], unit[2], unit[3]};
}

std::optional<domain::Rgba> parse_value(ColourFormat format, std::string_view text) {
  using colour_values_detail::within;
  switch (format) {
    case ColourFormat::Hex: return parse_hex(text);
    case ColourFormat::Rgb: {
      const auto numbers = colour_values_detail::read_numbers(text);
      if (!numbers || numbers->size() != 3) return std::nullopt;
      for (const float n : *numbers) {
        if (!within(n, 255.0F)) return std::nullopt;
      }
      const auto channel = [](float n) { return n / 255.0F; };
      return domain::Rgba{channel((*numbers)[0]), channel((*numbers)[1]), channel((*numbers)[2]), 1.0F};
    }
    case ColourFormat::Hsl: {
      const auto numbers = colour_values_detail::read_numbers(text);
      if (!numbers || numbers->size() != 3) return std::nullopt;
      const float hue = (*numbers)[0];
      // Hue 360 is accepted and gives the same colour as 0, since its sector wraps.
      if (!within(hue, 360.0F) || !within((*numbers)[1], 100.0F) || !within((*numbers)[2], 100.0F)) {
        return std::nullopt;
      }
      const float s = (*numbers)[1] / 100.0F;
      const float l = (*numbers)[2] / 100.0F;
      // Turns HSL into the value and saturation `classic_hsv` takes. "120 100 25" has l 0.25 and s
      // 1, so v is 0.5, sv is 2 × (1 - 0.25 / 0.5) = 1 and the colour is (0, 0.5, 0).
      const float v = l + s * std::min(l, 1.0F - l);
      // v is 0 only for lightness 0, which is black whatever the saturation; the test avoids 0 /
      // 0.
      const float sv = v == 0.0F ? 0.0F : 2.0F * (1.0F - l / v);
      return colour_values_detail::classic_hsv(hue, sv, v);
    }
  }
  // The format must be one of the three enumerators; reaching this line is undefined behaviour.
  std::unreachable();
}

std::string hex(const domain::Rgba& colour) {
  using colour_values_detail::byte_of;
  return fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte_of(colour.red), byte_of(colour.green), byte_of(colour.blue),
                     byte_of(colour.alpha));
}

std::string colour_field_text(ColourFormat format, const domain::Rgba& colour) {
  switch (format) {
    case ColourFormat::Hex: {
      const std::string digits = hex(colour).substr(1);
      // Alpha is compared as stored, not as a byte: 0.999 rounds to FF yet still shows eight
      // digits, so the field does not pass it off as opaque.
      return colour.alpha == 1.0F ? digits.substr(0, 6) : digits;
    }
    case ColourFormat::Rgb: {
      const auto channel = [](float c) { return base::display_f32(round_half_away(c * 255.0F)); };
      return fmt::format("{} {} {}", channel(colour.red), channel(colour.green), channel(colour.blue));
    }
    case ColourFormat::Hsl: {
      const float r = colour.red;
      const float g = colour.green;
      const float b = colour.blue;
      const float high = colour_values_detail::max3(r, g, b);
      const float span = high - colour_values_detail::min3(r, g, b);
      const float hue = span == 0.0F ? 0.0F : colour_values_detail::hue_of_components(r, g, b);
      // Equals (high + low) / 2. The test keeps black from dividing by zero.
      const float lightness = high == 0.0F ? 0.0F : high * (1.0F - span / (2.0F * high));
      // At lightness 0 or 1 the divisor would be 0, so black and white get saturation 0.
      const float saturation = (lightness != 0.0F && lightness != 1.0F)
                                   ? (high - lightness) / std::min(lightness, 1.0F - lightness) * 100.0F
                                   : 0.0F;
      // Whole numbers lose precision: 008000 has lightness 0.25098 and shows as 25, which reads
      // back as a green of 0.5 rather than 128/255.
      return fmt::format("{:.0f} {:.0f} {:.0f}", hue, saturation, lightness * 100.0F);
    }
  }
  std::unreachable();
}

}  // namespace florn::renderer::widgets::colour
