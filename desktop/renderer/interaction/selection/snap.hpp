#pragma once
// Snapping a moving box to candidate boxes: per axis the closest pair of
// features (minimum edge, centre, maximum edge) within a threshold, with
// the guide that shows it. Ties go to the earlier candidate, then to the
// earlier feature pair.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"

namespace florn::renderer::selection::snap {

struct SnapGuide {
  float coordinate = 0.0F;    // the matched candidate feature, world units
  std::uint8_t moving = 0;    // 0 minimum edge, 1 centre, 2 maximum edge
  std::uint8_t candidate = 0;

  friend bool operator==(const SnapGuide&, const SnapGuide&) = default;
};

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

}  // namespace florn::renderer::selection::snap
