#pragma once
// `picker_scene`: the chrome scene "Present device menu" that the bar's
// device chooser opens: one row per catalogue device, a check on the chosen
// one, and "Screen only" below a hairline. `picker_row` maps a point in the
// menu to the row it picks.

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"
#include "domain/scene/scene.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window::present {

inline constexpr float kPickerRowHeight = 28.0F;
inline constexpr float kPickerListInset = 4.0F;

struct PickerScene {
  domain::Scene scene;
  domain::Bounds rect;  // window points: right-aligned, 48 to 644 down
  float list_top = 0.0F;
};

// The menu for a window `width` points wide; `chosen` names the preset to
// check (compared byte for byte), none for screen only.
[[nodiscard]] PickerScene picker_scene(float width, std::optional<std::string_view> chosen,
                                       const ui::Palette& palette);

// The row a press at `point` picks, or none outside the menu (edges
// count as inside). Rows 0 to 19 are the catalogue's presets in order; any
// row from 20 down means screen only. A point above the first row counts
// as row 0.
[[nodiscard]] std::optional<std::size_t> picker_row(const PickerScene& picker, base::Vec2 point);

}  // namespace florn::renderer::window::present
