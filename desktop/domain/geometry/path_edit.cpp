/*
 * Edits a list of subpaths by value: an operation checks its arguments, changes a copy and returns
 * that copy or an error, so the caller's subpaths stay as they were. Anchors are numbered from 0,
 * the start, and anchor k is the end of segment k − 1, so n segments have n + 1 anchors. A closed
 * contour either leaves its last straight edge unstored or ends with a segment that returns
 * exactly to the start; in the second form anchors 0 and n are one place and need joint treatment.
 * The drag operations build on the plain moves, reading old positions from the input.
 */
#include "domain/geometry/path_edit.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <optional>
#include <utility>

#include "base/math/float_ops.hpp"

namespace florn::domain::path_edit {
namespace {

using base::Vec2;
using E = PathEditError;

// Handles that mirror a dragged one lie this close to its reflection.
constexpr float mirror_tolerance = 0.001F;

// ---------------------------------------------------------------------------
// Reading a contour

bool explicitly_closed(const Subpath& subpath) {
  // The comparison is exact: an end that misses the start by one rounding step counts as implicit
  // closure, with one more straight edge. Code that moves the start of such a contour must
  // therefore write the identical value to the last end.
  return subpath.closed && !subpath.segments.empty() &&
         subpath.segments.back().to() == subpath.start;
}

// Needs k ≤ n, which callers check first; with 3 segments, k = 3 reads the end of segments[2].
Vec2 anchor_at(const Subpath& subpath, std::uint64_t k) {
  return k == 0 ? subpath.start : subpath.segments[k - 1].to();
}

// Writes the position only. Control points stay where they are, and so does the coinciding anchor
// at the other end of an explicitly closed contour.
void set_anchor(Subpath& subpath, std::uint64_t k, Vec2 position) {
  if (k == 0) {
    subpath.start = position;
    return;
  }
  std::visit([&](auto& kind) { kind.to = position; }, subpath.segments[k - 1].kind);
}

std::uint64_t segment_count(const Subpath& subpath) { return subpath.segments.size(); }

// ---------------------------------------------------------------------------
// The common checks

std::optional<E> non_finite(float x, float y) {
  if (std::isfinite(x) && std::isfinite(y)) return std::nullopt;
  return E::NonFinitePoint{x, y};
}

std::optional<E> no_subpath(std::span<const Subpath> subpaths, std::uint64_t index) {
  if (index < subpaths.size()) return std::nullopt;
  return E::NoSuchSubpath{index, subpaths.size()};
}

std::optional<E> no_point(const Subpath& subpath, std::uint64_t index, std::uint64_t point) {
  const std::uint64_t n = segment_count(subpath);
  // point == n is valid, being the end of the last segment, hence the count n + 1 in the refusal.
  if (point <= n) return std::nullopt;
  return E::NoSuchPoint{index, point, n + 1};
}

std::optional<E> no_segment(const Subpath& subpath, std::uint64_t index, std::uint64_t segment) {
  const std::uint64_t n = segment_count(subpath);
  // The unstored closing edge of an implicitly closed contour is not counted, so its index n is
  // refused here unless the caller has stored that edge first.
  if (segment < n) return std::nullopt;
  return E::NoSuchSegment{index, segment, n};
}

// Returns from the enclosing function when the check yields an error, and evaluates the check
// once. The order of uses matters: the subpath index must pass before a later check indexes with
// it.
#define FLORN_REFUSE_IF(check)                     \
  do {                                             \
    if (std::optional<E> refusal = (check)) {      \
      return std::unexpected(std::move(*refusal)); \
    }                                              \
  } while (false)

std::vector<Subpath> copy_of(std::span<const Subpath> subpaths) {
  return {subpaths.begin(), subpaths.end()};
}

// ---------------------------------------------------------------------------
// Segment shapes

// de Casteljau's blend: t × later + (1 − t) × earlier.
Vec2 blend(Vec2 earlier, Vec2 later, float t) { return t * later + (1.0F - t) * earlier; }

// Two thirds of the way from `from` to a quadratic's control, as the cubic
// that draws the same curve has it.
Vec2 raised(Vec2 from, Vec2 control) { return from + (control - from) * 2.0F / 3.0F; }

// Cuts at t so that the two halves together draw the original curve. Both share the same `mid`,
// and the second half keeps the original end untouched rather than recomputing it, so an exact
// closure survives the cut. A quadratic running 0, 10, 0 on one axis, cut at 0.5, gives 0, 5, 5
// and 5, 5, 0.
std::pair<Segment, Segment> split_segment(const Segment& segment, Vec2 start, float t) {
  return std::visit(
      [&](const auto& kind) -> std::pair<Segment, Segment> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Segment::Line>) {
          const Vec2 mid = start + t * (kind.to - start);
          return {Segment{Segment::Line{mid}}, Segment{Segment::Line{kind.to}}};
        } else if constexpr (std::is_same_v<K, Segment::Quadratic>) {
          const Vec2 q0 = blend(start, kind.control, t);
          const Vec2 q1 = blend(kind.control, kind.to, t);
          const Vec2 mid = blend(q0, q1, t);
          return {Segment{Segment::Quadratic{q0, mid}}, Segment{Segment::Quadratic{q1, kind.to}}};
        } else {
          static_assert(std::is_same_v<K, Segment::Cubic>);
          const Vec2 p01 = blend(start, kind.control1, t);
          const Vec2 p12 = blend(kind.control1, kind.control2, t);
          const Vec2 p23 = blend(kind.control2, kind.to, t);
          const Vec2 p012 = blend(p01, p12, t);
          const Vec2 p123 = blend(p12, p23, t);
          const Vec2 mid = blend(p012, p123, t);
          return {Segment{Segment::Cubic{p01, p012, mid}},
                  Segment{Segment::Cubic{p123, p23, kind.to}}};
        }
      },
      segment.kind);
}

// The same contour drawn from its last anchor back to its first.
Subpath reversed(const Subpath& subpath) {
  Subpath out{.start = anchor_at(subpath, segment_count(subpath)),
              .segments = {},
              .closed = subpath.closed};
  // The test comes before the decrement, so the unsigned index runs from n − 1 to 0 without
  // wrapping. Segment i now ends where it used to begin: A to B to C becomes C to B to A.
  for (std::uint64_t i = segment_count(subpath); i-- > 0;) {
    const Vec2 to = anchor_at(subpath, i);
    std::visit(
        [&](const auto& kind) {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, Segment::Line>) {
            out.segments.push_back(Segment{Segment::Line{to}});
          } else if constexpr (std::is_same_v<K, Segment::Quadratic>) {
            out.segments.push_back(Segment{Segment::Quadratic{kind.control, to}});
          } else {
            static_assert(std::is_same_v<K, Segment::Cubic>);
            // The control nearest the new start must come first, so the two swap.
            out.segments.push_back(Segment{Segment::Cubic{kind.control2, kind.control1, to}});
          }
        },
        subpath.segments[i].kind);
  }
  return out;
}

// The segment as a cubic arriving at its end with second control `control2`.
Segment arriving_cubic(const Segment& segment, Vec2 start, Vec2 control2) {
  // Only the arriving side changes; the departure is kept. A line gets its first control on its
  // own start, which is a handle of no length, and a quadratic gets the raised control, for
  // instance 6 for a start at 0 and a control at 9.
  return std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Segment::Line>) {
          return Segment{Segment::Cubic{start, control2, kind.to}};
        } else if constexpr (std::is_same_v<K, Segment::Quadratic>) {
          return Segment{Segment::Cubic{raised(start, kind.control), control2, kind.to}};
        } else {
          static_assert(std::is_same_v<K, Segment::Cubic>);
          return Segment{Segment::Cubic{kind.control1, control2, kind.to}};
        }
      },
      segment.kind);
}

// The segment as a cubic leaving its start with first control `control1`.
Segment leaving_cubic(const Segment& segment, Vec2 control1) {
  // Mirror of `arriving_cubic`: the arriving side is kept and the first control replaced. The
  // start is not needed because no kept control depends on it.
  return std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Segment::Line>) {
          return Segment{Segment::Cubic{control1, kind.to, kind.to}};
        } else if constexpr (std::is_same_v<K, Segment::Quadratic>) {
          return Segment{Segment::Cubic{control1, raised(kind.to, kind.control), kind.to}};
        } else {
          static_assert(std::is_same_v<K, Segment::Cubic>);
          return Segment{Segment::Cubic{control1, kind.control2, kind.to}};
        }
      },
      segment.kind);
}

// Whether a subpath may be joined at `point`: open, with segments, and the
// point one of its two ends.
bool is_open_end(const Subpath& subpath, std::uint64_t point) {
  const std::uint64_t n = segment_count(subpath);
  // Only the flag decides openness, so an unclosed contour whose ends happen to coincide may still
  // be joined. Requiring a segment rules out a lone start, where both ends would be point 0.
  return !subpath.closed && n >= 1 && (point == 0 || point == n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Handles

std::vector<HandleEntry> handles_at(const Subpath& subpath, std::uint64_t anchor) {
  const std::uint64_t n = segment_count(subpath);
  if (n == 0 || anchor > n) return {};
  const bool twin = explicitly_closed(subpath);
  // Anchors 0 and n are the same place here, so either index must list the same handles.
  if (twin && anchor == n) anchor = 0;

  std::vector<HandleEntry> entries;
  for (std::uint64_t i = 0; i < n; ++i) {
    const Segment::Kind& kind = subpath.segments[i].kind;
    if (i == anchor) {
      // A quadratic's single control is reported as the outgoing handle of its start and never as
      // an incoming one at its end.
      if (const auto* q = std::get_if<Segment::Quadratic>(&kind)) {
        entries.push_back({i, PathHandle::Outgoing, q->control});
      } else if (const auto* c = std::get_if<Segment::Cubic>(&kind)) {
        entries.push_back({i, PathHandle::Outgoing, c->control1});
      }
    }
    // Segment i arrives at anchor i + 1, and the last segment also arrives at anchor 0 under
    // explicit closure. With 4 such segments, anchor 0 or 4 can list segment 0's outgoing and
    // segment 3's incoming handle.
    const bool arrives = i + 1 == anchor || (anchor == 0 && twin && i + 1 == n);
    if (!arrives) continue;
    if (const auto* c = std::get_if<Segment::Cubic>(&kind)) {
      entries.push_back({i, PathHandle::Incoming, c->control2});
    }
  }
  return entries;
}

// ---------------------------------------------------------------------------
// Moving

Edited move_point(std::span<const Subpath> subpaths, std::uint64_t subpath, std::uint64_t point,
                  float x, float y) {
  FLORN_REFUSE_IF(non_finite(x, y));
  FLORN_REFUSE_IF(no_subpath(subpaths, subpath));
  FLORN_REFUSE_IF(no_point(subpaths[subpath], subpath, point));
  std::vector<Subpath> out = copy_of(subpaths);
  // Moves this anchor alone; `move_anchor` is the one that takes handles and a coinciding end
  // along.
  set_anchor(out[subpath], point, {x, y});
  return out;
}

Edited move_handle(std::span<const Subpath> subpaths, std::uint64_t subpath, std::uint64_t segment,
                   PathHandle handle, float x, float y) {
  FLORN_REFUSE_IF(non_finite(x, y));
  FLORN_REFUSE_IF(no_subpath(subpaths, subpath));
  FLORN_REFUSE_IF(no_segment(subpaths[subpath], subpath, segment));
  std::vector<Subpath> out = copy_of(subpaths);
  Segment::Kind& kind = out[subpath].segments[segment].kind;
  const Vec2 position{x, y};
  if (std::holds_alternative<Segment::Line>(kind)) {
    return std::unexpected(E::LineHasNoHandles{subpath, segment});
  }
  if (auto* q = std::get_if<Segment::Quadratic>(&kind)) {
    switch (handle) {
      case PathHandle::Outgoing:
        q->control = position;
        return out;
      case PathHandle::Incoming:
        // Matches `handles_at`, which lists the one control as outgoing.
        return std::unexpected(E::QuadraticHasOneControl{subpath, segment});
    }
    std::unreachable();
  }
  auto& c = std::get<Segment::Cubic>(kind);
  switch (handle) {
    case PathHandle::Outgoing:
      c.control1 = position;
      return out;
    case PathHandle::Incoming:
      c.control2 = position;
      return out;
  }
  std::unreachable();
}

Edited drag_handle(std::span<const Subpath> subpaths, std::uint64_t subpath, std::uint64_t segment,
                   PathHandle handle, float x, float y, bool independent) {
  // Runs first because it does all the checking; the indexing of `subpaths` below relies on it.
  FLORN_TRY(std::vector<Subpath> out, move_handle(subpaths, subpath, segment, handle, x, y));
  if (independent) return out;

  const Subpath& before = subpaths[subpath];
  std::uint64_t anchor_index = segment;
  switch (handle) {
    case PathHandle::Outgoing:
      break;
    case PathHandle::Incoming:
      // An incoming handle belongs to the anchor at the segment's end, not its start.
      anchor_index = segment + 1;
      break;
  }
  const Vec2 anchor = anchor_at(before, anchor_index);
  const std::vector<HandleEntry> entries = handles_at(before, anchor_index);
  const auto dragged = std::find_if(entries.begin(), entries.end(), [&](const HandleEntry& e) {
    return e.segment == segment && e.handle == handle;
  });
  if (dragged == entries.end()) return out;

  // The old handle position decides which handles mirrored it, the new one where they go. With the
  // anchor at (10, 10) and handles at (13, 10) and (7, 10), dragging the first to (10, 14) sends
  // the second to (10, 6).
  const Vec2 target = 2.0F * anchor - Vec2{x, y};
  const Vec2 reflection = 2.0F * anchor - dragged->position;
  for (const HandleEntry& entry : entries) {
    // Written as a negated ≤ so that a NaN distance counts as not mirrored. Opposite direction is
    // not enough: the lengths must match too. Two handles lying on the anchor mirror each other,
    // so pulling one out pulls out the other.
    if (&entry == &*dragged || !((entry.position - reflection).length() <= mirror_tolerance)) {
      continue;
    }
    FLORN_TRY(out, move_handle(out, subpath, entry.segment, entry.handle, target.x, target.y));
  }
  return out;
}

Edited move_anchor(std::span<const Subpath> subpaths, std::uint64_t subpath, std::uint64_t point,
                   float x, float y) {
  FLORN_TRY(std::vector<Subpath> out, move_point(subpaths, subpath, point, x, y));
  const Subpath& before = subpaths[subpath];
  // Measured from the input, not from `out`, where the anchor has already moved and the difference
  // would be zero.
  const Vec2 displacement = Vec2{x, y} - anchor_at(before, point);
  for (const HandleEntry& entry : handles_at(before, point)) {
    // Handles keep their offset from the anchor: moving it from (2, 2) to (5, 2) takes a handle at
    // (4, 3) to (7, 3).
    const Vec2 moved = entry.position + displacement;
    FLORN_TRY(out, move_handle(out, subpath, entry.segment, entry.handle, moved.x, moved.y));
  }
  const std::uint64_t n = segment_count(before);
  // The other end of an explicit closure must get the same value, or the exact comparison would
  // fail and a straight closing edge would appear.
  if (explicitly_closed(before) && (point == 0 || point == n)) {
    set_anchor(out[subpath], point == 0 ? n : 0, {x, y});
  }
  return out;
}

// ---------------------------------------------------------------------------
// Adding and removing points

Edited add_point(std::span<const Subpath> subpaths, std::uint64_t subpath, std::uint64_t point,
                 float x, float y) {
  FLORN_REFUSE_IF(non_finite(x, y));
  FLORN_REFUSE_IF(no_subpath(subpaths, subpath));
  const Subpath& before = subpaths[subpath];
  const std::uint64_t n = segment_count(before);
  // Index n + 1 is allowed and appends. With 2 segments, 0 prepends, 1 and 2 split segments 0 and
  // 1, and 3 appends.
  if (point > n + 1) return std::unexpected(E::NoSuchPoint{subpath, point, n + 1});

  std::vector<Subpath> out = copy_of(subpaths);
  Subpath& edited = out[subpath];
  const Vec2 position{x, y};
  if (point == 0) {
    // The old start must be read as the new line's end before it is overwritten.
    edited.segments.insert(edited.segments.begin(), Segment{Segment::Line{edited.start}});
    edited.start = position;
    return out;
  }
  if (point == n + 1) {
    edited.segments.push_back(Segment{Segment::Line{position}});
    return out;
  }
  const std::uint64_t cut = point - 1;
  // Points into the input rather than the copy, so it stays valid when the copy's segment is
  // overwritten and its vector grows.
  const auto* line = std::get_if<Segment::Line>(&before.segments[cut].kind);
  if (line == nullptr) return std::unexpected(E::WouldSplitCurve{subpath, cut, point});
  edited.segments[cut] = Segment{Segment::Line{position}};
  edited.segments.insert(edited.segments.begin() + static_cast<std::ptrdiff_t>(point),
                         Segment{Segment::Line{line->to}});
  return out;
}

Edited insert_at_parameter(std::span<const Subpath> subpaths, std::uint64_t subpath,
                           std::uint64_t segment, float t) {
  // The ends are excluded because a cut there would leave a piece of no length.
  if (!std::isfinite(t) || !(t > 0.0F) || !(t < 1.0F)) {
    return std::unexpected(E::ParameterOutOfRange{});
  }
  FLORN_REFUSE_IF(no_subpath(subpaths, subpath));
  std::vector<Subpath> out = copy_of(subpaths);
  Subpath& edited = out[subpath];
  // Only an implicit closing edge is made explicit: under explicit closure
  // the last segment already closes the contour, and a line from anchor n
  // to the start would have no length.
  if (segment == segment_count(edited) && edited.closed && !explicitly_closed(edited)) {
    edited.segments.push_back(Segment{Segment::Line{edited.start}});
  }
  // Checked only after the closing edge may have been stored: for an implicitly closed contour of
  // 3 segments, index 3 is valid by now.
  FLORN_REFUSE_IF(no_segment(edited, subpath, segment));
  auto [first, second] = split_segment(edited.segments[segment], anchor_at(edited, segment), t);
  edited.segments[segment] = std::move(first);
  edited.segments.insert(edited.segments.begin() + static_cast<std::ptrdiff_t>(segment + 1),
                         std::move(second));
  return out;
}

Edited remove_point(std::span<const Subpath> subpaths, std::uint64_t subpath, std::uint64_t point) {
  FLORN_REFUSE_IF(no_subpath(subpaths, subpath));
  FLORN_REFUSE_IF(no_point(subpaths[subpath], subpath, point));
  std::vector<Subpath> out = copy_of(subpaths);
  Subpath& edited = out[subpath];
  std::vector<Segment>& segments = edited.segments;
  const std::uint64_t n = segments.size();
  const bool twin = explicitly_closed(edited);

  // An open or implicitly closed contour keeps at least one segment, an explicitly closed one at
  // least two, since its anchors 0 and n count as one.
  if (n < (twin ? 3U : 2U)) return std::unexpected(E::TooFewPoints{subpath});
  if (point == 0 || (twin && point == n)) {
    // The second anchor becomes the start and must be read before its segment is erased. Under
    // explicit closure the last segment still ends at the removed point, so it is replaced by a
    // line to the new start, even if it was a curve.
    edited.start = segments.front().to();
    segments.erase(segments.begin());
    if (twin) segments.back() = Segment{Segment::Line{edited.start}};
    return out;
  }
  if (point == n) {
    segments.pop_back();
    return out;
  }
  // The segments on both sides of the point become one line, whatever their kinds. Removing point
  // 1 from A to B to C makes segment 0 a line to C and then drops segment 1.
  segments[point - 1] = Segment{Segment::Line{segments[point].to()}};
  segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(point));
  return out;
}

Edited connect_points(std::span<const Subpath> subpaths, std::uint64_t first_subpath,
                      std::uint64_t first_point, std::uint64_t second_subpath,
                      std::uint64_t second_point) {
  FLORN_REFUSE_IF(no_subpath(subpaths, first_subpath));
  if (!is_open_end(subpaths[first_subpath], first_point)) {
    return std::unexpected(E::NotOpenEndpoints{});
  }
  FLORN_REFUSE_IF(no_subpath(subpaths, second_subpath));
  if (!is_open_end(subpaths[second_subpath], second_point)) {
    return std::unexpected(E::NotOpenEndpoints{});
  }

  std::vector<Subpath> out = copy_of(subpaths);
  if (first_subpath == second_subpath) {
    if (first_point == second_point) return std::unexpected(E::NotOpenEndpoints{});
    // Joining a contour's own two ends only sets the flag; the closing edge stays unstored.
    out[first_subpath].closed = true;
    return out;
  }
  const Subpath& first_before = subpaths[first_subpath];
  const Subpath& second_before = subpaths[second_subpath];
  // The first contour must end at its chosen point and the second begin at its own, so either is
  // reversed when it runs the other way. Joining A to B at A with C to D at D gives B, A, D, C.
  Subpath joined = first_point == 0 ? reversed(first_before) : first_before;
  const Subpath second =
      second_point == segment_count(second_before) ? reversed(second_before) : second_before;
  joined.segments.push_back(Segment{Segment::Line{second.start}});
  joined.segments.insert(joined.segments.end(), second.segments.begin(), second.segments.end());
  // Stored before the erase, which shifts later indices: when the second subpath came earlier in
  // the list, the result ends up at first_subpath − 1.
  out[first_subpath] = std::move(joined);
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(second_subpath));
  return out;
}

// ---------------------------------------------------------------------------
// Point kinds

Edited set_point_kind(std::span<const Subpath> subpaths, std::uint64_t subpath, std::uint64_t point,
                      bool smooth) {
  FLORN_REFUSE_IF(no_subpath(subpaths, subpath));
  FLORN_REFUSE_IF(no_point(subpaths[subpath], subpath, point));
  std::vector<Subpath> out = copy_of(subpaths);
  Subpath& edited = out[subpath];
  const Vec2 a = anchor_at(edited, point);
  const std::uint64_t n = segment_count(edited);
  const bool twin = explicitly_closed(edited);
  // The closing edge needs a stored segment to carry handles. It is stored for any chosen point,
  // while `n` and `twin` keep describing the contour before this.
  if (edited.closed && !twin) edited.segments.push_back(Segment{Segment::Line{edited.start}});
  std::vector<Segment>& segments = edited.segments;

  // The segments arriving at and leaving the anchor, when there are any.
  std::optional<std::uint64_t> incoming;
  std::optional<std::uint64_t> outgoing;
  // For a contour that was implicitly closed, point n is not a closing anchor: the edge just
  // stored leaves it, so the general case below finds both neighbours.
  const bool closing_anchor = edited.closed && (point == 0 || (twin && point == n));
  if (closing_anchor) {
    incoming = segments.size() - 1;
    outgoing = 0;
  } else {
    if (point > 0) incoming = point - 1;
    if (point < segments.size()) outgoing = point;
  }
  if (!incoming && !outgoing) return out;

  // A missing neighbour is replaced by the anchor itself, so at an open end the chord runs along
  // the one segment there is.
  const Vec2 previous = incoming ? anchor_at(edited, *incoming) : a;
  const Vec2 next = outgoing ? segments[*outgoing].to() : a;
  const Vec2 chord = next - previous;
  const float chord_length = chord.length();
  const float inverse = 1.0F / chord_length;
  // The reciprocal exposes a chord with no usable direction: it is infinite for zero length, 0 for
  // infinite length and NaN for NaN. The direction is then zero and the handles fall on the
  // anchor.
  const Vec2 u = std::isfinite(inverse) && inverse > 0.0F ? chord / chord_length : Vec2{};
  // Handles get a third of the shorter side's length, along the chord between the neighbours. For
  // neighbours (−3, 0) and (0, 4) around (0, 0), the chord is (3, 4), the direction (0.6, 0.8) and
  // the length 1, giving controls (−0.6, −0.8) and (0.6, 0.8).
  float length = incoming && outgoing
                     ? base::min_ignoring_nan((a - previous).length(), (a - next).length())
                     : chord_length;
  length /= 3.0F;
  // A corner gets zero-length handles, yet its segments still become cubics below.
  const Vec2 h = smooth ? length * u : Vec2{};

  if (incoming) {
    // When one segment closes on itself, both indices name it; the second conversion then keeps
    // the arriving control set here.
    segments[*incoming] = arriving_cubic(segments[*incoming], anchor_at(edited, *incoming), a - h);
  }
  if (outgoing) segments[*outgoing] = leaving_cubic(segments[*outgoing], a + h);
  return out;
}

}  // namespace florn::domain::path_edit

#undef FLORN_REFUSE_IF
