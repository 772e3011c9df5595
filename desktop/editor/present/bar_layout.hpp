#pragma once
// `BarLayout`: the five controls of the Present window's 48-point top bar
// (device chooser and four buttons) as hit rectangles in window points, for
// a window of a given width. `BarLayout::hit` answers what lies under a
// point. The bar's look is `bar_scene` (bar_scene.hpp).

#include <array>
#include <cstdint>

#include "base/math/vec2.hpp"
#include "domain/geometry/bounds.hpp"

namespace florn::renderer::window::present {

inline constexpr float kBarHeight = 48.0F;

// The controls by kind; `None` answers a point over no control.
enum class BarControl : std::uint8_t {
  DeviceChooser = 0,
  Rotate = 1,    // "rotate-cw-square"
  Restart = 2,   // "rotate-ccw"
  Fit = 3,       // "maximize-2"
  Close = 4,     // "x"
  None = 5,
};

// True when `point` lies in `rect`, all four edges included.
[[nodiscard]] bool contains_inclusive(const domain::Bounds& rect, base::Vec2 point);

struct BarLayout {
  struct Entry {
    BarControl kind = BarControl::None;
    domain::Bounds rect;  // window points
  };

  // The five controls in kind order for a window `width` points wide.
  [[nodiscard]] static BarLayout for_width(float width);

  // The first control in kind order whose rectangle holds `point` (window
  // points, edges included); `None` when there is none.
  [[nodiscard]] BarControl hit(base::Vec2 point) const;

  std::array<Entry, 5> controls;
};

}  // namespace florn::renderer::window::present
