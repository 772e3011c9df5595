/*
 * Builds the bar as a new scene in window points: background and hairline first, then the flow and
 * progress texts from the left, then the device chooser and button icons from the right edge. The
 * flow's measured width decides where the progress text starts. The button icons take their places
 * from `BarLayout`, so they follow its hit rectangles, while the chooser's icon, label and chevron
 * carry their own offsets and must be moved by hand if its rectangle changes.
 */
#include "editor/present/bar_scene.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text/format.hpp"
#include "editor/present/bar_layout.hpp"
#include "editor/present/internal/chrome_parts.hpp"
#include "renderer/canvas/device_frame/device_frame.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window::present {

namespace {

// The width `content` takes at `size` points in "Inter".
float measured_width(std::string_view content, float size) {
  const domain::NodeData data = scene_draw::single_span_text(content, "Inter", size);
  return text::measure::measured_size(*data.get_if<domain::Text>()).first;
}

}  // namespace

domain::Scene bar_scene(std::string_view flow, std::string_view progress, std::string_view device_label, float width,
                        const ui::Palette& palette) {
  using ui::Token;
  const domain::Rgba foreground = palette.rgba(Token::Foreground);
  const domain::Rgba muted = palette.rgba(Token::MutedForeground);
  domain::Scene scene = internal::chrome_scene("Present bar");
  internal::add_frame(scene, "present/bar", 0.0F, 0.0F, width, kBarHeight, palette.rgba(Token::Background));
  internal::add_frame(scene, "present/hairline", 0.0F, kBarHeight - 1.0F, width, 1.0F,
                      palette.blend(Token::Border, Token::Background).rgba());

  // At width 1200 the share is 0.44 × 824 = 362.56 points; at 376 or less it is zero.
  const float room = 0.44F * std::max(width - 376.0F, 0.0F);
  const float measured = measured_width(flow, 13.0F);
  const float flow_width = std::isnan(measured) ? room : std::min(room, measured);
  internal::add_text(scene, "present/flow", flow, 13.0F, foreground, 88.0F, 15.0F, flow_width, 20.0F);
  internal::add_text(scene, "present/progress", progress, 13.0F, muted, 88.0F + flow_width + 12.0F, 15.0F,
                     std::max(width - 288.0F - flow_width - 12.0F, 0.0F), 20.0F);

  device_frame::insert_icon(scene, "present/device-icon", "smartphone", muted, width - 266.0F, 17.0F, 14.0F);
  internal::add_text(scene, "present/device-name", device_label, 12.0F, foreground, width - 246.0F, 15.0F, 70.0F,
                     20.0F);
  device_frame::insert_icon(scene, "present/device-chevron", "chevron-down", muted, width - 186.0F, 18.0F, 12.0F);

  const BarLayout layout = BarLayout::for_width(width);
  constexpr std::string_view kIcons[] = {"rotate-cw-square", "rotate-ccw", "maximize-2", "x"};
  for (std::size_t i = 0; i < 4; ++i) {
    // Entry 0 is the device chooser, drawn above, so icon `i` belongs to entry `i + 1`; `kIcons`
    // has to keep the order of `BarControl`.
    const domain::Bounds& rect = layout.controls[i + 1].rect;
    // Centres the 14-point icon in its 32-point button: 9 + 14 + 9.
    device_frame::insert_icon(scene, fmt::format("present/{}", kIcons[i]), kIcons[i], muted, rect.min_x + 9.0F,
                              rect.min_y + 9.0F, 14.0F);
  }
  return scene;
}

}  // namespace florn::renderer::window::present
