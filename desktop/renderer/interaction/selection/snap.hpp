#pragma once
// Snapping a moving box to candidate boxes: per axis the closest pair of
// features (minimum edge, centre, maximum edge) within a threshold, with
// the guide that shows it. Ties go to the earlier candidate, then to the
// earlier feature pair. `snap_box` adds the container's edges and the
// repetition of a gap already present between candidates.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"

namespace florn::renderer::selection::snap {

struct SnapGuide {
  float coordinate = 0.0F;    // the matched candidate feature, world units
  std::uint8_t moving = 0;    // 0 minimum edge, 1 centre, 2 maximum edge
  std::uint8_t candidate = 0;

  friend bool operator==(const SnapGuide&, const SnapGuide&) = default;
};

// An equal-spacing hint: `value` is the repeated gap; the segments are the
// gap on the box's far side (kind 1 only: the box sits between two equal
// gaps), the existing gap repeated, and the gap beside the placed box.
struct SpacingMark {
  std::uint8_t kind = 0;  // 1 labels segment 0 too
  float value = 0.0F;
  std::array<std::pair<base::Vec2, base::Vec2>, 3> segments{};

  friend bool operator==(const SpacingMark&, const SpacingMark&) = default;
};

struct SnapResult {
  std::array<std::optional<SpacingMark>, 2> spacing;  // filled by the pointer code
  std::optional<std::pair<std::optional<SnapGuide>, std::optional<SnapGuide>>> guides;  // x, y
  domain::Bounds snapped;

  friend bool operator==(const SnapResult&, const SnapResult&) = default;
};

// The moving box snapped to the candidates within `threshold` world units;
// unchanged for no candidates or a negative or non-finite threshold.
[[nodiscard]] SnapResult resolve(const domain::Bounds& moving, std::span<const domain::Bounds> candidates,
                                 float threshold);

// What a moving box snaps to: its siblings' world boxes in child order and
// the world box of the node holding them (none at the scene root).
struct Targets {
  std::vector<domain::Bounds> candidates;
  std::optional<domain::Bounds> container;

  friend bool operator==(const Targets&, const Targets&) = default;
};

// The box snapped to the candidates (`resolve`), then per axis to the
// container's start or end edge when that moves it less, then to a gap
// repeated from two candidates when that moves it less again; at most one
// of guide and spacing mark per axis. With `round_to_pixel` the box's
// origin and size end as whole numbers, and a guide or mark the rounded box
// no longer meets is dropped. A negative or non-finite threshold snaps
// nothing.
[[nodiscard]] SnapResult snap_box(const domain::Bounds& box, const Targets& targets, float threshold,
                                  bool round_to_pixel);
// The box rounded as `snap_box` rounds it, with nothing snapped.
[[nodiscard]] SnapResult unsnapped(const domain::Bounds& box, bool round_to_pixel);

}  // namespace florn::renderer::selection::snap
