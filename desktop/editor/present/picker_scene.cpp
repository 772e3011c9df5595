/*
 * Lays out the device menu in window points and maps a point back to a row. Both functions rely on
 * the same inset and row height, and `picker_row` reads the rectangle and list top stored in the
 * `PickerScene`, so a row is hit where it was laid out.
 */
#include "editor/present/picker_scene.hpp"

#include <cmath>
#include <string>

#include "base/text/format.hpp"
#include "domain/prototype/device_catalogue.hpp"
#include "editor/present/bar_layout.hpp"
#include "editor/present/internal/chrome_parts.hpp"
#include "renderer/canvas/device_frame/device_frame.hpp"

namespace florn::renderer::window::present {

PickerScene picker_scene(float width, std::optional<std::string_view> chosen, const ui::Palette& palette) {
  using ui::Token;
  const domain::Rgba foreground = palette.rgba(Token::Foreground);
  const domain::Rgba muted = palette.rgba(Token::MutedForeground);
  // The menu is 320 wide and ends 8 points before the window's right edge: at width 1200 it spans
  // 872 to 1192.
  const float x = width - 328.0F;
  constexpr float kTop = kBarHeight;
  PickerScene picker{internal::chrome_scene("Present device menu"), domain::Bounds{x, kTop, x + 320.0F, kTop + 596.0F},
                     kTop};
  domain::Scene& scene = picker.scene;
  internal::add_frame(scene, "present/device-menu", x, kTop, 320.0F, 596.0F, palette.rgba(Token::Background));

  const auto models = domain::device_models();
  for (std::size_t i = 0; i < models.size(); ++i) {
    const domain::DeviceModel& model = models[i];
    const float y = kTop + kPickerListInset + kPickerRowHeight * static_cast<float>(i);
    internal::add_text(scene, fmt::format("present/model/{}", model.id), model.display_name, 12.0F, foreground,
                       x + 32.0F, y + 5.0F, 258.0F, 20.0F);
    device_frame::insert_icon(scene, "present/model-icon", "smartphone", muted, x + 12.0F, y + 7.0F, 14.0F);
    if (chosen && *chosen == model.id) {
      device_frame::insert_icon(scene, "present/model-check", "check", foreground, x + 290.0F, y + 7.0F, 14.0F);
    }
  }
  // With the bar 48 high, row 20 starts at 48 + 4 + 20 × 28 = 612. This height and the 617 below
  // are written out, so they must be changed together with the bar, inset, row height or preset
  // count.
  internal::add_frame(scene, "present/menu-hairline", x, 612.0F, 320.0F, 1.0F,
                      palette.blend(Token::Border, Token::Background).rgba());
  internal::add_text(scene, "present/screen-only", "Screen only", 12.0F, foreground, x + 32.0F, 617.0F, 260.0F,
                     20.0F);
  return picker;
}

std::optional<std::size_t> picker_row(const PickerScene& picker, base::Vec2 point) {
  if (!contains_inclusive(picker.rect, point)) return std::nullopt;
  const float row = std::floor((point.y - picker.list_top - kPickerListInset) / kPickerRowHeight);
  // Points in the top inset give row −1, and converting a negative float to an unsigned type is
  // undefined, so they become row 0 here.
  if (!(row > 0.0F)) return 0;
  return static_cast<std::size_t>(row);
}

}  // namespace florn::renderer::window::present
