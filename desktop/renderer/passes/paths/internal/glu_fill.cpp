/*
 * Fills contours by feeding their points to a GLU tessellator and collecting the triangles its
 * callbacks report. A `FillState` on the stack is passed as polygon data, so each callback reaches
 * the mesh and the failure flag through its last argument. Input points and the crossings GLU adds
 * share one position list, and GLU carries only indices into it. The mesh is complete only once
 * `gluTessEndPolygon` has returned, which is why the result is checked after it.
 */
#include "renderer/passes/paths/internal/glu_fill.hpp"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <memory>
#include <cstdint>
#include <deque>

namespace florn::renderer::paths::internal {

namespace {

// Vertex data handed to GLU is the vertex index as a pointer-sized number.
struct FillState {
  // GLU keeps the pointers given to `gluTessVertex` until the polygon ends; a vector could move
  // earlier points as it grows, a deque's `emplace_back` does not.
  std::deque<std::array<GLdouble, 3>> coords;  // stable addresses for GLU
  TriangleMesh mesh;
  bool failed = false;
};

void* as_data(std::size_t index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)); }

void on_begin(GLenum, void*) {}
// Does nothing, yet must stay registered: with an edge-flag callback GLU emits separate triangles
// rather than fans or strips, so `on_vertex` can append indices as they come.
void on_edge_flag(GLboolean, void*) {}
void on_end(void*) {}

void on_vertex(void* vertex, void* state_ptr) {
  auto* state = static_cast<FillState*>(state_ptr);
  state->mesh.indices.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(vertex)));
}

// Gives a crossing its own vertex at the end of the position list. With 8 positions stored it
// becomes index 8, which GLU later hands to `on_vertex`. The weights go unused because a vertex
// has no attribute but its position.
void on_combine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weights*/[4], void** out, void* state_ptr) {
  auto* state = static_cast<FillState*>(state_ptr);
  const std::size_t index = state->mesh.positions.size();
  state->mesh.positions.push_back({static_cast<float>(coords[0]), static_cast<float>(coords[1])});
  *out = as_data(index);
}

void on_error(GLenum, void* state_ptr) { static_cast<FillState*>(state_ptr)->failed = true; }

using Callback = void (*)();

template <typename F>
Callback callback(F f) {
  // The cast erases the signature, so the compiler cannot check it: each function must match the
  // parameters GLU documents for its `_DATA` callback.
  return reinterpret_cast<Callback>(f);
}

struct TessDeleter {
  void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

}  // namespace

std::optional<TriangleMesh> glu_fill(std::span<const std::span<const base::Vec2>> contours, bool nonzero) {
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return std::nullopt;
  FillState state;
  state.mesh.positions.reserve(512);
  state.mesh.indices.reserve(1024);
  GLUtesselator* t = tess.get();
  gluTessCallback(t, GLU_TESS_BEGIN_DATA, callback(&on_begin));
  gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, callback(&on_edge_flag));
  gluTessCallback(t, GLU_TESS_VERTEX_DATA, callback(&on_vertex));
  gluTessCallback(t, GLU_TESS_END_DATA, callback(&on_end));
  gluTessCallback(t, GLU_TESS_COMBINE_DATA, callback(&on_combine));
  gluTessCallback(t, GLU_TESS_ERROR_DATA, callback(&on_error));
  gluTessProperty(t, GLU_TESS_WINDING_RULE, nonzero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  // The points all lie in z = 0; giving the normal spares GLU from estimating one and fixes the
  // orientation of the triangles.
  gluTessNormal(t, 0.0, 0.0, 1.0);

  // GLU's sweep cannot order non-finite points.
  for (const std::span<const base::Vec2> contour : contours) {
    for (const base::Vec2 p : contour) {
      // Returning here is still before `gluTessBeginPolygon`, and the unique pointer frees the
      // tessellator.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    }
  }
  gluTessBeginPolygon(t, &state);
  for (const std::span<const base::Vec2> contour : contours) {
    // Fewer than three points enclose no area, so the contour adds neither positions nor indices.
    if (contour.size() < 3) continue;
    gluTessBeginContour(t);
    for (const base::Vec2 p : contour) {
      const std::size_t index = state.mesh.positions.size();
      state.mesh.positions.push_back(p);
      std::array<GLdouble, 3>& c = state.coords.emplace_back(std::array<GLdouble, 3>{p.x, p.y, 0.0});
      gluTessVertex(t, c.data(), as_data(index));
    }
    gluTessEndContour(t);
  }
  gluTessEndPolygon(t);
  // No indices at all passes this test, so empty input gives an empty mesh, not `nullopt`.
  if (state.failed || state.mesh.indices.size() % 3 != 0) return std::nullopt;
  return std::move(state.mesh);
}

}  // namespace florn::renderer::paths::internal
