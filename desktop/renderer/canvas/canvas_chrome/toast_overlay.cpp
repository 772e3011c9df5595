// Drawing the toast: a dark floating panel above the prompt strip with a
// check icon (the warning icon for a lasting warning) and the one-line text.

#include <algorithm>
#include <cmath>
#include <string>

#include "base/text/unicode.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/internal/chrome_canvas.hpp"
#include "renderer/canvas/canvas_chrome/toast.hpp"
#include "renderer/canvas/widgets/surface/surface.hpp"

namespace florn::renderer::canvas_chrome {
namespace toast_overlay_detail {

constexpr float min_zoom = 1.19209e-7F;
constexpr internal::Color panel{0.00856812F, 0.00856812F, 0.00856812F, 1.0F};  // #171717
constexpr internal::Color ink{0.9559735F, 0.9559735F, 0.9559735F, 1.0F};        // #FAFAFA

// `text` fitted into `limit` device pixels: whole, or cut before an
// ellipsis; empty when not even the ellipsis fits.
std::string fitted(std::string text, float limit, float size, const TextMeasure& measure) {
  const auto fits = [&](const std::string& t) { return measure(t, "Inter", size) <= limit; };
  // The whole text is tried first, so an ellipsis appears only after a real cut. The loop then
  // drops one character at a time, never part of its UTF-8 bytes.
  if (fits(text)) return text;
  while (!text.empty() && !fits(text + "\u2026")) text.resize(base::previous_char_start(text, text.size()));
  // The loop also ends when the text has run out, so the bare ellipsis still has to be checked.
  return fits(text + "\u2026") ? text + "\u2026" : std::string();
}

}  // namespace toast_overlay_detail

selection::Overlay Toast::overlay_with_context(const camera::Camera2d& view, const ChromeLayout& layout, bool raised,
                                               const ChromePalette& palette, const TextMeasure& measure) const {
  namespace d = toast_overlay_detail;
  selection::Overlay overlay;
  const float s = layout.scale;
  const auto shown = display_text();
  // The scale is checked before anything is divided by it, and the negated comparisons turn NaN
  // away too.
  if (!shown || !(s > 0.0F) || !std::isfinite(s) || !(view.zoom > d::min_zoom)) return overlay;
  // The window is in device pixels and the panels in points: 1600 pixels at scale 2 with a 100
  // point left panel leave 700 points, and the toast takes 327.
  const float available = layout.width / s - layout.left_panel - layout.right_panel;
  const float width = std::min(available, 327.0F);
  if (!(width >= 100.0F)) return overlay;
  const auto strip = prompt_strip(layout);
  const float baseline = strip ? strip->y / s : layout.height / s - 30.0F - 42.0F;
  // Without a strip, a window 1000 points high has its baseline at 928, so the top is 928 − 12 −
  // 32 = 884, or 848 when raised.
  float top = baseline - (raised ? 36.0F : 0.0F) - 12.0F - 32.0F;
  if (!(top >= 48.0F)) return overlay;
  float x = layout.left_panel + (available - width) / 2.0F;
  x = std::clamp(x, 0.0F, std::max(layout.width / s - width, 0.0F));
  top = std::min(top, std::max(layout.height / s - 32.0F, 0.0F));

  internal::ChromeCanvas canvas(view, overlay);
  ChromePalette dark = palette;
  // The first two colours are replaced in a copy, so the panel is dark under any palette.
  dark[0] = d::panel;
  dark[1] = d::panel;
  widgets::surface::Surface surface;
  surface.origin = {x, top};
  surface.size = {width, 32.0F};
  // The surface is laid out in points, so place, radius, softness and stroke must be scaled
  // together before they are drawn as pixels.
  for (scene_draw::QuadDraw quad : surface.overlay(dark).quads) {
    quad.place = {quad.place[0] * s, quad.place[1] * s, quad.place[2] * s, quad.place[3] * s};
    for (float& radius : quad.radius) radius *= s;
    quad.softness *= s;
    quad.stroke_width *= s;
    canvas.quad_in_pixels(quad);
  }
  const float size = 12.0F * s;
  // The 46 points are 34 in front of the text, for the icon, and 12 after it.
  const std::string line = d::fitted(*shown, (width - 46.0F) * s, size, measure);
  canvas.text(text::ShapeRequest::plain(line, "Inter", size), {(x + 34.0F) * s, (top + 8.5F) * s}, d::ink);
  canvas.icon(shows_warning() ? "triangle-alert" : "check", 14.0F * s, {(x + 12.0F) * s, (top + 9.0F) * s}, d::ink);
  return overlay;
}

}  // namespace florn::renderer::canvas_chrome
