/*
 * Turns a monitor or visible frame, window sizes and a scale factor into whole-pixel sizes and
 * positions, keeping no state. Design sizes are scaled in double and brought into integer range
 * before any cast. Differences and halves are then taken in 64 bits, and positions are narrowed to
 * 32 bits only at the end, so extreme input saturates instead of overflowing.
 */
#include "editor/lifecycle/window_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer::window {

namespace {

std::int64_t clamp_to_i32(double value) {
  // std::clamp does not bring NaN into range, and casting NaN to an integer is undefined, so it is
  // caught first.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(std::clamp(value, lo, hi));
}

std::int32_t saturate_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Works on one axis: 696 visible, 508 outer and 480 inner give insets of 28 and room for 668,
// which cuts a design side of 1050 at scale 1 to 668.
std::uint32_t fit_side(std::int32_t visible, std::uint32_t outer, std::uint32_t inner, float design, double scale) {
  const std::int64_t insets = std::max<std::int64_t>(0, std::int64_t{outer} - std::int64_t{inner});
  const std::int64_t room = std::max<std::int64_t>(0, std::int64_t{visible} - insets);
  double wanted = std::round(static_cast<double>(design) * scale);
  if (std::isnan(wanted)) wanted = 0.0;
  wanted = std::clamp(wanted, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
  const std::int64_t side = std::min<std::int64_t>(room, static_cast<std::int64_t>(wanted));
  return static_cast<std::uint32_t>(std::max<std::int64_t>(1, side));
}

}  // namespace

// std::isnormal already rejects zero, subnormals, infinities and NaN; the comparison is left to
// reject negatives.
bool valid_scale_factor(double scale) { return std::isnormal(scale) && scale > 0.0; }

double usable_scale_factor(double scale) { return valid_scale_factor(scale) ? scale : 1.0; }

std::pair<std::int32_t, std::int32_t> welcome_position(const shell::Rect& monitor, double scale) {
  const std::int64_t width = clamp_to_i32(std::trunc(kWelcomeWidth * scale));
  const std::int64_t height = clamp_to_i32(std::trunc(kWelcomeHeight * scale));
  // The spare space may be negative here, unlike in centred_in: 701 − 720 = −19 halves to −9, so a
  // window larger than the monitor overhangs both edges.
  return {saturate_i32(monitor.x + (std::int64_t{monitor.width} - width) / 2),
          saturate_i32(monitor.y + (std::int64_t{monitor.height} - height) / 2)};
}

shell::PhysicalSize fit_target(const std::optional<shell::Rect>& visible, shell::PhysicalSize inner,
                               shell::PhysicalSize outer, float design_width, float design_height, double scale) {
  if (!visible) return inner;
  return {fit_side(visible->width, outer.width, inner.width, design_width, scale),
          fit_side(visible->height, outer.height, inner.height, design_height, scale)};
}

std::pair<std::int32_t, std::int32_t> centred_in(const shell::Rect& visible, shell::PhysicalSize outer) {
  const std::int64_t spare_x = std::max<std::int64_t>(0, std::int64_t{visible.width} - std::int64_t{outer.width});
  const std::int64_t spare_y = std::max<std::int64_t>(0, std::int64_t{visible.height} - std::int64_t{outer.height});
  return {saturate_i32(visible.x + spare_x / 2), saturate_i32(visible.y + spare_y / 2)};
}

}  // namespace florn::renderer::window
