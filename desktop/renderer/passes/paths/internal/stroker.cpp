#include "renderer/passes/paths/internal/stroker.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace florn::renderer::paths::internal {

namespace {

struct P {
  double x = 0.0;
  double y = 0.0;
};

P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double length(P a) { return std::sqrt(dot(a, a)); }
P left_normal(P d) { return {-d.y, d.x}; }

using Piece = std::vector<base::Vec2>;

double signed_area(const std::vector<P>& polygon) {
  double area = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const P a = polygon[i];
    const P b = polygon[(i + 1) % polygon.size()];
    area += cross(a, b);
  }
  return area * 0.5;
}

// Adds the piece counter-clockwise; pieces without area are left out.
void add_piece(std::vector<Piece>& out, std::vector<P> polygon) {
  const double area = signed_area(polygon);
  if (!(std::abs(area) > 0.0)) return;
  if (area < 0.0) std::reverse(polygon.begin(), polygon.end());
  Piece piece;
  piece.reserve(polygon.size());
  for (const P p : polygon) piece.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  out.push_back(std::move(piece));
}

void add_disc(std::vector<Piece>& out, P centre, double radius, int segments) {
  std::vector<P> disc;
  disc.reserve(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / segments;
    disc.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  add_piece(out, std::move(disc));
}

// The contour's points with repeats removed (and, when closed, a last point
// equal to the first).
std::vector<P> distinct_points(const Contour& contour) {
  std::vector<P> points;
  points.reserve(contour.points.size());
  for (const base::Vec2 v : contour.points) {
    const P p{v.x, v.y};
    if (!points.empty() && length(p - points.back()) <= 1e-9) continue;
    points.push_back(p);
  }
  if (contour.closed && points.size() > 1 && length(points.back() - points.front()) <= 1e-9) points.pop_back();
  return points;
}

// Points of an arc of radius `radius` around `centre` from direction angle
// `from` sweeping by `sweep` (radians), both ends included.
void add_arc(std::vector<P>& out, P centre, double radius, double from, double sweep, int circle) {
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (2.0 * std::numbers::pi) * circle)));
  for (int k = 0; k <= steps; ++k) {
    const double a = from + sweep * k / steps;
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
}

double angle_of(P v) { return std::atan2(v.y, v.x); }

// Where the lines a0→a1 and b0→b1 cross, when they cross inside both.
std::optional<P> crossing(P a0, P a1, P b0, P b1) {
  const P r = a1 - a0;
  const P q = b1 - b0;
  const double denominator = cross(r, q);
  if (std::abs(denominator) <= 1e-12) return std::nullopt;
  const double t = cross(b0 - a0, q) / denominator;
  const double u = cross(b0 - a0, r) / denominator;
  if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) return std::nullopt;
  return a0 + r * t;
}

// The join at `vertex` on the left side of the edges d0 (arriving) and d1
// (leaving), appended to the side's points.
void left_join(std::vector<P>& side, P vertex, P d0, P d1, P prev_start, P next_end, double half,
               const StrokeStyle& style, int circle) {
  const P n0 = left_normal(d0);
  const P n1 = left_normal(d1);
  const P a = vertex + n0 * half;
  const P b = vertex + n1 * half;
  const double turn = cross(d0, d1);
  if (std::abs(turn) <= 1e-12 && dot(d0, d1) > 0.0) {
    side.push_back(a);
    return;
  }
  if (turn > 0.0) {
    // The inner side: the offsets cross near the corner, or the side runs
    // through the corner itself so that nothing inside the stroke is left
    // at winding zero.
    if (const std::optional<P> meet = crossing(prev_start + n0 * half, a, b, next_end + n1 * half)) {
      side.push_back(*meet);
      return;
    }
    side.push_back(a);
    side.push_back(vertex);
    side.push_back(b);
    return;
  }
  switch (style.join) {
    case domain::StrokeJoin::Round: {
      double sweep = angle_of(n1) - angle_of(n0);
      while (sweep > 0.0) sweep -= 2.0 * std::numbers::pi;
      while (sweep <= -2.0 * std::numbers::pi) sweep += 2.0 * std::numbers::pi;
      add_arc(side, vertex, half, angle_of(n0), sweep, circle);
      return;
    }
    case domain::StrokeJoin::Miter: {
      const P mid = (n0 + n1) * 0.5;
      const double mid_length = length(mid);
      side.push_back(a);
      if (mid_length > 1e-12 && 1.0 / mid_length <= style.miter_limit) {
        side.push_back(vertex + mid * (half / (mid_length * mid_length)));
      }
      side.push_back(b);
      return;
    }
    case domain::StrokeJoin::Bevel:
      side.push_back(a);
      side.push_back(b);
      return;
  }
}

// The left side of an open polyline from its first to its last point, the
// cap at its end included (the start cap belongs to the way back).
void left_side_open(std::vector<P>& out, const std::vector<P>& pts, const std::vector<P>& dirs, double half,
                    const StrokeStyle& style, int circle) {
  const std::size_t n = pts.size();
  P first = pts[0] + left_normal(dirs[0]) * half;
  if (style.cap == domain::StrokeCap::Square) first = first - dirs[0] * half;
  out.push_back(first);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    left_join(out, pts[i], dirs[i - 1], dirs[i], pts[i - 1], pts[i + 1], half, style, circle);
  }
  const P d = dirs[n - 2];
  const P end = pts[n - 1];
  const P nl = left_normal(d);
  switch (style.cap) {
    case domain::StrokeCap::Butt:
      out.push_back(end + nl * half);
      return;
    case domain::StrokeCap::Square:
      out.push_back(end + nl * half + d * half);
      out.push_back(end - nl * half + d * half);
      return;
    case domain::StrokeCap::Round:
      add_arc(out, end, half, angle_of(nl), -std::numbers::pi, circle);
      return;
  }
}

std::vector<P> directions_of(const std::vector<P>& pts, bool closed) {
  const std::size_t n = pts.size();
  const std::size_t edges = closed ? n : n - 1;
  std::vector<P> dirs(edges);
  for (std::size_t i = 0; i < edges; ++i) {
    const P d = pts[(i + 1) % n] - pts[i];
    dirs[i] = d * (1.0 / length(d));
  }
  return dirs;
}

// The left side of a closed polygon as one loop.
std::vector<P> left_side_closed(const std::vector<P>& pts, double half, const StrokeStyle& style, int circle) {
  const std::vector<P> dirs = directions_of(pts, true);
  const std::size_t n = pts.size();
  std::vector<P> side;
  for (std::size_t i = 0; i < n; ++i) {
    left_join(side, pts[i], dirs[(i + n - 1) % n], dirs[i], pts[(i + n - 1) % n], pts[(i + 1) % n], half, style,
              circle);
  }
  return side;
}

Piece to_piece(const std::vector<P>& polygon) {
  Piece piece;
  piece.reserve(polygon.size());
  for (const P p : polygon) piece.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return piece;
}

void stroke_contour(std::vector<Piece>& out, const Contour& contour, const StrokeStyle& style, int round_segments) {
  std::vector<P> points = distinct_points(contour);
  const double half = style.width * 0.5;
  if (points.size() < 2) {
    // A lone point shows only as a round or square cap.
    if (points.empty() || contour.closed) return;
    if (style.cap == domain::StrokeCap::Round) add_disc(out, points[0], half, round_segments);
    if (style.cap == domain::StrokeCap::Square) {
      const P c = points[0];
      add_piece(out, {{c.x - half, c.y - half}, {c.x + half, c.y - half}, {c.x + half, c.y + half}, {c.x - half, c.y + half}});
    }
    return;
  }
  if (contour.closed && points.size() > 2) {
    // Both sides as loops of opposite direction: the non-zero fill covers
    // the band between them.
    out.push_back(to_piece(left_side_closed(points, half, style, round_segments)));
    std::reverse(points.begin(), points.end());
    out.push_back(to_piece(left_side_closed(points, half, style, round_segments)));
    return;
  }
  // Open: along the left side with the end cap, back along the other side
  // with the start cap, as one loop.
  std::vector<P> loop;
  left_side_open(loop, points, directions_of(points, false), half, style, round_segments);
  std::reverse(points.begin(), points.end());
  left_side_open(loop, points, directions_of(points, false), half, style, round_segments);
  out.push_back(to_piece(loop));
}

}  // namespace

int circle_segments(double radius, double tolerance) {
  if (!(radius > 0.0) || !(tolerance > 0.0)) return 8;
  if (tolerance >= radius) return 8;
  const double step = 2.0 * std::acos(1.0 - tolerance / radius);
  const double count = std::ceil(2.0 * std::numbers::pi / step);
  return static_cast<int>(std::clamp(count, 8.0, 1024.0));
}

std::vector<std::vector<base::Vec2>> stroke_outline(std::span<const Contour> contours, const StrokeStyle& style) {
  std::vector<Piece> out;
  const int round_segments = circle_segments(style.width * 0.5, style.tolerance);
  for (const Contour& contour : contours) stroke_contour(out, contour, style, round_segments);
  return out;
}

}  // namespace florn::renderer::paths::internal
