#pragma once
// `Rgba`: the colour every paint, stroke, effect and text run is drawn with,
// four f32 channels in the order red, green, blue, alpha. A colour a document
// may hold has every channel finite and within 0..=1; see
// `Rgba::channels_in_unit_range`.

#include <cmath>

namespace florn::domain {

struct Rgba {
  float red = 0.0F;
  float green = 0.0F;
  float blue = 0.0F;
  float alpha = 0.0F;

  // True when every channel is finite, not below 0 and not above 1; negative
  // zero passes, NaN and infinities fail.
  [[nodiscard]] bool channels_in_unit_range() const {
    return channel_in_unit_range(red) && channel_in_unit_range(green) &&
           channel_in_unit_range(blue) && channel_in_unit_range(alpha);
  }

  // One channel by the same rule.
  [[nodiscard]] static bool channel_in_unit_range(float channel) {
    return std::isfinite(channel) && channel >= 0.0F && channel <= 1.0F;
  }

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

}  // namespace florn::domain
