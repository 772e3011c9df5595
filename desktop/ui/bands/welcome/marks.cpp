/*
 * Builds the brand artwork as filled outlines in a unit square and puts it, or a glyph from the
 * icon set, into a window surface. `brand_paths` picks a mark by name and returns finished paths
 * without touching a scene; `brand_mark` passes them on to `insert_scaled_icon`, one node for each
 * path. `framed_icon` makes its frame first and then recolours and inserts the glyph inside it.
 * The arc helpers take degrees and serve only the ring of the google mark.
 */
#include "ui/bands/welcome/marks.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "base/text/format.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/icon_paint.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::welcome {

namespace {

using base::Vec2;
using domain::Segment;
using domain::Subpath;

Segment cubic(Vec2 c1, Vec2 c2, Vec2 to) { return Segment{Segment::Cubic{c1, c2, to}}; }
Segment line(Vec2 to) { return Segment{Segment::Line{to}}; }

Vec2 on_circle(Vec2 centre, float radius, float degrees) {
  const float a = degrees * std::numbers::pi_v<float> / 180.0F;
  return Vec2{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

// Cubic pieces of at most 90 degrees along a circle from `from` to `to`
// (degrees, y down, either direction), appended to `segments`.
void append_arc(std::vector<Segment>& segments, Vec2 centre, float radius, float from, float to) {
  // A sweep of 100 degrees gives ceil(100 / 90) = 2 pieces of 50 degrees, one of 70 a single
  // piece. Equal angles give no pieces, so nothing is appended.
  const int pieces = static_cast<int>(std::ceil(std::abs(to - from) / 90.0F));
  const float step = (to - from) / static_cast<float>(pieces);
  // The handle length for an arc piece is 4/3 · tan(angle / 4) · radius; dividing by 720 turns
  // degrees into radians and takes the quarter at once. A 90-degree piece gives about 0.552 ·
  // radius. For a sweep that runs backwards `step` and so `k` are negative, which turns the
  // handles round with it.
  const float k = 4.0F / 3.0F * std::tan(step * std::numbers::pi_v<float> / 720.0F) * radius;
  for (int i = 0; i < pieces; ++i) {
    const float a0 = from + step * static_cast<float>(i);
    const float a1 = a0 + step;
    const Vec2 p0 = on_circle(centre, radius, a0);
    const Vec2 p1 = on_circle(centre, radius, a1);
    const float r0 = a0 * std::numbers::pi_v<float> / 180.0F;
    const float r1 = a1 * std::numbers::pi_v<float> / 180.0F;
    // The tangent at angle a is (-sin a, cos a): the first handle goes forward along it from p0,
    // the second back along it from p1. p0 itself is not stored, so the outline must already stand
    // at `from` when the arc is appended.
    segments.push_back(cubic(Vec2{p0.x - k * std::sin(r0), p0.y + k * std::cos(r0)},
                             Vec2{p1.x + k * std::sin(r1), p1.y - k * std::cos(r1)}, p1));
  }
}

// A ring sector between two radii, from `from` to `to` degrees.
Subpath ring_sector(float from, float to) {
  const Vec2 centre{0.5F, 0.5F};
  Subpath sector;
  sector.start = on_circle(centre, 0.5F, from);
  append_arc(sector.segments, centre, 0.5F, from, to);
  // Steps inwards at `to`; the inner arc then runs back to `from`, and closing the subpath draws
  // the remaining straight edge.
  sector.segments.push_back(line(on_circle(centre, 0.3F, to)));
  append_arc(sector.segments, centre, 0.3F, to, from);
  sector.closed = true;
  return sector;
}

domain::Path filled(std::vector<Subpath> subpaths, Rgb colour) {
  domain::Path path;
  path.subpaths = std::move(subpaths);
  path.fill = {solid_paint(colour.rgba())};
  return path;
}

// Four petals about the centre, one towards each corner.
std::vector<domain::Path> florn_mark(Rgb colour) {
  std::vector<Subpath> petals;
  const Vec2 c{0.5F, 0.5F};
  for (const Vec2 tip : {Vec2{0.06F, 0.06F}, Vec2{0.94F, 0.06F}, Vec2{0.94F, 0.94F}, Vec2{0.06F, 0.94F}}) {
    const Vec2 along{tip.x - c.x, tip.y - c.y};
    // `along` turned by a quarter and shortened, the petal's half-width handle. For the tip (0.94,
    // 0.94) `along` is (0.44, 0.44) and `across` (-0.242, 0.242). The handle near that tip then
    // has y = 1.061, outside the unit square, but the curve itself only reaches about 0.97.
    const Vec2 across{-along.y * 0.55F, along.x * 0.55F};
    Subpath petal;
    petal.start = c;
    petal.segments.push_back(cubic(Vec2{c.x + across.x, c.y + across.y},
                                   Vec2{tip.x + across.x * 0.5F, tip.y + across.y * 0.5F}, tip));
    // The way back mirrors the way out by subtracting `across`, which keeps the petal symmetric
    // about its axis.
    petal.segments.push_back(cubic(Vec2{tip.x - across.x * 0.5F, tip.y - across.y * 0.5F},
                                   Vec2{c.x - across.x, c.y - across.y}, c));
    petal.closed = true;
    petals.push_back(std::move(petal));
  }
  // The petals are subpaths of one path, so the whole mark becomes a single node.
  return {filled(std::move(petals), colour)};
}

// A fruit with a bite out of its right side, and its leaf.
std::vector<domain::Path> apple_mark(Rgb colour) {
  Subpath body;
  body.start = Vec2{0.5F, 0.3F};
  // The second curve is the bite: its handles sit at x = 0.74, left of its ends at 0.88 and 0.92,
  // and pull the outline inwards. The last curve ends on the start point.
  body.segments = {cubic(Vec2{0.62F, 0.24F}, Vec2{0.8F, 0.24F}, Vec2{0.88F, 0.36F}),
                   cubic(Vec2{0.74F, 0.44F}, Vec2{0.74F, 0.66F}, Vec2{0.92F, 0.72F}),
                   cubic(Vec2{0.86F, 0.86F}, Vec2{0.76F, 1.0F}, Vec2{0.64F, 1.0F}),
                   cubic(Vec2{0.56F, 1.0F}, Vec2{0.54F, 0.96F}, Vec2{0.5F, 0.96F}),
                   cubic(Vec2{0.46F, 0.96F}, Vec2{0.44F, 1.0F}, Vec2{0.36F, 1.0F}),
                   cubic(Vec2{0.2F, 1.0F}, Vec2{0.06F, 0.76F}, Vec2{0.08F, 0.56F}),
                   cubic(Vec2{0.1F, 0.36F}, Vec2{0.24F, 0.26F}, Vec2{0.36F, 0.26F}),
                   cubic(Vec2{0.42F, 0.26F}, Vec2{0.46F, 0.3F}, Vec2{0.5F, 0.3F})};
  body.closed = true;
  Subpath leaf;
  leaf.start = Vec2{0.5F, 0.22F};
  leaf.segments = {cubic(Vec2{0.5F, 0.1F}, Vec2{0.58F, 0.02F}, Vec2{0.68F, 0.0F}),
                   cubic(Vec2{0.68F, 0.12F}, Vec2{0.6F, 0.2F}, Vec2{0.5F, 0.22F})};
  leaf.closed = true;
  // The order sets the node names in `brand_mark`: the body is "<role>/0", the leaf "<role>/1".
  return {filled({std::move(body)}, colour), filled({std::move(leaf)}, colour)};
}

// A ring open to the upper right in four colours, with the blue bar.
std::vector<domain::Path> google_mark() {
  Subpath bar;
  bar.start = Vec2{0.5F, 0.41F};
  bar.segments = {line(Vec2{1.0F, 0.41F}), line(Vec2{1.0F, 0.59F}), line(Vec2{0.5F, 0.59F})};
  bar.closed = true;
  // With y down, angles grow clockwise on screen, so the gap from 320 to 360 degrees lies at the
  // upper right. Each sector starts at the angle where the one before it ends; a changed angle has
  // to be changed in both.
  return {filled({ring_sector(0.0F, 40.0F), std::move(bar)}, Rgb{0x42, 0x85, 0xF4}),
          filled({ring_sector(40.0F, 140.0F)}, Rgb{0x34, 0xA8, 0x53}),
          filled({ring_sector(140.0F, 210.0F)}, Rgb{0xFB, 0xBC, 0x05}),
          filled({ring_sector(210.0F, 320.0F)}, Rgb{0xEA, 0x43, 0x35})};
}

}  // namespace

NodeId framed_icon(WindowSurface& surface, const NodeId& parent, std::string_view role, std::string_view icon,
                   float size, Rgb colour, const Resources& resources) {
  const NodeId frame = Builder::rect(surface, parent, role, std::nullopt, 0, 0, size, size);
  std::optional<domain::Path> geometry = resources.icon(icon);
  if (!geometry) return frame;
  // The stroke is set before scaling: 24 / size times the later scale of size / 16 is 1.5 at any
  // size. For 14 points that is 1.714 · 0.875. `size` must not be zero.
  repaint_icon(*geometry, colour, 24.0F / size);
  insert_scaled_icon(surface, frame, std::string(role) + "/ink", std::move(*geometry), 0, 0, size / 16.0F);
  return frame;
}

std::vector<domain::Path> brand_paths(std::string_view mark, Rgb colour) {
  if (mark == "florn") return florn_mark(colour);
  if (mark == "apple") return apple_mark(colour);
  if (mark == "google") return google_mark();
  // Names match exactly, case included, so "Apple" ends up here.
  return {};
}

void brand_mark(WindowSurface& surface, const NodeId& parent, std::string_view role, std::string_view mark, float x,
                float y, float scale, Rgb colour) {
  std::vector<domain::Path> paths = brand_paths(mark, colour);
  for (std::size_t n = 0; n < paths.size(); ++n) {
    insert_scaled_icon(surface, parent, fmt::format("{}/{}", role, n), std::move(paths[n]), x, y, scale);
  }
}

}  // namespace florn::ui::welcome
