/*
 * Measures how far a path's strokes reach past its outline and finds the bounding box of its
 * curves. Both walk subpaths with a running current point, because a segment holds its end but not
 * its start. The stroke side keeps one growing factor, raised by caps and by miters within the
 * limit, and multiplies it by the stroke's outset. The bounds side takes in segment ends plus the
 * points where a curve turns on x or y, with parameters solved in double and points evaluated in
 * float.
 */
#include "domain/geometry/path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/math/float_ops.hpp"

namespace florn::domain {

namespace {

using base::Vec2;

// ---------------------------------------------------------------------------
// Stroke reach

// √2: how far a square cap's corner sticks out beyond half the width.
constexpr float square_cap_factor = 1.4142135F;
// At or below this, a joint's miter is unbounded (the segments double back).
constexpr float flattest_joint = 1.1920929e-7F;

bool is_zero_vector(Vec2 v) { return v.x == 0.0F && v.y == 0.0F; }

// Raises a factor to the miter ratio of the joints it is shown, counting
// only miters within the limit.
class MiterReach {
 public:
  explicit MiterReach(float limit) : limit_(limit) {}

  float factor() const { return factor_; }

  void raise_to(float factor) { factor_ = base::max_ignoring_nan(factor_, factor); }

  // The joint where a segment arriving along `a` continues along `b`.
  void joint(Vec2 a, Vec2 b) {
    // With unit tangents d is the cosine of the turn and s that of half the turn, so 1 / s is the
    // miter ratio. A right-angle turn has d = 0, s ≈ 0.7071 and m ≈ 1.414; doubling back has d =
    // −1, s = 0 and an infinite m. The clamp absorbs dot products rounded just past ±1.
    const float d = std::clamp(a.dot(b), -1.0F, 1.0F);
    const float s = std::sqrt(std::max((1.0F + d) * 0.5F, 0.0F));
    const float m = s <= flattest_joint ? std::numeric_limits<float>::infinity() : 1.0F / s;
    // An infinite m passes only an infinite limit, and a NaN m fails the comparison and leaves the
    // factor alone.
    if (m <= limit_) raise_to(m);
  }

  // Every joint of `subpath`, its closing joints included when closed.
  // Segments without tangents are skipped and do not break the chain.
  void subpath(const Subpath& subpath) {
    Vec2 current = subpath.start;
    std::optional<Vec2> first_start;
    Vec2 last_end{};
    for (const Segment& segment : subpath.segments) {
      const std::optional<SegmentTangents> tangents = segment.tangents(current);
      // Advances before the skip below, since the next segment starts here even when this one has
      // no tangents.
      current = segment.to();
      if (!tangents) continue;
      if (first_start) {
        joint(last_end, tangents->start);
      } else {
        first_start = tangents->start;
      }
      last_end = tangents->end;
    }
    if (!subpath.closed || !first_start) return;
    // A closed contour whose last anchor differs from its start has an unstored straight edge,
    // which adds a joint at both of its ends; one that already returns to its start has a single
    // joint there.
    const Vec2 closing = base::normalize_or_zero(subpath.start - current);
    if (is_zero_vector(closing)) {
      joint(last_end, *first_start);
      return;
    }
    joint(last_end, closing);
    joint(closing, *first_start);
  }

 private:
  float limit_;
  float factor_ = 1.0F;
};

// Round and bevel joins stay within half the width; only miters reach out.
bool draws_miters(StrokeJoin join) {
  switch (join) {
    case StrokeJoin::Miter:
      return true;
    case StrokeJoin::Round:
    case StrokeJoin::Bevel:
      return false;
  }
  std::unreachable();
}

float stroke_reach(const Stroke& stroke, std::span<const Subpath> subpaths) {
  const float base_outset = stroke.outset();
  // Leaving early on a zero outset also avoids multiplying 0 by an infinite factor, which would
  // give NaN.
  if (subpaths.empty() || base_outset == 0.0F) return base_outset;

  const float miter_limit = base::max_ignoring_nan(stroke.miter_limit, 1.0F);
  MiterReach reach(2.0F * miter_limit);
  const float cap = stroke.cap == StrokeCap::Square ? square_cap_factor : 1.0F;
  // Dashing gives every dash two caps, on closed subpaths too.
  const bool dashed = !stroke.dashes.empty();
  for (const Subpath& subpath : subpaths) {
    if (!subpath.segments.empty() && (!subpath.closed || dashed)) reach.raise_to(cap);
  }
  if (draws_miters(stroke.join)) {
    for (const Subpath& subpath : subpaths) reach.subpath(subpath);
  }
  // An outset of 5 with square caps and no larger miter gives about 7.07.
  return base_outset * reach.factor();
}

// ---------------------------------------------------------------------------
// Curve bounds

class BoundsBuilder {
 public:
  void include(Vec2 point) {
    min_x_ = base::min_ignoring_nan(min_x_, point.x);
    min_y_ = base::min_ignoring_nan(min_y_, point.y);
    max_x_ = base::max_ignoring_nan(max_x_, point.x);
    max_y_ = base::max_ignoring_nan(max_y_, point.y);
  }

  std::optional<Bounds> finish() const {
    // The limits start inverted, so without a usable point the minimum stays above the maximum and
    // there is no box; a single point gives a box of zero size.
    if (!(min_x_ <= max_x_) || !(min_y_ <= max_y_)) return std::nullopt;
    return Bounds{.min_x = min_x_, .min_y = min_y_, .max_x = max_x_, .max_y = max_y_};
  }

 private:
  float min_x_ = std::numeric_limits<float>::infinity();
  float min_y_ = std::numeric_limits<float>::infinity();
  float max_x_ = -std::numeric_limits<float>::infinity();
  float max_y_ = -std::numeric_limits<float>::infinity();
};

bool strictly_inside_unit(double t) { return t > 0.0 && t < 1.0; }

Vec2 quadratic_at(Vec2 p0, Vec2 c, Vec2 p2, float t) {
  const float u = 1.0F - t;
  const float w0 = u * u;
  const float w1 = 2.0F * t * u;
  const float w2 = t * t;
  return Vec2{w0 * p0.x + w1 * c.x + w2 * p2.x, w0 * p0.y + w1 * c.y + w2 * p2.y};
}

Vec2 cubic_at(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, float t) {
  const float u = 1.0F - t;
  const float w0 = u * u * u;
  const float w1 = 3.0F * u * u * t;
  const float w2 = 3.0F * u * t * t;
  const float w3 = t * t * t;
  return Vec2{w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x,
              w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y};
}

// The parameter of a quadratic's extreme on one axis, when inside (0, 1).
std::optional<double> quadratic_extreme(float p0, float c, float p2) {
  // The derivative is linear and vanishes at (p0 − c) / (p0 − 2c + p2); for 0, 10, 0 that is −10 /
  // −20 = 0.5. A zero denominator means a constant slope, so no turn.
  const double denominator = double{p0} - 2.0 * double{c} + double{p2};
  if (denominator == 0.0) return std::nullopt;
  const double t = (double{p0} - double{c}) / denominator;
  if (!strictly_inside_unit(t)) return std::nullopt;
  return t;
}

// The parameters of a cubic's extremes on one axis: the roots of its
// derivative a·t² + b·t + k inside (0, 1).
template <typename Found>
void cubic_extremes(float p0, float c1, float c2, float p3, Found found) {
  // These are the coefficients of a third of the derivative, which has the same roots. For 0, 10,
  // 10, 0 they are a = 0, b = −20 and k = 10, so the linear case below offers t = 0.5.
  const double a = -double{p0} + 3.0 * double{c1} - 3.0 * double{c2} + double{p3};
  const double b = 2.0 * (double{p0} - 2.0 * double{c1} + double{c2});
  const double k = double{c1} - double{p0};
  const auto offer = [&](double t) {
    if (strictly_inside_unit(t)) found(t);
  };
  if (a == 0.0) {
    if (b != 0.0) offer(-k / b);
    return;
  }
  const double disc = std::fma(b, b, -4.0 * a * k);
  if (disc < 0.0) return;
  if (disc == 0.0) {
    offer(-b / (2.0 * a));
    return;
  }
  const double root = std::sqrt(disc);
  // Adding numbers of equal sign avoids the cancellation of the textbook formula when b² dwarfs
  // 4ak. The other root is k / q because the roots' product is k / a.
  const double q = -0.5 * (b + std::copysign(root, b));
  if (q == 0.0) {
    offer((root - b) / (2.0 * a));
    offer((-root - b) / (2.0 * a));
    return;
  }
  offer(q / a);
  offer(k / q);
}

void include_segment(BoundsBuilder& bounds, Vec2 from, const Segment& segment) {
  // The caller must have included `from` already; for a line the two ends are enough.
  bounds.include(segment.to());
  if (const auto* quadratic = std::get_if<Segment::Quadratic>(&segment.kind)) {
    const Vec2 c = quadratic->control;
    const Vec2 to = quadratic->to;
    for (const auto t : {quadratic_extreme(from.x, c.x, to.x), quadratic_extreme(from.y, c.y, to.y)}) {
      if (t) bounds.include(quadratic_at(from, c, to, static_cast<float>(*t)));
    }
    return;
  }
  if (const auto* cubic = std::get_if<Segment::Cubic>(&segment.kind)) {
    const auto include_at = [&](double t) {
      bounds.include(
          cubic_at(from, cubic->control1, cubic->control2, cubic->to, static_cast<float>(t)));
    };
    cubic_extremes(from.x, cubic->control1.x, cubic->control2.x, cubic->to.x, include_at);
    cubic_extremes(from.y, cubic->control1.y, cubic->control2.y, cubic->to.y, include_at);
  }
}

}  // namespace

float Path::stroke_outset() const {
  float widest = 0.0F;
  for (const Stroke& stroke : strokes) {
    widest = base::max_ignoring_nan(widest, stroke_reach(stroke, subpaths));
  }
  return widest;
}

std::optional<Bounds> Path::local_bounds() const {
  BoundsBuilder bounds;
  for (const Subpath& subpath : subpaths) {
    if (subpath.segments.empty()) continue;
    bounds.include(subpath.start);
    Vec2 current = subpath.start;
    for (const Segment& segment : subpath.segments) {
      include_segment(bounds, current, segment);
      current = segment.to();
    }
  }
  return bounds.finish();
}

}  // namespace florn::domain
