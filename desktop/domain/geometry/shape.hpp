#pragma once
// `Shape`: the parametric shape a path node may carry — an ellipse (or an arc
// or ring sector of it), a regular polygon, a star or a line — from which
// the node's subpaths are generated for its size. `Shape::validate` is run
// before a shape is stored; `Shape::subpaths` builds the geometry.

#include <cstdint>
#include <variant>
#include <vector>

#include "base/error/error.hpp"
#include "base/math/vec2.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/geometry/subpath.hpp"

namespace florn::domain {

struct Shape {
  // An ellipse inscribed in the box, or an arc or ring sector of it. Angles
  // in degrees, clockwise from the positive x axis; `ratio` is the inner
  // radius as a fraction of the outer (0: no hole).
  struct Ellipse {
    float start = 0.0F;
    float sweep = 360.0F;
    float ratio = 0.0F;

    friend bool operator==(const Ellipse&, const Ellipse&) = default;
  };
  // A regular polygon inscribed in the box, corners rounded with `radius`.
  struct Polygon {
    std::uint32_t sides = 3;
    float radius = 0.0F;

    friend bool operator==(const Polygon&, const Polygon&) = default;
  };
  // A star inscribed in the box; `ratio` places the inner vertices as a
  // fraction of the outer radius.
  struct Star {
    std::uint32_t points = 5;
    float ratio = 0.5F;

    friend bool operator==(const Star&, const Star&) = default;
  };
  // A straight line across the box, top left to bottom right.
  struct Line {
    friend bool operator==(const Line&, const Line&) = default;
  };

  // The kinds in their stored order: "ellipse", "polygon", "star", "line".
  using Kind = std::variant<Ellipse, Polygon, Star, Line>;

  // The fewest and most polygon sides and star points.
  static constexpr std::uint32_t min_corners = 3;
  static constexpr std::uint32_t max_corners = 60;

  Kind kind;

  // Nothing when every parameter is in range; otherwise `ShapeOutOfRange`
  // naming the first parameter out of range, in field order.
  [[nodiscard]] base::Result<void, SceneError> validate() const;

  // The shape's subpaths for a box of `size` (x the width, y the height) at
  // the origin. A negative or non-finite extent counts as 0; an invalid shape
  // yields no subpaths.
  [[nodiscard]] std::vector<Subpath> subpaths(base::Vec2 size) const;

  friend bool operator==(const Shape&, const Shape&) = default;
};

}  // namespace florn::domain
