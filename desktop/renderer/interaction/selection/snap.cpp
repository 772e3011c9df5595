/*
 * Moves a box onto nearby alignment lines or into a repeated gap, and reports what it matched.
 * snap_box runs the full path: resolve aligns the box with the candidates, then the container's
 * edges and finally equal spacing may replace that result, separately on each axis. Every stage
 * measures its move from the original box, so the stages compete and their shifts never add up.
 * Rounding comes last, through unsnapped, because guides and marks have to be tested against the
 * box that is returned.
 */
#include "renderer/interaction/selection/snap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace florn::renderer::selection::snap {

namespace snap_detail {

// An empty guide means no feature was in reach, and shift is then 0. A shift of 0 with a guide is
// an exact match.
struct Axis {
  float shift = 0.0F;
  std::optional<SnapGuide> guide;
};

// Tries all nine feature pairs per candidate and keeps the smallest distance. For a box 0–10, a
// candidate 16–30 and threshold 6, only 16 − 10 = 6 is in reach, which gives shift 6 and a guide
// at 16.
Axis resolve_axis(float lo, float hi, std::span<const domain::Bounds> candidates, bool along_y, float threshold) {
  const std::array<float, 3> moving{lo, (lo + hi) / 2.0F, hi};
  Axis axis;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& c : candidates) {
    const float c_lo = along_y ? c.min_y : c.min_x;
    const float c_hi = along_y ? c.max_y : c.max_x;
    const std::array<float, 3> features{c_lo, (c_lo + c_hi) / 2.0F, c_hi};
    for (std::uint8_t m = 0; m < 3; ++m) {
      for (std::uint8_t f = 0; f < 3; ++f) {
        const float d = features[f] - moving[m];
        // The threshold is inclusive, while the strict test against best lets the first of equal
        // distances stand. A NaN distance fails here and is passed over.
        if (std::abs(d) <= threshold && std::abs(d) < best) {
          best = std::abs(d);
          axis.shift = d;
          axis.guide = SnapGuide{features[f], m, f};
        }
      }
    }
  }
  return axis;
}

// One box along an axis (`lo`, `hi`) and across it.
struct Span {
  float lo = 0.0F;
  float hi = 0.0F;
  float across_lo = 0.0F;
  float across_hi = 0.0F;
  std::size_t index = 0;  // the candidate it came from
};

Span span_of(const domain::Bounds& b, bool along_y, std::size_t index) {
  return along_y ? Span{b.min_y, b.max_y, b.min_x, b.max_x, index} : Span{b.min_x, b.max_x, b.min_y, b.max_y, index};
}

// The comparisons are strict, so spans that merely touch, such as 0–10 and 10–20, do not overlap.
bool overlap_across(const Span& a, const Span& b) { return a.across_hi > b.across_lo && b.across_hi > a.across_lo; }

// The gap from the earlier span `a` to the later `b`, along the axis at the
// mean of their centres across it.
std::pair<base::Vec2, base::Vec2> segment(const Span& a, const Span& b, bool along_y) {
  // For spans 0–10 and 0–20 across the axis the centres are 5 and 10, so the line is drawn at 7.5.
  const float across = ((a.across_lo + a.across_hi) / 2.0F + (b.across_lo + b.across_hi) / 2.0F) / 2.0F;
  if (along_y) return {base::Vec2{across, a.hi}, base::Vec2{across, b.lo}};
  return {base::Vec2{a.hi, across}, base::Vec2{b.lo, across}};
}

struct Gap {
  float size = 0.0F;
  Span a;
  Span b;
};

// The best place along one axis where the box repeats a gap between two
// candidates, within `threshold` of where it is.
std::optional<SpacingMark> spacing_axis(const domain::Bounds& box, std::span<const domain::Bounds> candidates,
                                        bool along_y, float threshold, float& position) {
  const Span me = span_of(box, along_y, 0);
  const float size = std::max(me.hi - me.lo, 0.0F);
  std::vector<Span> row;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Span c = span_of(candidates[i], along_y, i);
    // A candidate that shares no extent with the box across the axis counts neither as a source of
    // gaps nor as an obstacle.
    if (overlap_across(c, me)) row.push_back(c);
  }
  // std::strong_order also ranks NaN, so the two sorts and the binary search below have a valid
  // ordering whatever floats the bounds hold.
  const auto total_less = [](float a, float b) {
    return std::strong_order(a, b) == std::strong_ordering::less;
  };
  std::ranges::stable_sort(row, [&](const Span& a, const Span& b) { return total_less(a.lo, b.lo); });
  std::vector<Gap> gaps;
  for (std::size_t i = 0; i + 1 < row.size(); ++i) {
    const Span& a = row[i];
    const Span& b = row[i + 1];
    const float gap = b.lo - a.hi;
    // Both neighbours overlap the box but not necessarily each other: with a box 0–10 across,
    // spans 0–3 and 7–10 are both in the row, yet the space between them is no gap to repeat.
    if (gap > 0.0F && std::isfinite(gap) && overlap_across(a, b)) gaps.push_back(Gap{gap, a, b});
  }
  std::ranges::stable_sort(gaps, [&](const Gap& a, const Gap& b) { return total_less(a.size, b.size); });

  std::optional<SpacingMark> best_mark;
  float best = std::numeric_limits<float>::infinity();
  // True when no span of the row reaches into the open interval; one that only touches an end does
  // not block it.
  const auto clear_between = [&](float lo, float hi) {
    return std::ranges::none_of(row, [&](const Span& f) { return f.lo < hi && f.hi > lo; });
  };
  for (const Span& e : row) {
    for (const bool after : {true, false}) {
      // The room between the box and `e` on the side being tried; negative when they overlap or
      // `e` lies on the other side.
      const float distance = after ? e.lo - me.hi : me.lo - e.hi;
      // Repeating a gap moves the box by the difference between `distance` and the gap's size, so
      // only the first size not below `distance` and the one before it can be closest. With
      // siblings 0–10 and 30–40 and a box 61–71, the distance to the second is 21, the search ends
      // past the gap of 20, and `k` starts at that gap: start = 40 + 20 = 60.
      const auto below = std::ranges::lower_bound(gaps, distance, total_less, &Gap::size);
      const auto c = static_cast<std::size_t>(below - gaps.begin());
      for (std::size_t k = c == 0 ? 0 : c - 1; k <= c && k < gaps.size(); ++k) {
        const Gap& g = gaps[k];
        const float start = after ? e.lo - g.size - size : e.hi + g.size;
        const float moved = std::abs(start - me.lo);
        // The negated form also rejects a NaN move, which would pass a plain "greater than" test.
        if (!(moved <= threshold) || !(moved < best)) continue;
        // The interval covers both the new place of the box and the gap beside it, so neither may
        // hold another box of the row.
        if (!(after ? clear_between(start, e.lo) : clear_between(e.hi, start + size))) continue;
        const Span placed{start, start + size, me.across_lo, me.across_hi, 0};
        SpacingMark mark;
        mark.kind = 0;
        mark.value = g.size;
        mark.segments[1] = segment(g.a, g.b, along_y);
        mark.segments[2] = after ? segment(placed, e, along_y) : segment(e, placed, along_y);
        for (const Span& f : row) {
          if (!overlap_across(f, placed)) continue;
          // Checks whether a neighbour on the opposite side stands at the same gap; the tolerance
          // absorbs float rounding in the sums.
          const bool beyond = after ? std::abs(start - f.hi - g.size) < 0.001F
                                    : std::abs(f.lo - (start + size) - g.size) < 0.001F;
          if (!beyond) continue;
          mark.kind = 1;
          mark.segments[0] = after ? segment(f, placed, along_y) : segment(placed, f, along_y);
          break;
        }
        // `position` changes only together with best_mark; without a result it keeps the caller's
        // value.
        best = moved;
        position = start;
        best_mark = mark;
      }
    }
  }
  return best_mark;
}

// Halves go away from zero: 2.5 becomes 3 and −2.5 becomes −3.
float round_away(float v) { return std::round(v); }

}  // namespace snap_detail

SnapResult resolve(const domain::Bounds& moving, std::span<const domain::Bounds> candidates, float threshold) {
  SnapResult result;
  result.snapped = moving;
  // Engages the outer optional with two empty guides, so even the early return below gives a pair
  // that can be dereferenced.
  result.guides.emplace();
  // An infinite threshold would accept candidates at every distance, so it is refused along with
  // NaN and negative values.
  if (!std::isfinite(threshold) || threshold < 0.0F || candidates.empty()) return result;
  const auto x = snap_detail::resolve_axis(moving.min_x, moving.max_x, candidates, false, threshold);
  const auto y = snap_detail::resolve_axis(moving.min_y, moving.max_y, candidates, true, threshold);
  result.snapped = {moving.min_x + x.shift, moving.min_y + y.shift, moving.max_x + x.shift, moving.max_y + y.shift};
  result.guides = std::pair{x.guide, y.guide};
  return result;
}

SnapResult unsnapped(const domain::Bounds& box, bool round_to_pixel) {
  SnapResult result;
  result.guides.emplace();
  result.snapped = box;
  if (round_to_pixel) {
    const float x0 = snap_detail::round_away(box.min_x);
    const float y0 = snap_detail::round_away(box.min_y);
    // The size is rounded on its own, not taken from rounded edges: 0.4 to 10.6 gives origin 0 and
    // width 10.2 → 10, so it ends at 10 although 10.6 alone would round to 11. An inverted box
    // gets size 0.
    result.snapped = {x0, y0, x0 + snap_detail::round_away(std::max(box.max_x - box.min_x, 0.0F)),
                      y0 + snap_detail::round_away(std::max(box.max_y - box.min_y, 0.0F))};
  }
  return result;
}

SnapResult snap_box(const domain::Bounds& box, const Targets& targets, float threshold, bool round_to_pixel) {
  SnapResult result = resolve(box, targets.candidates, threshold);
  if (!result.guides) result.guides.emplace();
  // A bad threshold skips the container and the spacing but still reaches the rounding below.
  if (std::isfinite(threshold) && threshold >= 0.0F) {
    auto& guides = *result.guides;
    for (const bool along_y : {false, true}) {
      const float lo = along_y ? box.min_y : box.min_x;
      const float hi = along_y ? box.max_y : box.max_x;
      float& snapped_lo = along_y ? result.snapped.min_y : result.snapped.min_x;
      float& snapped_hi = along_y ? result.snapped.max_y : result.snapped.max_x;
      std::optional<SnapGuide>& guide = along_y ? guides.second : guides.first;

      // The container's start and end edges (never its centre), when they
      // move the box less than the siblings' best.
      if (targets.container) {
        const float c_lo = along_y ? targets.container->min_y : targets.container->min_x;
        const float c_hi = along_y ? targets.container->max_y : targets.container->max_x;
        const std::array<float, 3> lines{lo, (lo + hi) / 2.0F, hi};
        float best = std::numeric_limits<float>::infinity();
        std::optional<std::pair<float, SnapGuide>> found;
        for (std::uint8_t m = 0; m < 3; ++m) {
          // 0 and 2 are the guide's codes for minimum and maximum edge. The box's own centre (m =
          // 1) may still land on either.
          for (const std::uint8_t t : {std::uint8_t{0}, std::uint8_t{2}}) {
            const float line = t == 0 ? c_lo : c_hi;
            const float d = line - lines[m];
            if (std::abs(d) <= threshold && std::abs(d) < best) {
              best = std::abs(d);
              found = {d, SnapGuide{line, m, t}};
            }
          }
        }
        // Without a guide from the candidates, any container hit wins. Otherwise it has to move
        // the box strictly less, so a tie keeps the candidate's guide.
        if (found && (!guide || std::abs(snapped_lo - lo) > std::abs(found->first))) {
          snapped_lo = lo + found->first;
          snapped_hi = hi + found->first;
          guide = found->second;
        }
      }
    }
    // Equal spacing, for a box with an area.
    const float width = std::max(box.max_x - box.min_x, 0.0F);
    const float height = std::max(box.max_y - box.min_y, 0.0F);
    if (width > 0.0F && height > 0.0F) {
      for (const bool along_y : {false, true}) {
        float position = 0.0F;
        std::optional<SpacingMark> mark =
            snap_detail::spacing_axis(box, targets.candidates, along_y, threshold, position);
        if (!mark) continue;
        const float lo = along_y ? box.min_y : box.min_x;
        float& snapped_lo = along_y ? result.snapped.min_y : result.snapped.min_x;
        float& snapped_hi = along_y ? result.snapped.max_y : result.snapped.max_x;
        std::optional<SnapGuide>& guide = along_y ? guides.second : guides.first;
        // Both moves are measured from the original edge, and a tie keeps the guide. A guide that
        // moves the box 0.5 beats a spacing that moves it 1, but one that moves it 3 gives way.
        if (guide && !(std::abs(snapped_lo - lo) > std::abs(position - lo))) continue;
        snapped_lo = position;
        // Spacing yields only the minimum edge, so the far edge is rebuilt from the original size.
        snapped_hi = position + (along_y ? height : width);
        guide.reset();
        result.spacing[along_y ? 1 : 0] = mark;
      }
    }
  }
  if (!round_to_pixel) return result;

  const SnapResult rounded = unsnapped(result.snapped, true);
  const domain::Bounds& r = rounded.snapped;
  const auto meets = [](float line, float at) { return std::abs(line - at) <= 0.001F; };
  const auto edge_line = [](float lo, float hi, std::uint8_t edge) {
    return edge == 0 ? lo : edge == 1 ? (lo + hi) / 2.0F : hi;
  };
  auto& [gx, gy] = *result.guides;
  // `moving` names the edge or centre that was aligned; the guide stays only if that same feature
  // is still on its line after rounding.
  if (gx && !meets(edge_line(r.min_x, r.max_x, gx->moving), gx->coordinate)) gx.reset();
  if (gy && !meets(edge_line(r.min_y, r.max_y, gy->moving), gy->coordinate)) gy.reset();
  for (const bool along_y : {false, true}) {
    auto& mark = result.spacing[along_y ? 1 : 0];
    if (!mark) continue;
    const float lo = along_y ? result.snapped.min_y : result.snapped.min_x;
    if (!meets(lo, along_y ? r.min_y : r.min_x)) mark.reset();
  }
  // Has to follow the checks, since the loop above reads the unrounded position from
  // result.snapped.
  result.snapped = r;
  return result;
}

}  // namespace florn::renderer::selection::snap
