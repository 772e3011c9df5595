/*
 * Turns contours into polygons that together cover their stroke: a rectangle for each edge, a
 * wedge or disc for each join, and discs or longer end rectangles for caps. stroke_outline fixes
 * the disc segment count once from width and tolerance, then stroke_contour drops repeated points,
 * finds unit edge directions and emits the pieces. They all go through add_piece, which gives them
 * one winding and drops those without area. The pieces overlap, so the stroke is their union and
 * not a single outline.
 */
#include "renderer/paths/internal/stroker.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace florn::renderer::paths::internal {

namespace {

// Geometry is worked in doubles and narrowed to float only when add_piece stores it.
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

// Shoelace sum, positive for counter-clockwise with y up; the modulo closes the polygon from its
// last point to its first.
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
  // Written as a negated comparison so that a NaN area is dropped as well.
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
    // Compared with the last point kept, so each edge has a length that can be divided by later.
    if (!points.empty() && length(p - points.back()) <= 1e-9) continue;
    points.push_back(p);
  }
  if (contour.closed && points.size() > 1 && length(points.back() - points.front()) <= 1e-9) points.pop_back();
  return points;
}

// d0 and d1 are unit directions into and out of the vertex. A full reversal has no turn either,
// but its negative dot product keeps it from being skipped.
void add_join(std::vector<Piece>& out, P vertex, P d0, P d1, double half, const StrokeStyle& style, int round_segments) {
  const double turn = cross(d0, d1);
  if (std::abs(turn) <= 1e-12 && dot(d0, d1) > 0.0) return;  // straight on
  if (style.join == domain::StrokeJoin::Round) {
    add_disc(out, vertex, half, round_segments);
    return;
  }
  // The outer side is where the two edges' offsets leave a gap.
  const double side = turn > 0.0 ? -1.0 : 1.0;
  const P n0 = left_normal(d0) * side;
  const P n1 = left_normal(d1) * side;
  const P a = vertex + n0 * half;
  const P b = vertex + n1 * half;
  if (style.join == domain::StrokeJoin::Miter) {
    // The mean of the unit normals points at the tip, and its length is the cosine of half the
    // turn. At 90 degrees that is 0.707, so the tip lies 1.414 half widths out and needs a limit
    // of at least that; otherwise the bevel below is used.
    const P mid = (n0 + n1) * 0.5;
    const double mid_length = length(mid);  // cos of half the turn
    if (mid_length > 1e-12 && 1.0 / mid_length <= style.miter_limit) {
      const P tip = vertex + mid * (half / (mid_length * mid_length));
      add_piece(out, {vertex, a, tip, b});
      return;
    }
  }
  add_piece(out, {vertex, a, b});
}

void stroke_contour(std::vector<Piece>& out, const Contour& contour, const StrokeStyle& style, int round_segments) {
  const std::vector<P> points = distinct_points(contour);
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
  // Two points enclose nothing, so a closed pair is stroked as an open line, with caps.
  const bool closed = contour.closed && points.size() > 2;
  const std::size_t n = points.size();
  const std::size_t edges = closed ? n : n - 1;
  std::vector<P> directions(edges);
  for (std::size_t i = 0; i < edges; ++i) {
    const P d = points[(i + 1) % n] - points[i];
    directions[i] = d * (1.0 / length(d));
  }
  for (std::size_t i = 0; i < edges; ++i) {
    P from = points[i];
    P to = points[(i + 1) % n];
    const P d = directions[i];
    if (!closed && style.cap == domain::StrokeCap::Square) {
      if (i == 0) from = from - d * half;
      if (i + 1 == edges) to = to + d * half;
    }
    const P offset = left_normal(d) * half;
    add_piece(out, {from + offset, to + offset, to - offset, from - offset});
  }
  // A closed contour joins at every point, with the last edge leading into point 0; an open one
  // skips its two ends.
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    const P incoming = directions[(i + edges - 1) % edges];
    add_join(out, points[i], incoming, directions[i % edges], half, style, round_segments);
  }
  if (!closed && style.cap == domain::StrokeCap::Round) {
    add_disc(out, points.front(), half, round_segments);
    add_disc(out, points.back(), half, round_segments);
  }
}

}  // namespace

int circle_segments(double radius, double tolerance) {
  if (!(radius > 0.0) || !(tolerance > 0.0)) return 8;
  if (tolerance >= radius) return 8;
  // The angle whose chord strays from the arc by the tolerance. Radius 10 and tolerance 0.1 give
  // about 0.283 radians, so 22.2 steps, rounded up to 23.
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
