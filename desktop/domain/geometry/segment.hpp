#pragma once
// `Segment`: one piece of a subpath — a straight line, a quadratic or a cubic
// Bézier curve. A segment starts where the previous one ended (the first at
// its subpath's start), so it stores only the points after its start. Its
// hull points serve bounds, its tangents serve stroke joins.

#include <optional>
#include <variant>
#include <vector>

#include "base/math/vec2.hpp"

namespace florn::domain {

// A segment's unit direction where it leaves its start and where it arrives
// at its end.
struct SegmentTangents {
  base::Vec2 start;
  base::Vec2 end;
};

struct Segment {
  struct Line {
    base::Vec2 to;

    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Quadratic {
    base::Vec2 control;
    base::Vec2 to;

    friend bool operator==(const Quadratic&, const Quadratic&) = default;
  };
  struct Cubic {
    base::Vec2 control1;
    base::Vec2 control2;
    base::Vec2 to;

    friend bool operator==(const Cubic&, const Cubic&) = default;
  };

  // The kinds in their stored order: "line", "quadratic", "cubic".
  using Kind = std::variant<Line, Quadratic, Cubic>;

  Kind kind;

  // The end point.
  [[nodiscard]] base::Vec2 to() const;

  // The points that bound the segment apart from its start, in stored order:
  // [to], [control, to] or [control1, control2, to].
  [[nodiscard]] std::vector<base::Vec2> hull_points() const;
  // Calls `visit(point)` for each of the same points, in the same order,
  // without gathering them.
  template <typename Visit>
  void for_each_hull_point(Visit&& visit) const {
    if (const Line* line = std::get_if<Line>(&kind)) {
      visit(line->to);
    } else if (const Quadratic* quadratic = std::get_if<Quadratic>(&kind)) {
      visit(quadratic->control);
      visit(quadratic->to);
    } else {
      const Cubic& cubic = std::get<Cubic>(kind);
      visit(cubic.control1);
      visit(cubic.control2);
      visit(cubic.to);
    }
  }

  // The start and end tangents of the segment drawn from `from`, both unit
  // vectors. A degenerate control point falls back to the next point that
  // differs; a segment of zero length yields none.
  [[nodiscard]] std::optional<SegmentTangents> tangents(base::Vec2 from) const;

  friend bool operator==(const Segment&, const Segment&) = default;
};

}  // namespace florn::domain
