#include "domain/paint/stroke.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/math/float_ops.hpp"

namespace florn::domain {

Stroke Stroke::solid(Rgba color, float width) {
  return Stroke{
      .paints = Paint::one(color),
      .width = width,
      .alignment = StrokeAlignment::Center,
      .cap = StrokeCap::Butt,
      .join = StrokeJoin::Miter,
      .miter_limit = 4.0F,
      .dashes = {},
      .dash_offset = 0.0F,
  };
}

float Stroke::outset() const {
  if (std::ranges::none_of(paints, [](const Paint& paint) { return paint.enabled(); })) return 0.0F;
  // Only a finite, non-negative width reaches beyond the outline: an infinite
  // one would make every bound built on the outset unbounded.
  const float w = std::isfinite(width) && width >= 0.0F ? width : 0.0F;
  switch (alignment) {
    case StrokeAlignment::Inside:
      return 0.0F;
    case StrokeAlignment::Center:
      return w * 0.5F;
    case StrokeAlignment::Outside:
      return w;
  }
  std::unreachable();
}

float strokes_outset(std::span<const Stroke> strokes) {
  float widest = 0.0F;
  for (const Stroke& stroke : strokes) widest = base::max_ignoring_nan(widest, stroke.outset());
  return widest;
}

}  // namespace florn::domain
