// Path tessellation: 1 000 generated paths (curved outlines, self-crossing
// stars and one 20 000-point contour), fills only, through
// `tessellate::tessellate` beside GLU's tessellator driven directly on the
// same flattened contours; what one centred stroke adds; and a
// `Tessellator::mesh` hit beside a miss on a 100-segment path.

#include <benchmark/benchmark.h>

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <vector>

#include "renderer/passes/paths/tessellate.hpp"
#include "renderer/passes/paths/tessellator.hpp"

namespace {

using namespace florn;
using domain::Segment;
using domain::Subpath;

// Times fills over one lazily built set of paths shared by the first three benchmarks. The project
// side is handed the curved paths inside its loop, while the GLU side flattens them before its
// clock starts and times only the calls into GLU, with the callbacks collecting indices. Both
// sides use this one tolerance, because a different value would give them contours of different
// point counts and the times would not compare. The hit and miss pair works on a separate single
// path.
constexpr float kTolerance = 0.25F;

Subpath blob(float cx, float cy, float r, int lobes) {
  Subpath s;
  const int n = 8;
  s.start = {cx + r, cy};
  s.closed = true;
  for (int i = 1; i <= n; ++i) {
    const double a0 = 2 * std::numbers::pi * (i - 1) / n;
    const double a1 = 2 * std::numbers::pi * i / n;
    const float wobble = 1.0F + 0.2F * static_cast<float>(std::sin(lobes * a1));
    const float k = 0.55F * r / 2;
    const base::Vec2 p0{cx + r * static_cast<float>(std::cos(a0)), cy + r * static_cast<float>(std::sin(a0))};
    const base::Vec2 p1{cx + r * wobble * static_cast<float>(std::cos(a1)),
                        cy + r * wobble * static_cast<float>(std::sin(a1))};
    s.segments.push_back({Segment::Cubic{{p0.x - k * static_cast<float>(std::sin(a0)), p0.y + k * static_cast<float>(std::cos(a0))},
                                         {p1.x + k * static_cast<float>(std::sin(a1)), p1.y - k * static_cast<float>(std::cos(a1))},
                                         p1}});
  }
  return s;
}

// Joins every (points / 2)-th point of a circle: 7 points give a step of 3, so the outline crosses
// itself. The count has to be odd. With 6 the step would be 3 and the outline would bounce between
// two opposite points.
Subpath star(float cx, float cy, float r, int points) {
  std::vector<base::Vec2> pts;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * std::numbers::pi * i * (points / 2) / points;
    pts.push_back({cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
  }
  return Subpath::polyline(pts, true);
}

// The radius swings between 460 and 540 in 37 waves. It stays positive while the angle only grows,
// so the contour has many points but no crossings.
Subpath long_contour(int n) {
  std::vector<base::Vec2> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = 500 + 40 * std::sin(37 * a);
    pts.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
  }
  return Subpath::polyline(pts, true);
}

std::vector<domain::Path> generated_paths() {
  std::vector<domain::Path> paths;
  for (int i = 0; i < 999; ++i) {
    domain::Path p;
    p.fill = domain::Paint::one({1, 0, 0, 1});
    // Even i gives a blob with 3 to 7 lobes, odd i a star. For odd i, i % 4 is 1 or 3, so the
    // stars have 7 or 11 points: i = 1 gives 7 points at radius 31, i = 3 gives 11 at radius 33.
    p.subpaths = {i % 2 == 0 ? blob(0, 0, 20.0F + static_cast<float>(i % 50), 3 + i % 5)
                             : star(0, 0, 30.0F + static_cast<float>(i % 40), 5 + 2 * (i % 4))};
    paths.push_back(std::move(p));
  }
  domain::Path big;
  big.fill = domain::Paint::one({1, 0, 0, 1});
  big.subpaths = {long_contour(20000)};
  paths.push_back(std::move(big));
  return paths;
}

// Built on the first call and constant afterwards, so an index into this list means the same path
// in every benchmark.
const std::vector<domain::Path>& paths() {
  static const std::vector<domain::Path> all = generated_paths();
  return all;
}

// ---------------------------------------------------------------------------
// GLU driven directly: triangles only, crossings combined, no other work.

struct Direct {
  // GLU is handed pointers into these elements while the polygon is still open. A deque leaves its
  // elements in place as it grows at the end; a vector would move them and leave those pointers
  // dangling.
  std::deque<std::array<GLdouble, 3>> coords;
  std::vector<std::uint32_t> indices;
  // Equals coords.size() between calls: each coordinate pushed, input or crossing, takes one
  // number.
  std::uint32_t next = 0;
};

// The vertex pointer is not an address but the index cast to one, so it must never be
// dereferenced. Index 0 arrives as a null pointer and is valid.
void direct_vertex(void* v, void* d) {
  static_cast<Direct*>(d)->indices.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v)));
}
// Called where contours cross or vertices merge. The new point is numbered after those already
// added: a star with inputs 0 to 6 gets 7 for its first one. The neighbours and weights are
// ignored because the vertices carry nothing but a position.
void direct_combine(GLdouble c[3], void*[4], GLfloat[4], void** out, void* d) {
  auto* direct = static_cast<Direct*>(d);
  direct->coords.push_back({c[0], c[1], 0});
  *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(direct->next++));
}
void direct_begin(GLenum, void*) {}
// Empty, but registering it matters: with an edge flag callback set, GLU emits separate triangles
// only, never fans or strips. That is why direct_begin can ignore the primitive type and the
// indices read as plain triples.
void direct_edge(GLboolean, void*) {}
void direct_end(void*) {}
void direct_error(GLenum, void*) {}

std::size_t glu_direct(GLUtesselator* t, const std::vector<renderer::paths::Contour>& contours, bool nonzero) {
  Direct d;
  // Set for each path, since the tessellator is shared and would otherwise keep the previous
  // path's rule.
  gluTessProperty(t, GLU_TESS_WINDING_RULE, nonzero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gluTessBeginPolygon(t, &d);
  for (const auto& contour : contours) {
    gluTessBeginContour(t);
    for (const base::Vec2 p : contour.points) {
      auto& c = d.coords.emplace_back(std::array<GLdouble, 3>{p.x, p.y, 0});
      gluTessVertex(t, c.data(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(d.next++)));
    }
    gluTessEndContour(t);
  }
  // The sweep runs here and calls back into d, so d and its coordinates must live until this
  // returns.
  gluTessEndPolygon(t);
  return d.indices.size();
}

void BM_TessellateFills(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t triangles = 0;
    // Despite the variable's name, this sums indices, three to a triangle.
    for (const domain::Path& p : paths()) triangles += renderer::paths::tessellate::tessellate(p, kTolerance).fill.indices.size();
    benchmark::DoNotOptimize(triangles);
  }
}
BENCHMARK(BM_TessellateFills)->Unit(benchmark::kMillisecond);

void BM_GluDirectFills(benchmark::State& state) {
  std::vector<std::vector<renderer::paths::Contour>> flattened;
  for (const domain::Path& p : paths()) {
    flattened.push_back(renderer::paths::flatten_path(*renderer::paths::build_path(p.subpaths), kTolerance));
  }
  // One tessellator serves all paths and iterations, so creating it is not timed.
  GLUtesselator* t = gluNewTess();
  using Callback = void (*)();
  // The _DATA variants hand each callback the pointer given to gluTessBeginPolygon, which is how
  // they reach Direct without a global.
  gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&direct_begin));
  gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&direct_edge));
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&direct_vertex));
  gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&direct_end));
  gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&direct_combine));
  gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&direct_error));
  // The contours lie in the z = 0 plane. Giving the normal spares GLU from working one out for
  // each polygon.
  gluTessNormal(t, 0, 0, 1);
  for (auto _ : state) {
    std::size_t triangles = 0;
    // flattened was filled in the order of paths(), so index i pairs a contour set with its own
    // winding rule.
    for (std::size_t i = 0; i < flattened.size(); ++i) triangles += glu_direct(t, flattened[i], paths()[i].nonzero);
    benchmark::DoNotOptimize(triangles);
  }
  gluDeleteTess(t);
}
BENCHMARK(BM_GluDirectFills)->Unit(benchmark::kMillisecond);

void BM_TessellateFillsAndOneStroke(benchmark::State& state) {
  // A copy, because the shared list is const and must stay without strokes for the fill
  // benchmarks.
  std::vector<domain::Path> stroked = paths();
  for (domain::Path& p : stroked) p.strokes = {domain::Stroke::solid({0, 0, 0, 1}, 2)};
  for (auto _ : state) {
    std::size_t triangles = 0;
    for (const domain::Path& p : stroked) {
      const auto mesh = renderer::paths::tessellate::tessellate(p, kTolerance);
      triangles += mesh.fill.indices.size() + mesh.strokes[0].indices.size();
    }
    benchmark::DoNotOptimize(triangles);
  }
}
BENCHMARK(BM_TessellateFillsAndOneStroke)->Unit(benchmark::kMillisecond);

// A closed outline of 100 cubic segments.
domain::Path hundred_segments() {
  domain::Path p;
  p.fill = domain::Paint::one({1, 0, 0, 1});
  Subpath s;
  s.closed = true;
  s.start = {100, 0};
  for (int i = 1; i <= 100; ++i) {
    const double a0 = 2 * std::numbers::pi * (i - 1) / 100;
    const double a1 = 2 * std::numbers::pi * i / 100;
    // Odd ends sit at radius 80 and even ones at 100, so the hundredth end returns to the start at
    // (100, 0).
    const float r1 = i % 2 == 0 ? 100.0F : 80.0F;
    const auto at = [](double a, float r) {
      return base::Vec2{r * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(a))};
    };
    // A segment spans about 0.063 radians, so handles moved in by 0.02 from each end keep their
    // order along the outline.
    s.segments.push_back({Segment::Cubic{at(a0 + 0.02, 110), at(a1 - 0.02, 70), at(a1, r1)}});
  }
  p.subpaths = {s};
  return p;
}

void BM_TessellatorMiss(benchmark::State& state) {
  const domain::Path p = hundred_segments();
  for (auto _ : state) {
    // A new object each iteration finds nothing cached; its construction and destruction are timed
    // too.
    renderer::paths::Tessellator fresh;
    benchmark::DoNotOptimize(fresh.mesh(p, 1.0F));
  }
}
BENCHMARK(BM_TessellatorMiss)->Unit(benchmark::kMicrosecond);

void BM_TessellatorHit(benchmark::State& state) {
  const domain::Path p = hundred_segments();
  renderer::paths::Tessellator cache;
  // Fills the cache before the clock starts, with the same path and scale argument as the loop.
  cache.mesh(p, 1.0F);
  for (auto _ : state) benchmark::DoNotOptimize(cache.mesh(p, 1.0F));
}
BENCHMARK(BM_TessellatorHit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
