/*
 * Builds one overlay per call for the zoom control and, where it fits, the prompt strip.
 * Rectangles come from canvas_controls, so what is drawn matches the regions that answer the
 * pointer. Work is done in device pixels on a ChromeCanvas set up with the view and the overlay.
 * Later shapes cover earlier ones, so each control goes shadow, border, fill, then contents.
 */
#include "renderer/canvas/canvas_chrome/controls_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/text/unicode.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/internal/chrome_canvas.hpp"

namespace florn::renderer::canvas_chrome {
namespace controls_overlay_detail {

using scene_draw::Rect;

constexpr float min_scale = 1.19209e-7F;

Rect rect_of(const ChromeRect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }
Rect inset(const Rect& r, float by) { return {r.min_x + by, r.min_y + by, r.max_x - by, r.max_y - by}; }

// A soft drop shadow under a floating control.
void shadow(internal::ChromeCanvas& canvas, const Rect& r, float s) {
  // Grows the box by 6 points on each side and shifts it down by 8, so the shadow starts 2 points
  // below the control's top and ends 14 below its bottom.
  const Rect grown{r.min_x - 6.0F * s, r.min_y - 6.0F * s + 8.0F * s, r.max_x + 6.0F * s, r.max_y + 6.0F * s + 8.0F * s};
  canvas.rect(grown, {0, 0, 0, 38.0F / 255.0F}, 24.0F * s);
}

// The first `chars` characters of `text`, whole characters only.
std::string_view leading_chars(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  // Steps by decoded length, so the cut never splits a character: one character of "éa" is 2
  // bytes. A count past the end gives the whole text.
  for (std::size_t n = 0; n < chars && at < text.size(); ++n) at += base::decode_at(text, at).length;
  return text.substr(0, std::min(at, text.size()));
}

text::ShapeRequest line(std::string_view text, float size) {
  return text::ShapeRequest::plain(std::string(text), "Inter", size);
}

}  // namespace controls_overlay_detail

selection::Overlay canvas_controls_overlay(const ChromeLayout& layout, const PromptStripState& strip,
                                          const ChromePalette& palette, const camera::Camera2d& view,
                                          const TextMeasure& measure) {
  namespace d = controls_overlay_detail;
  selection::Overlay overlay;
  const float s = layout.scale;
  // The negated comparisons also turn away NaN.
  if (!(s > d::min_scale) || !(view.zoom > d::min_scale)) return overlay;
  const auto zoom = zoom_control(layout);
  if (!zoom) return overlay;
  internal::ChromeCanvas canvas(view, overlay);
  // Palette entries are numbered from 1, the array from 0, so n must be 1 to 7.
  const auto colour = [&](int n) { return palette[static_cast<std::size_t>(n - 1)]; };

  const d::Rect control = d::rect_of(*zoom);
  d::shadow(canvas, control, s);
  canvas.rect(control, colour(2));
  // This border is one device pixel at any scale; the strip's below is one point.
  canvas.rect(d::inset(control, 1.0F), colour(1));

  if (const auto placed = prompt_strip(layout)) {
    const float l = placed->x;
    const float t = placed->y;
    d::Rect drawn = d::rect_of(*placed);
    // Only the background grows. Contents and hit regions keep using the unraised rectangle.
    if (strip.raised) drawn.min_y -= 36.0F * s;
    d::shadow(canvas, drawn, s);
    canvas.rect(drawn, colour(2));
    canvas.rect(d::inset(drawn, 1.0F * s), colour(1));

    const std::string_view label = strip.model_label.empty() ? std::string_view("Agent") : strip.model_label;
    // Measured at the scaled size, so the width is already in device pixels, as model_chip
    // expects.
    const float c = measure(label, "Inter", 12.0F * s);
    const d::Rect chip = d::rect_of(model_chip(*placed, s, c));
    const float r = chip.min_x;
    if (strip.chip_open) {
      canvas.rect(chip, colour(3));
      canvas.rect(d::inset(chip, 1.0F * s), colour(6));
    } else {
      canvas.rect(chip, colour(6));
    }

    // A running agent keeps the button lit even when the prompt is empty.
    const bool live = strip.has_text || strip.running;
    const d::Rect send = d::rect_of(send_button(*placed, s));
    canvas.rect(send, live ? colour(4) : colour(6));
    const float send_icon = (strip.running ? 12.0F : 14.0F) * s;
    const float send_centre = (send.min_x + send.max_x) / 2.0F;
    canvas.icon(strip.running ? "square" : "arrow-up", send_icon,
                {send_centre - send_icon / 2.0F, t + 24.0F * s - send_icon / 2.0F}, live ? colour(5) : colour(7));

    canvas.text(d::line(label, 12.0F * s), {r + 10.0F * s, t + 16.0F * s}, strip.chip_muted ? colour(7) : colour(3));
    // The label starts 10 in and is c wide, which leaves a gap of 6 before the chevron.
    const float chevron_x = r + c + 16.0F * s;
    canvas.icon_in_box("chevron-down", 16.0F * s,
                       {chevron_x, t + 22.5F * s, chevron_x + 6.0F * s, t + 22.5F * s + 3.0F * s}, colour(7));

    if (strip.assist_active) {
      // The same 24 by 28 point area that hit reports as Assist.
      canvas.rect({l + 10.67F * s, t + 8.67F * s, l + 10.67F * s + 24.0F * s, t + 8.67F * s + 28.0F * s}, colour(6));
    }
    canvas.icon_in_box("sparkles", 16.0F * s, {l + 16.0F * s, t + 16.0F * s, l + 29.34F * s, t + 29.34F * s},
                       colour(3));

    const float prompt_x = l + 44.0F * s;
    // With a 40 point label in a 560 point strip the chip starts at 426, leaving 426 - 44 - 12 =
    // 370 for the prompt. A very wide label gives 0 instead of a negative width.
    const float room = std::max(0.0F, r - prompt_x - 12.0F * s);
    text::ShapeRequest prompt =
        d::line(strip.prompt.empty() ? prompt_placeholder : std::string_view(strip.prompt), 13.0F * s);
    prompt.line_height = 17.33F * s;
    prompt.max_lines = 1;
    prompt.max_width = room;
    prompt.truncate = text::TextTruncate::Ellipsis;
    canvas.text(prompt, {prompt_x, t + 15.0F * s}, colour(3));

    if (strip.focused && strip.caret_visible) {
      const float before = measure(d::leading_chars(strip.prompt, strip.caret), "Inter", 13.0F * s);
      // Text past the room is cut with an ellipsis, so the caret stops at the room's end; a NaN
      // width puts it there too.
      const float x = prompt_x + (std::isnan(before) ? room : std::min(before, room));
      // At least one device pixel wide, so the caret does not vanish at scales below 1.
      canvas.rect({x, t + 18.0F * s, x + std::max(s, 1.0F), t + 18.0F * s + 12.0F * s}, colour(3));
    }
  }

  const std::string percentage = zoom_percentage(view.zoom, s);
  const float text_width = measure(percentage, "Inter", 12.0F * s);
  // Half of the control's 108 points.
  const float middle = control.min_x + 54.0F * s;
  canvas.text(d::line(percentage, 12.0F * s), {middle - text_width / 2.0F, control.min_y + 12.0F * s}, colour(3));
  const float icon = 14.0F * s;
  const float icon_y = control.min_y + 18.0F * s - icon / 2.0F;
  // 17 and 91 are the centres of the two button regions, 4 to 30 and 78 to 104.
  canvas.icon("minus", icon, {control.min_x + 17.0F * s - icon / 2.0F, icon_y}, colour(3));
  canvas.icon("plus", icon, {control.min_x + 91.0F * s - icon / 2.0F, icon_y}, colour(3));
  return overlay;
}

}  // namespace florn::renderer::canvas_chrome
