// The font picker session's placement under the family row.

#include "editor/picker/font_picker_session.hpp"

#include <algorithm>

#include "editor/picker/colour_picker_session.hpp"

namespace florn::renderer::window {

widgets::surface::Rect font_picker_rect(float anchor_y, float width, float height) {
  // A negative size would put the clamps' upper bound below 0, which std::clamp does not allow.
  width = std::max(width, 0.0F);
  height = std::max(height, 0.0F);
  const float w = std::min(widgets::font::picker_width, width);
  const float h = std::min(widgets::font::picker_height, height);
  // Row top 500 in a 1200 × 600 window: x goes from 920 to 880, y from 528 to 140.
  float x = width - kInspectorWidth;
  float y = anchor_y + kAnchorSize;
  if (x + w > width) x = width - w;
  if (y + h > height) y = anchor_y - h;
  x = std::clamp(x, 0.0F, width - w);
  y = std::clamp(y, 0.0F, height - h);
  return {{x, y}, {w, h}};
}

}  // namespace florn::renderer::window
