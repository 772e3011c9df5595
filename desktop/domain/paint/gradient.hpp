#pragma once
// `Gradient`: a colour ramp placed in a node's box, the payload of a gradient
// paint. Placement is normalized to the box: (0, 0) is its top left and
// (1, 1) its bottom right. `Gradient::is_valid` is the structural rule a
// document's gradient must meet; stop colours are checked by the paint list
// checks (paint.hpp).

#include <cstddef>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::domain {

enum class GradientKind {
  Linear,   // runs down the rotated y axis, `size.y` long
  Radial,   // runs out from `center`, `size` a diameter per axis
  Angular,  // sweeps clockwise from the top
};

struct GradientStop {
  Rgba color;
  float position = 0.0F;  // 0 is the ramp's start, 1 its end

  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct Gradient {
  // The most stops a gradient may hold.
  static constexpr std::size_t max_stops = 32;

  GradientKind kind = GradientKind::Linear;
  base::Vec2 center;
  base::Vec2 size;
  float rotation = 0.0F;  // degrees, clockwise
  std::vector<GradientStop> stops;  // bottom of the ramp first

  // True when it holds 1..=32 stops, its placement numbers are finite, and
  // the stop positions are finite, within 0..=1 and never decrease (stops are
  // not sorted: an out-of-order list is invalid). Stop colours play no part.
  [[nodiscard]] bool is_valid() const;

  friend bool operator==(const Gradient&, const Gradient&) = default;
};

}  // namespace florn::domain
