#pragma once
// `Path`: the payload of a path node — its subpaths, fill and strokes, and
// the parametric shape they may be generated from — with the two geometric
// questions asked of it: how far its strokes reach beyond the outline
// (`Path::stroke_outset`) and the exact bounds of its curves
// (`Path::local_bounds`).

#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/paint/paint.hpp"
#include "domain/geometry/segment.hpp"
#include "domain/geometry/shape.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain {

struct Path {
  std::optional<Shape> shape;
  std::optional<base::Vec2> shape_size;  // the box the shape is drawn in
  std::vector<Stroke> strokes;
  std::vector<Subpath> subpaths;
  std::vector<Paint> fill;
  bool nonzero = true;  // true: non-zero winding fill; false: even-odd

  // How far the strokes reach outside the outline, counting square caps and
  // the miter joins that are drawn: the largest over the strokes of
  // `Stroke::outset` times the largest cap or miter factor. 0 without strokes.
  [[nodiscard]] float stroke_outset() const;

  // The exact bounds of the curves (not of their control points). Subpaths
  // without segments do not count, not even their start; none when nothing
  // counts.
  [[nodiscard]] std::optional<Bounds> local_bounds() const;

  friend bool operator==(const Path&, const Path&) = default;
};

}  // namespace florn::domain
