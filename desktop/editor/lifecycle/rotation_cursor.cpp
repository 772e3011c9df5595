/*
 * Draws the cursor from distances: each pixel centre is measured against one arc and four short
 * segments, and the nearest distance alone sets its colour and alpha. Units are pixels, so the
 * side, centre, radius and segment ends must change together.
 */
#include "editor/lifecycle/rotation_cursor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer::window {

namespace {

constexpr int kCursorSide = 24;
constexpr double kCursorCentre = 12.0;
constexpr double kArcRadius = 7.0;

// Distance from p to the segment from a to a + d, the projection clamped.
double segment_distance(double px, double py, double ax, double ay, double dx, double dy) {
  const double length2 = dx * dx + dy * dy;
  // A zero-length segment counts as its start point, which avoids a division by zero.
  double t = length2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double cx = ax + t * dx - px;
  const double cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

double nearest_stroke(double px, double py) {
  double best = std::numeric_limits<double>::infinity();
  const auto consider = [&](double d) {
    if (!std::isnan(d)) best = std::min(best, d);
  };
  // The upper arc (y grows downwards).
  const double dx = px - kCursorCentre;
  const double dy = py - kCursorCentre;
  const double angle = std::atan2(dy, dx);
  // Negative angles lie above the centre. The arc ends near (18.6, 9.7) and (5.4, 9.7), close to
  // the arrow tips below.
  if (angle >= -2.8 && angle <= -0.34) consider(std::abs(std::sqrt(dx * dx + dy * dy) - kArcRadius));
  // An arrow head at each end of the arc.
  consider(segment_distance(px, py, 19.0, 9.5, -4.0, -1.5));
  consider(segment_distance(px, py, 19.0, 9.5, 1.0, -4.5));
  consider(segment_distance(px, py, 5.0, 9.5, 4.0, -1.5));
  consider(segment_distance(px, py, 5.0, 9.5, -1.0, -4.5));
  return best;
}

}  // namespace

shell::CursorImage rotation_cursor_image() {
  shell::CursorImage image;
  image.width = kCursorSide;
  image.height = kCursorSide;
  image.hot_x = 12;
  image.hot_y = 12;
  image.rgba.reserve(std::size_t{kCursorSide} * kCursorSide * 4);
  for (int row = 0; row < kCursorSide; ++row) {
    for (int column = 0; column < kCursorSide; ++column) {
      const double d = nearest_stroke(column + 0.5, row + 0.5);
      const std::uint8_t shade = d <= 0.8 ? 0 : 255;
      // Alpha is full up to distance 1 and zero from 2, so 0.8 to 1 is solid white; 1.5 gives
      // white at alpha 127.
      const double coverage = std::min(std::max(2.0 - d, 0.0), 1.0);
      image.rgba.insert(image.rgba.end(), {shade, shade, shade, static_cast<std::uint8_t>(coverage * 255.0)});
    }
  }
  return image;
}

}  // namespace florn::renderer::window
