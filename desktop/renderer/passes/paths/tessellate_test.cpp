/*
 * Checks fill and stroke meshes, contour simplification and the mesh cache by what they yield, not
 * by exact triangle lists. The shape tests build a path, tessellate it and probe chosen points
 * with a helper that counts the triangles round each one: 0 is outside, 1 is covered once, 2 or
 * more is an overlap. The simplifier is judged by how far the given points lie from the polyline
 * it keeps, and the cache by whether two lookups return the same pointer.
 */
#include "renderer/passes/paths/tessellate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "renderer/passes/paths/internal/simplify_contour.hpp"
#include "renderer/passes/paths/tessellator.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::paths {
namespace FLORN_UNIT {

using domain::Segment;
using domain::Stroke;
using domain::Subpath;

// How many triangles of the mesh hold the point strictly inside.
int coverage(const TriangleMesh& mesh, base::Vec2 p) {
  int count = 0;
  // Comparing i + 2 with the size, rather than i with size - 2, keeps an empty mesh from wrapping
  // the unsigned subtraction.
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const base::Vec2 a = mesh.positions[mesh.indices[i]];
    const base::Vec2 b = mesh.positions[mesh.indices[i + 1]];
    const base::Vec2 c = mesh.positions[mesh.indices[i + 2]];
    // The cross product of the edge from u to v with the line from u to q. Its sign tells on which
    // side of the edge q lies, and zero means q is on the edge's line.
    const auto side = [](base::Vec2 u, base::Vec2 v, base::Vec2 q) {
      return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x);
    };
    const float d0 = side(a, b, p);
    const float d1 = side(b, c, p);
    const float d2 = side(c, a, p);
    // Meshes come in either winding, so three equal signs of either kind mean inside. For the
    // triangle (0, 0), (10, 0), (0, 10) and the point (2, 2) the sides are 20, 60 and 20. A point
    // on an edge shared by two triangles has a zero side and counts for neither, so probes must
    // avoid such edges.
    if ((d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0)) ++count;
  }
  return count;
}

Subpath polygon(std::vector<base::Vec2> points, bool closed = true) { return Subpath::polyline(points, closed); }

// A five-pointed star drawn in one stroke, its pentagon centre at (50, 50).
Subpath star() {
  std::vector<base::Vec2> points;
  for (int i = 0; i < 5; ++i) {
    // Each step turns by 144 degrees, two fifths of a circle, so the edges cross and wind twice
    // round the centre. The first point is at -90 degrees, which is (50, 10).
    const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    points.push_back({static_cast<float>(50 + 40 * std::cos(angle)), static_cast<float>(50 + 40 * std::sin(angle))});
  }
  return polygon(points);
}

domain::Path filled(std::vector<Subpath> subpaths, bool nonzero = true) {
  domain::Path path;
  path.subpaths = std::move(subpaths);
  // Without a fill paint no fill mesh would be made at all; the colour itself does not matter to
  // these tests.
  path.fill = domain::Paint::one({1, 0, 0, 1});
  path.nonzero = nonzero;
  return path;
}

TEST(Tessellate, StarIsHollowEvenOddAndSolidNonZero) {
  const PathMesh even_odd = tessellate::tessellate(filled({star()}, false), 0.25F);
  const PathMesh nonzero = tessellate::tessellate(filled({star()}, true), 0.25F);
  // The outline winds round the centre twice: an even number is outside under even-odd, while any
  // number but zero is inside under non-zero. The count of 1 for non-zero also shows that the
  // doubly wound middle is not filled twice.
  EXPECT_EQ(coverage(even_odd.fill, {50, 50}), 0);
  EXPECT_EQ(coverage(nonzero.fill, {50, 50}), 1);
  EXPECT_EQ(coverage(even_odd.fill, {50, 14}), 1);  // inside the top point
  EXPECT_EQ(coverage(nonzero.fill, {50, 14}), 1);
}

TEST(Tessellate, FillOnlyWhenThereAreFillPaints) {
  domain::Path strokes_only = filled({polygon({{0, 0}, {10, 0}, {10, 10}})});
  strokes_only.fill.clear();
  strokes_only.strokes = {Stroke::solid({0, 0, 0, 1}, 2)};
  const PathMesh a = tessellate::tessellate(strokes_only, 0.25F);
  EXPECT_TRUE(a.fill.positions.empty());
  EXPECT_FALSE(a.strokes.at(0).empty());

  domain::Path disabled = filled({polygon({{0, 0}, {10, 0}, {10, 10}})});
  // A disabled paint still counts as a fill paint, so switching it on later needs no new mesh.
  std::get<domain::Paint::Solid>(disabled.fill[0].kind).enabled = false;
  EXPECT_FALSE(tessellate::tessellate(disabled, 0.25F).fill.empty());

  // A closed subpath with a start but no segments has nothing to draw. The result then equals a
  // default PathMesh, so even the stroke list has no entry, unlike the empty slots of undrawable
  // strokes.
  domain::Path empty = filled({Subpath{{1, 1}, {}, true}});
  empty.strokes = {Stroke::solid({0, 0, 0, 1}, 2)};
  EXPECT_EQ(tessellate::tessellate(empty, 0.25F), PathMesh{});
}

TEST(Tessellate, UndrawableWidthsLeaveEmptySlots) {
  domain::Path path = filled({polygon({{0, 0}, {10, 0}, {10, 10}})});
  for (const float width : {0.0F, -1.0F, std::numeric_limits<float>::quiet_NaN(), 2.0F}) {
    path.strokes.push_back(Stroke::solid({0, 0, 0, 1}, width));
  }
  const PathMesh mesh = tessellate::tessellate(path, 0.25F);
  ASSERT_EQ(mesh.strokes.size(), 4U);
  // The slots keep the order of the strokes, so the drawable fourth stroke must stay at index 3
  // and not move up to fill the gaps.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(mesh.strokes[i].empty()) << i;
  EXPECT_FALSE(mesh.strokes[3].empty());
}

TEST(Tessellate, MiterLimitBelowOneActsAsOne) {
  domain::Path path = filled({polygon({{0, 0}, {40, 0}, {0, 10}})});
  Stroke low = Stroke::solid({0, 0, 0, 1}, 4);
  low.miter_limit = 0.5F;
  Stroke one = low;
  one.miter_limit = 1.0F;
  // NaN must end up as 1 too. It fails every ordered comparison, so a clamp written the wrong way
  // round would let it through, and this case would catch that.
  Stroke nan = low;
  nan.miter_limit = std::numeric_limits<float>::quiet_NaN();
  path.strokes = {low, one, nan};
  const PathMesh mesh = tessellate::tessellate(path, 0.25F);
  EXPECT_FALSE(mesh.strokes[0].empty());
  EXPECT_EQ(mesh.strokes[0], mesh.strokes[1]);
  EXPECT_EQ(mesh.strokes[2], mesh.strokes[1]);
}

TEST(Tessellate, InsideStrokeOnOpenSubpathIsSkippedWhileTheFillDraws) {
  testing::LogCapture log;
  domain::Path path = filled({polygon({{0, 0}, {10, 0}}, false)});
  path.subpaths.push_back(polygon({{20, 0}, {30, 0}, {30, 10}}));
  path.subpaths[0] = polygon({{0, 0}, {10, 0}}, false);
  Stroke inside = Stroke::solid({0, 0, 0, 1}, 2);
  inside.alignment = domain::StrokeAlignment::Inside;
  domain::Path open_only = filled({polygon({{0, 0}, {10, 0}}, false)});
  open_only.fill = path.fill;
  open_only.subpaths.push_back(polygon({{0, 20}, {10, 20}}, false));
  open_only.strokes = {inside};
  const PathMesh mesh = tessellate::tessellate(open_only, 0.25F);
  EXPECT_TRUE(mesh.strokes.at(0).empty());
  // Two open subpaths, but one message: the event is counted per stroke, not per subpath.
  EXPECT_EQ(log.count("no stroke band for this path; skipping its stroke"), 1);

  domain::Path closed = filled({polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}})});
  closed.strokes = {inside};
  const PathMesh band = tessellate::tessellate(closed, 0.25F);
  EXPECT_FALSE(band.fill.empty());
  // The edge runs along x = 0. A centred band 2 wide would end exactly at x = 1, where the strict
  // test counts 0, so this probe tells an inside stroke from a centred one.
  EXPECT_EQ(coverage(band.strokes.at(0), {1, 10}), 1);   // inside the edge
  EXPECT_EQ(coverage(band.strokes.at(0), {10, 10}), 0);  // the middle stays open
  EXPECT_EQ(coverage(band.strokes.at(0), {-1, 10}), 0);  // nothing outside
}

TEST(Tessellate, StrokePiecesNeverOverlap) {
  // A sharp corner, round and miter joins, square and round caps: every
  // covered point is covered by exactly one triangle, so translucent strokes
  // have even alpha.
  struct Case {
    domain::StrokeJoin join;
    domain::StrokeCap cap;
  };
  for (const Case c : {Case{domain::StrokeJoin::Miter, domain::StrokeCap::Square},
                       Case{domain::StrokeJoin::Round, domain::StrokeCap::Round},
                       Case{domain::StrokeJoin::Bevel, domain::StrokeCap::Butt}}) {
    SCOPED_TRACE(static_cast<int>(c.join));
    domain::Path path;
    path.subpaths = {polygon({{10, 10}, {90, 30}, {10, 50}}, false)};
    Stroke stroke = Stroke::solid({0, 0, 0, 0.5F}, 8);
    stroke.join = c.join;
    stroke.cap = c.cap;
    // High enough to keep the miter. The legs lie about 14 degrees either side of the axis, so the
    // miter ratio is 1 / sin(14°), about 4.1; a limit below that would turn the corner into a
    // bevel.
    stroke.miter_limit = 10;
    path.strokes = {stroke};
    const TriangleMesh mesh = tessellate::tessellate(path, 0.1F).strokes.at(0);
    int covered = 0;
    // Samples sit half a unit apart, four to each square unit. The quarter offset keeps them off
    // the whole and half coordinates where edges are likely to run.
    for (float y = 0.25F; y < 60; y += 0.5F) {
      for (float x = 0.25F; x < 100; x += 0.5F) {
        const int n = coverage(mesh, {x, y});
        ASSERT_LE(n, 1) << x << "," << y;
        covered += n;
      }
    }
    // Guards against an empty mesh passing the overlap check. Two legs about 82 long and 8 wide
    // give several thousand samples, so the bound is loose.
    EXPECT_GT(covered, 1000);
    // The outlines of both legs cover this point, so separately filled legs would count 2 here.
    EXPECT_EQ(coverage(mesh, {88.3F, 30.2F}), 1);  // the corner itself
  }
}

TEST(Tessellate, AClosedStrokeIsABandAroundTheOutline) {
  for (const domain::StrokeJoin join : {domain::StrokeJoin::Miter, domain::StrokeJoin::Round, domain::StrokeJoin::Bevel}) {
    SCOPED_TRACE(static_cast<int>(join));
    domain::Path path;
    path.subpaths = {polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}})};
    Stroke stroke = Stroke::solid({0, 0, 0, 1}, 4);
    stroke.join = join;
    path.strokes = {stroke};
    const TriangleMesh mesh = tessellate::tessellate(path, 0.1F).strokes.at(0);
    // The band is 4 wide and centred on the outline, reaching 2 to each side. These points lie at
    // most 1.5 from an edge, while the two probes 3 away, one inside and one outside, must stay
    // clear.
    for (const base::Vec2 on : {base::Vec2{10, 0.5F}, base::Vec2{19.5F, 10}, base::Vec2{0.5F, 19}, base::Vec2{10, -1.5F}}) {
      EXPECT_EQ(coverage(mesh, on), 1) << on.x << "," << on.y;
    }
    EXPECT_EQ(coverage(mesh, {10, 10}), 0);
    EXPECT_EQ(coverage(mesh, {10, 3}), 0);
    EXPECT_EQ(coverage(mesh, {10, -3}), 0);
    // This point lies 1.2 past the corner (20, 20) on both axes, a distance of about 1.7, so both
    // the round join and the miter reach it. The bevel cuts from (22, 20) to (20, 22), along x + y
    // = 42, and 42.4 is beyond that.
    EXPECT_EQ(coverage(mesh, {21.2F, 21.2F}), join == domain::StrokeJoin::Bevel ? 0 : 1);
  }
}

TEST(Tessellate, CapsAndDashes) {
  domain::Path path;
  path.subpaths = {polygon({{0, 0}, {20, 0}}, false)};
  Stroke butt = Stroke::solid({0, 0, 0, 1}, 4);
  Stroke square = butt;
  square.cap = domain::StrokeCap::Square;
  Stroke dashed = butt;
  dashed.dashes = {5, 5};
  path.strokes = {butt, square, dashed};
  const PathMesh mesh = tessellate::tessellate(path, 0.25F);
  // Half of the width, 2 units, is what a square cap adds beyond the end, so x = -1 is covered by
  // it and not by a butt cap.
  EXPECT_EQ(coverage(mesh.strokes[0], {-1, 0.5F}), 0);
  EXPECT_EQ(coverage(mesh.strokes[1], {-1, 0.5F}), 1);
  // With dashes of 5 on and 5 off the line is drawn from 0 to 5 and from 10 to 15, so x = 2 is in
  // a dash and x = 7 in a gap.
  EXPECT_EQ(coverage(mesh.strokes[2], {2, 0.5F}), 1);
  EXPECT_EQ(coverage(mesh.strokes[2], {7, 0.5F}), 0);
}

// How far `p` lies from the nearest edge of the polyline.
float distance_to_polyline(base::Vec2 p, const std::vector<base::Vec2>& line) {
  // Stays infinite for a line of fewer than two points, so such a result fails any distance check.
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const base::Vec2 a = line[i];
    const base::Vec2 b = line[i + 1];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    // `length` holds the squared length, which makes t a fraction of the edge, clamped to stay
    // between its ends. For p (3, 4) and the edge (0, 0) to (10, 0), t is 30 / 100 = 0.3 and the
    // distance 4. An edge of zero length uses its start instead of dividing by zero.
    const float t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0F, 1.0F) : 0.0F;
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

TEST(SimplifyContour, LeavesOutOnlyPointsTheToleranceDoesNotNeed) {
  constexpr float kTolerance = 0.25F;
  // A traced coastline: 0.05-unit steps with a wobble well inside the
  // tolerance, then a bay whose 2-unit swings must stay.
  std::vector<base::Vec2> coast;
  for (int i = 0; i <= 400; ++i) {
    coast.push_back({static_cast<float>(i) * 0.05F, 0.08F * static_cast<float>(std::sin(i * 0.7))});
  }
  // Starts from i = 1 because the first run already ends at x = 20. These 40 points make 441 in
  // all, of which 30 to 80 may remain.
  for (int i = 1; i <= 40; ++i) {
    coast.push_back({20.0F + static_cast<float>(i) * 0.5F, 2.0F * static_cast<float>(std::sin(i * 0.9))});
  }
  struct Case {
    const char* name;
    std::vector<base::Vec2> points;
    std::size_t at_most;   // points kept
    std::size_t at_least;
  };
  // The bounds are ranges so that the simplifier may choose other points of equal worth. For the
  // straight run 1 000 / 64 is about 16, and 20 leaves some room; the square and the zigzag must
  // keep everything.
  const std::vector<Case> cases{
      {"two points stay as they are", {{0, 0}, {5, 5}}, 2, 2},
      {"a straight run of 1 000 points keeps its ends and one point per 64",
       [] {
         std::vector<base::Vec2> line;
         for (int i = 0; i < 1000; ++i) line.push_back({static_cast<float>(i) * 0.01F, 0});
         return line;
       }(),
       20, 2},
      {"a square keeps its four corners", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, 4},
      {"a zigzag of one unit keeps every point", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}, 6, 6},
      {"the coastline loses its wobble and keeps its bay", coast, 80, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<base::Vec2> kept = internal::simplify_contour(c.points, kTolerance);
    EXPECT_LE(kept.size(), c.at_most);
    EXPECT_GE(kept.size(), c.at_least);
    ASSERT_GE(kept.size(), 2U);
    EXPECT_EQ(kept.front(), c.points.front());
    EXPECT_EQ(kept.back(), c.points.back());
    // Every point given stays within the tolerance of the outline kept, and
    // every point kept is one of those given.
    for (const base::Vec2 p : c.points) EXPECT_LE(distance_to_polyline(p, kept), kTolerance + 1e-5F);
    for (const base::Vec2 p : kept) EXPECT_NE(std::find(c.points.begin(), c.points.end(), p), c.points.end());
  }
  EXPECT_EQ(internal::simplify_contour(coast, 0.0F), coast) << "no tolerance, nothing left out";
}

TEST(Tessellate, AFinelySampledOutlineFillsWithFewTrianglesAndTheSameShape) {
  // A disc of radius 100 traced by 20 000 points, 0.03 units apart.
  std::vector<base::Vec2> traced;
  for (int i = 0; i < 20000; ++i) {
    const double angle = 2 * std::numbers::pi * i / 20000;
    traced.push_back({static_cast<float>(100 * std::cos(angle)), static_cast<float>(100 * std::sin(angle))});
  }
  const PathMesh mesh = tessellate::tessellate(filled({polygon(traced)}), 0.25F);
  // Keeping one point in 64, as on the straight run above, leaves about 313 of the 20 000, and a
  // simple polygon of n corners takes n - 2 triangles, so about 311. Without simplification there
  // would be 19 998.
  EXPECT_LT(mesh.fill.indices.size() / 3, 400U) << "the edges the tolerance needs, not one per point";
  for (int i = 0; i < 64; ++i) {
    const double angle = 2 * std::numbers::pi * (i + 0.5) / 64;
    const auto at = [&](double radius) {
      return base::Vec2{static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
    };
    SCOPED_TRACE(i);
    // The probes at 99.7 and 100.3 stand 0.3 from the circle, just more than the tolerance of
    // 0.25, so an outline that strays further than allowed fails on one side or the other.
    EXPECT_EQ(coverage(mesh.fill, at(99.7)), 1);
    EXPECT_EQ(coverage(mesh.fill, at(50)), 1);
    EXPECT_EQ(coverage(mesh.fill, at(100.3)), 0);
  }
}

TEST(Tessellator, ToleranceFollowsTheScale) {
  EXPECT_EQ(tolerance_for_scale(1.0F), 0.25F);
  EXPECT_EQ(tolerance_level(0.25F), -8);
  // 0.25 / 250 is exactly where the floor of 0.001 begins; at 1000 the quotient would be 0.00025
  // and the floor takes over. A scale of zero counts as 0.0001, giving 2500.
  EXPECT_EQ(tolerance_for_scale(250.0F), 0.001F);
  EXPECT_EQ(tolerance_for_scale(1000.0F), 0.001F);
  EXPECT_FLOAT_EQ(tolerance_for_scale(0.0F), 2500.0F);
  EXPECT_FLOAT_EQ(tolerance_for_scale(std::numeric_limits<float>::quiet_NaN()), 2500.0F);
  EXPECT_EQ(tolerance_level(std::numeric_limits<float>::quiet_NaN()), 0);
  // log2(0) is minus infinity, which must saturate rather than be cast.
  EXPECT_EQ(tolerance_level(0.0F), std::numeric_limits<std::int32_t>::min());
}

TEST(Tessellator, CachesByGeometryAndLevelAndStartsAfreshPast2048) {
  Tessellator tessellator;
  domain::Path path = filled({polygon({{0, 0}, {10, 0}, {10, 10}})});
  const auto first = tessellator.mesh(path, 1.0F);
  // The comparison is between pointers, so equality means the cached mesh itself came back. At
  // 1.05 the tolerance is about 0.238 and four times its log2 is about -8.3, which rounds to the
  // same -8; at 4.0 it is 0.0625 and the level is -16.
  EXPECT_EQ(tessellator.mesh(path, 1.05F), first);  // same quarter octave
  EXPECT_NE(tessellator.mesh(path, 4.0F), first);
  domain::Path recoloured = path;
  recoloured.fill = domain::Paint::one({0, 1, 0, 1});
  EXPECT_EQ(tessellator.mesh(recoloured, 1.0F), first);  // paints are not geometry

  Tessellator fresh;
  // Each i gives a triangle of another size and so a new key; repeated shapes would hit the cache
  // and not fill it.
  for (int i = 0; i < 2049; ++i) {
    const float x = static_cast<float>(i + 1);
    fresh.mesh(filled({polygon({{0, 0}, {x, 0}, {x, x}})}), 1.0F);
  }
  EXPECT_EQ(fresh.size(), 2049U);
  // This shape differs from all those before, so it is a miss; the miss empties the map and then
  // adds its own entry.
  fresh.mesh(filled({polygon({{0, 0}, {-1, 0}, {-1, -1}})}), 1.0F);
  EXPECT_EQ(fresh.size(), 1U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::paths
