/*
 * Tests stroke lists in separate stages, each answering the first broken rule as a `SceneError`
 * and changing nothing. `check_stroke_values` needs only the list and an id, so it can run with no
 * node at hand. `check_strokes_for` takes the node and picks contour rules or ring rules from its
 * payload. `check_closed_contours` takes the subpaths as an argument, so geometry not yet stored
 * in a node can be tested against its strokes.
 */
#include "domain/scene/internal/stroke_rules.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "domain/scene/internal/setter_checks.hpp"
#include "domain/paint/paint.hpp"

namespace florn::domain::internal {

namespace {

bool dash_pattern_is_valid(const Stroke& stroke) {
  if (stroke.dashes.size() > max_dash_runs) return false;
  if (!std::ranges::all_of(stroke.dashes, finite_not_negative)) return false;
  // `none_of` is true for an empty list, so the emptiness test keeps an undashed stroke valid.
  // Runs {0, 4} pass; {0, 0} fail, since such a pattern has no length to repeat.
  if (!stroke.dashes.empty() && std::ranges::none_of(stroke.dashes, [](float run) { return run > 0.0F; })) {
    return false;
  }
  // May be negative, but must be finite even when there are no dashes.
  return std::isfinite(stroke.dash_offset);
}

// The first subpath with at least one segment that is left open.
std::optional<std::size_t> first_open_contour(std::span<const Subpath> subpaths) {
  // Skipped subpaths still count: for an empty, a closed and an open one the answer is 2, a
  // position in the caller's own list.
  for (std::size_t index = 0; index < subpaths.size(); ++index) {
    if (!subpaths[index].segments.empty() && !subpaths[index].closed) return index;
  }
  return std::nullopt;
}

base::Result<void, SceneError> check_path_strokes(const Node& node, const Path& path,
                                                  std::span<const Stroke> strokes) {
  for (const Stroke& stroke : strokes) {
    // Alignment alone settles a dashed stroke: off centre it is refused even when every contour is
    // closed, and centred it passes over open ones.
    if (!stroke.dashes.empty()) {
      if (stroke.alignment == StrokeAlignment::Center) continue;
      return std::unexpected(SceneError::DashNeedsCenter{node.id, std::string(alignment_name(stroke.alignment))});
    }
    if (stroke.alignment == StrokeAlignment::Center) continue;
    if (const auto open = first_open_contour(path.subpaths)) {
      return std::unexpected(
          SceneError::OpenContourStroke{std::string(alignment_name(stroke.alignment)), *open, node.id});
    }
  }
  return {};
}

// What a ring stroke cannot draw of `stroke`, or none for a plain stroke.
std::optional<std::string_view> ring_cannot_draw(const Stroke& stroke) {
  // An offset counts as a dash pattern even when the list of runs is empty.
  if (!stroke.dashes.empty() || stroke.dash_offset != 0.0F) return "a dash pattern";
  if (stroke.join != StrokeJoin::Miter) return "a join style";
  if (stroke.cap != StrokeCap::Butt) return "a cap style";
  // An exact comparison: 4.5 passes `check_stroke_values`, which accepts any finite limit from 1
  // up, yet is refused for a ring.
  if (stroke.miter_limit != 4.0F) return "a mitre limit of its own";
  return std::nullopt;
}

base::Result<void, SceneError> check_ring_strokes(const Node& node, std::span<const Stroke> strokes) {
  for (const Stroke& stroke : strokes) {
    if (const auto detail = ring_cannot_draw(stroke)) {
      return std::unexpected(SceneError::RingStroke{kind_name(node), std::string(*detail)});
    }
    // The index reported is the paint's place within its own stroke; the error does not say which
    // stroke that was.
    for (std::size_t index = 0; index < stroke.paints.size(); ++index) {
      if (!std::holds_alternative<Paint::Image>(stroke.paints[index].kind)) continue;
      return std::unexpected(SceneError::PaintNotDrawable{index, "Image", kind_name(node), "a stroke"});
    }
  }
  return {};
}

}  // namespace

std::string_view alignment_name(StrokeAlignment alignment) {
  switch (alignment) {
    case StrokeAlignment::Inside:
      return "Inside";
    case StrokeAlignment::Center:
      return "Center";
    case StrokeAlignment::Outside:
      return "Outside";
  }
  // Reaching this is undefined behaviour, so a new enumerator needs its own case above.
  std::unreachable();
}

base::Result<void, SceneError> check_stroke_values(const NodeId& id, std::span<const Stroke> strokes) {
  if (strokes.size() > max_node_strokes) {
    return std::unexpected(SceneError::TooManyStrokes{id, strokes.size(), max_node_strokes});
  }
  for (const Stroke& stroke : strokes) {
    FLORN_TRY_VOID(number_check(finite_not_negative(stroke.width), "a stroke width"));
    FLORN_TRY_VOID(check_paint_list(stroke.paints));
    // Infinity would pass the comparison alone, hence the separate finiteness test.
    FLORN_TRY_VOID(number_check(std::isfinite(stroke.miter_limit) && stroke.miter_limit >= 1.0F, "a mitre limit"));
    FLORN_TRY_VOID(number_check(dash_pattern_is_valid(stroke), "a dash pattern"));
  }
  return {};
}

base::Result<void, SceneError> check_strokes_for(const Node& node, std::span<const Stroke> strokes) {
  if (strokes.empty()) return {};
  if (const Path* path = node.data.get_if<Path>()) return check_path_strokes(node, *path, strokes);
  return check_ring_strokes(node, strokes);
}

base::Result<void, SceneError> check_closed_contours(const NodeId& id, std::span<const Stroke> strokes,
                                                     std::span<const Subpath> subpaths) {
  // With no off-centre stroke the subpaths are never walked. Dashes play no part here, unlike in
  // `check_path_strokes`.
  const auto off_centre = std::ranges::find_if(
      strokes, [](const Stroke& stroke) { return stroke.alignment != StrokeAlignment::Center; });
  if (off_centre == strokes.end()) return {};
  const auto open = first_open_contour(subpaths);
  if (!open) return {};
  return std::unexpected(SceneError::OpenContourStroke{std::string(alignment_name(off_centre->alignment)), *open, id});
}

}  // namespace florn::domain::internal
