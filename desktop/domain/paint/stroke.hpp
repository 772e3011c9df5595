#pragma once
// `Stroke`: paints laid along a node's outline, with width, alignment, caps,
// joins and dashes, and how far strokes reach beyond the outline. A node's
// strokes form a stack, index 0 at the bottom. A stroke has no validity check
// of its own: the stroke edit checks width, miter limit, dashes and count.

#include <span>
#include <vector>

#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::domain {

enum class StrokeAlignment { Inside, Center, Outside };
enum class StrokeCap { Butt, Round, Square };
enum class StrokeJoin { Miter, Round, Bevel };

struct Stroke {
  std::vector<Paint> paints;
  float width = 0.0F;
  StrokeAlignment alignment = StrokeAlignment::Center;
  StrokeCap cap = StrokeCap::Butt;
  StrokeJoin join = StrokeJoin::Miter;
  float miter_limit = 4.0F;
  std::vector<float> dashes;  // empty: a solid stroke
  float dash_offset = 0.0F;

  // One enabled solid paint of `color`, `width` as given, centre-aligned,
  // butt caps, miter joins with limit 4, no dashes.
  [[nodiscard]] static Stroke solid(Rgba color, float width);

  // How far the stroke reaches outside the outline, joins and caps ignored:
  // the width for Outside, half of it for Center, 0 for Inside. A stroke with
  // no enabled paint reaches nowhere; a NaN, infinite or negative width
  // counts as 0.
  [[nodiscard]] float outset() const;

  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// The largest `Stroke::outset` of the list; 0 for an empty list.
[[nodiscard]] float strokes_outset(std::span<const Stroke> strokes);

}  // namespace florn::domain
