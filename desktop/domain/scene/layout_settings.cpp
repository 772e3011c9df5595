/*
 * Decides whether layout settings hold usable lengths, with one range test shared by gaps, padding
 * sides and sizing bounds.
 */
#include "domain/scene/layout_settings.hpp"

#include <cmath>

namespace florn::domain {

namespace {

bool length_ok(float value) {
  return std::isfinite(value) && value >= 0.0F && value <= max_layout_length;
}

bool axis_is_valid(const AxisSizing& axis) {
  if (axis.min && !length_ok(*axis.min)) return false;
  if (axis.max && !length_ok(*axis.max)) return false;
  // Zero or one bound passes; min 10 with max 10 passes, min 20 with max 10 fails.
  return !(axis.min && axis.max) || *axis.max >= *axis.min;
}

}  // namespace

bool AutoLayout::is_valid() const {
  return length_ok(gap) && length_ok(padding.top) && length_ok(padding.right) &&
         length_ok(padding.bottom) && length_ok(padding.left);
}

bool Sizing::is_valid() const { return axis_is_valid(width) && axis_is_valid(height); }

}  // namespace florn::domain
