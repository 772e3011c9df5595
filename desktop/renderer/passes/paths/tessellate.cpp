/*
 * Turns a path's fill and strokes into triangle meshes. `tessellate` drops subpaths without
 * segments, flattens the rest to points within the tolerance, and triangulates the fill by the
 * path's own rule. Centred strokes are outlined, after dashing if they have dashes, while inside
 * and outside strokes are first computed as a region and then filled. A triangulation that fails
 * is logged and leaves an empty mesh for that fill or stroke alone, so the rest of the path still
 * draws.
 */
#include "renderer/passes/paths/tessellate.hpp"

#include <cmath>
#include <spdlog/spdlog.h>

#include "domain/geometry/dash.hpp"
#include "domain/geometry/flatten.hpp"
#include "domain/geometry/region.hpp"
#include "domain/geometry/stroke_band.hpp"
#include "renderer/passes/paths/internal/glu_fill.hpp"
#include "renderer/passes/paths/internal/simplify_contour.hpp"
#include "renderer/passes/paths/internal/stroker.hpp"

namespace florn::renderer::paths {

namespace {

// The fill's contours with the points the tolerance does not need left out.
std::vector<Contour> simplified(std::vector<Contour> contours, float tolerance) {
  for (Contour& contour : contours) contour.points = internal::simplify_contour(contour.points, tolerance);
  return contours;
}

// The spans borrow the contours' points, so the contours must outlive them and stay unchanged.
std::vector<std::span<const base::Vec2>> point_spans(std::span<const Contour> contours) {
  std::vector<std::span<const base::Vec2>> spans;
  spans.reserve(contours.size());
  for (const Contour& contour : contours) spans.emplace_back(contour.points);
  return spans;
}

double miter_limit_of(const domain::Stroke& stroke) {
  // The stroker needs a limit of at least 1; NaN counts as 1 too.
  return stroke.miter_limit >= 1.0F ? static_cast<double>(stroke.miter_limit) : 1.0;
}

TriangleMesh stroke_band_mesh(const std::vector<domain::Subpath>& subpaths, const domain::Stroke& stroke,
                              float tolerance) {
  const bool inside = stroke.alignment == domain::StrokeAlignment::Inside;
  auto band = domain::region::stroke_band(subpaths, inside, stroke.join, stroke.width, tolerance,
                                          2.0 * miter_limit_of(stroke));
  if (!band) {
    spdlog::debug("no stroke band for this path; skipping its stroke");
    return {};
  }
  const std::vector<domain::Subpath> rings = domain::region::to_subpaths(*band);
  const std::optional<TessPath> path = build_path(rings);
  if (!path) return {};
  const std::vector<Contour> contours = flatten_path(*path, tolerance);
  // Filled by even-odd, so a ring nested inside another leaves a hole whichever way the two run.
  std::optional<TriangleMesh> mesh = fill_contours(contours, false);
  if (!mesh) {
    spdlog::debug("stroke band tessellation failed; skipping this path's stroke");
    return {};
  }
  return std::move(*mesh);
}

TriangleMesh stroke_mesh(const TessPath& path, const std::vector<domain::Subpath>& subpaths,
                         const domain::Stroke& stroke, float tolerance) {
  // The finite test rejects NaN and infinity; the second rejects zero and negative widths.
  if (!std::isfinite(stroke.width) || !(stroke.width > 0.0F)) return {};
  if (stroke.alignment != domain::StrokeAlignment::Center) return stroke_band_mesh(subpaths, stroke, tolerance);
  if (stroke.dashes.empty()) return tessellate_stroke(path, stroke, tolerance);
  const std::vector<domain::Subpath> dashes =
      domain::region::dash(subpaths, stroke.dashes, stroke.dash_offset, tolerance);
  // Dashing may leave nothing to draw, in which case `build_path` returns no path and the stroke
  // stays empty.
  const std::optional<TessPath> dashed = build_path(dashes);
  if (!dashed) return {};
  return tessellate_stroke(*dashed, stroke, tolerance);
}

}  // namespace

// Returns nothing when no subpath has segments, so a `TessPath` from here holds at least one
// subpath and none without segments.
std::optional<TessPath> build_path(std::span<const domain::Subpath> subpaths) {
  TessPath path;
  for (const domain::Subpath& subpath : subpaths) {
    if (!subpath.segments.empty()) path.subpaths.push_back(subpath);
  }
  if (path.subpaths.empty()) return std::nullopt;
  return path;
}

std::vector<Contour> flatten_path(const TessPath& path, float tolerance) {
  std::vector<Contour> contours;
  contours.reserve(path.subpaths.size());
  for (const domain::Subpath& subpath : path.subpaths) {
    Contour contour;
    // The stroker needs to know whether the ends meet, so the flag travels with the points.
    contour.closed = subpath.closed;
    const auto points = domain::region::polyline(subpath, tolerance);
    contour.points.reserve(points.size());
    for (const auto& p : points) contour.points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    contours.push_back(std::move(contour));
  }
  return contours;
}

std::optional<TriangleMesh> fill_contours(std::span<const Contour> contours, bool nonzero) {
  return internal::glu_fill(point_spans(contours), nonzero);
}

TriangleMesh tessellate_stroke(const TessPath& path, const domain::Stroke& stroke, float tolerance) {
  const std::vector<Contour> contours = flatten_path(path, tolerance);
  const internal::StrokeStyle style{stroke.width, stroke.cap, stroke.join, miter_limit_of(stroke), tolerance};
  const std::vector<std::vector<base::Vec2>> pieces = internal::stroke_outline(contours, style);
  std::vector<std::span<const base::Vec2>> spans(pieces.begin(), pieces.end());
  // The nonzero rule counts overlapping pieces once, so a translucent stroke keeps one even alpha
  // where it joins or crosses itself.
  std::optional<TriangleMesh> mesh = internal::glu_fill(spans, true);
  if (!mesh) {
    spdlog::debug("stroke tessellation failed; skipping this path's stroke");
    return {};
  }
  return std::move(*mesh);
}

namespace tessellate {

PathMesh tessellate(const domain::Path& geometry, float tolerance) {
  const std::optional<TessPath> path = build_path(geometry.subpaths);
  if (!path) return {};
  PathMesh result;
  if (!geometry.fill.empty()) {
    // Only the fill uses simplified contours; strokes flatten the path again and keep all of its
    // points.
    const std::vector<Contour> contours = simplified(flatten_path(*path, tolerance), tolerance);
    std::optional<TriangleMesh> fill = fill_contours(contours, geometry.nonzero);
    if (fill) {
      result.fill = std::move(*fill);
    } else {
      spdlog::debug("fill tessellation failed; skipping this path's fill");
    }
  }
  result.strokes.reserve(geometry.strokes.size());
  for (const domain::Stroke& stroke : geometry.strokes) {
    // Adds an entry even when the mesh is empty. Skipping one would pair every later stroke with
    // the wrong paints, because `add_item` matches them by position.
    result.strokes.push_back(stroke_mesh(*path, geometry.subpaths, stroke, tolerance));
  }
  return result;
}

}  // namespace tessellate

}  // namespace florn::renderer::paths
