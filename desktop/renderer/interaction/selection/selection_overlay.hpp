#pragma once
// What the editor lays over the 2D canvas while selecting and arranging:
// a node's outline and corner handles, the marquee, distance measurements
// between the selection and the node under the pointer, and the guides of
// a snapped move. Pure functions of their arguments; degenerate input gives
// an empty overlay or list.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/interaction/selection/snap.hpp"

namespace florn::renderer::selection {

using Color = std::array<float, 4>;  // sRGB-encoded RGBA
// Measures a label: (text, size in points) → (width, height) in points.
using MeasureLabel = std::function<base::Vec2(std::string_view text, float size)>;

struct SelectionStyle {
  Color outline{};
  Color handle{};

  // Both colours: the palette's selection colour, alpha 1.
  [[nodiscard]] static SelectionStyle from_palette(const Palette& palette);

  friend bool operator==(const SelectionStyle&, const SelectionStyle&) = default;
};

struct Measurement {
  base::Vec2 from;
  base::Vec2 to;
  std::uint32_t value = 0;  // the length, rounded and saturated

  friend bool operator==(const Measurement&, const Measurement&) = default;
};

// One node's outline (four bands one point thick just outside its bounds)
// and its four corner handles seven points wide, under UI scale `s`.
[[nodiscard]] Overlay overlay(const hit::Hit& hit, const camera::Camera2d& camera, const SelectionStyle& style,
                              float s);

// A one-point outline just outside the world rectangle; empty when the
// rectangle is empty.
[[nodiscard]] Overlay marquee(const camera::Camera2d& camera, const Color& color, float x0, float y0, float x1,
                              float y1, float s);

// Distances between box `a` (the selection) and box `b` (the node under the
// pointer): to the outer box's edges when one holds the other, else the
// gaps or edge offsets along x and along y.
[[nodiscard]] std::vector<Measurement> measurements(const domain::Bounds& a, const domain::Bounds& b);

// The measurements drawn one point thick on whole pixels, each with a
// labelled chip.
[[nodiscard]] Overlay measurement_overlay(const domain::Bounds& a, const domain::Bounds& b,
                                          const camera::Camera2d& camera, const SelectionStyle& style,
                                          const MeasureLabel& measure, float s);

// The snap guides across the viewport and the spacing labels of a result.
[[nodiscard]] Overlay guides(const snap::SnapResult& result, const camera::Camera2d& camera, const Color& color,
                             float s);

// A plain one-line overlay text: no box width, no turn, start-aligned.
[[nodiscard]] scene_draw::TextDraw overlay_text(std::string text, std::string family, base::Vec2 origin, float size,
                                               const Color& color);

// Rounds halves away from zero and saturates into the integer type; NaN
// gives 0.
[[nodiscard]] std::uint32_t saturate_u32(float value);
[[nodiscard]] std::int64_t saturate_i64(float value);

}  // namespace florn::renderer::selection
