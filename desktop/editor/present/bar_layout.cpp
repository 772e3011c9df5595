/*
 * Places the bar's controls by their distance from the window's right edge and finds the one under
 * a point by testing them in order.
 */
#include "editor/present/bar_layout.hpp"

namespace florn::renderer::window::present {

bool contains_inclusive(const domain::Bounds& rect, base::Vec2 point) {
  return point.x >= rect.min_x && point.x <= rect.max_x && point.y >= rect.min_y && point.y <= rect.max_y;
}

BarLayout BarLayout::for_width(float width) {
  const auto control = [width](BarControl kind, float from, float to) {
    // `from` is the larger distance because both count leftwards from the right edge: at width
    // 1200 the chooser spans x 928 to 1048.
    return Entry{kind, domain::Bounds{width - from, 8.0F, width - to, 40.0F}};
  };
  return BarLayout{{
      control(BarControl::DeviceChooser, 272.0F, 152.0F),
      control(BarControl::Rotate, 148.0F, 116.0F),
      control(BarControl::Restart, 112.0F, 80.0F),
      control(BarControl::Fit, 76.0F, 44.0F),
      control(BarControl::Close, 40.0F, 8.0F),
  }};
}

BarControl BarLayout::hit(base::Vec2 point) const {
  for (const Entry& entry : controls) {
    if (contains_inclusive(entry.rect, point)) return entry.kind;
  }
  return BarControl::None;
}

}  // namespace florn::renderer::window::present
