// The colour picker's draw lists, rebuilt from its state every frame.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "base/math/float_ops.hpp"
#include "base/math/srgb.hpp"
#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/geometry/shape.hpp"
#include "renderer/canvas/icons/icon.hpp"
#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::widgets::colour {

namespace colour_picker_overlay_detail {

using Colour = std::array<float, 4>;

// Builds the panel's quads, paths and texts from the picker's current state, without changing it.
// overlay starts from the surface's own lists and returns just those when the picker is closed;
// otherwise it appends through Lists, which shifts panel coordinates by the origin. Later steps
// depend on earlier ones: an open menu removes the labels beneath it before adding its rows, and a
// last pass finds certain labels by their text to restyle and re-centre them. The fixed positions
// and pitches here must agree with the arithmetic that handles presses.
constexpr std::string_view kLabelFont = "Inter";
constexpr std::string_view kFieldFont = "JetBrains Mono";
constexpr std::uint8_t kRegular = 3;
constexpr std::uint8_t kMedium = 4;
// In the order of PickerKind's values, since a press on segment k is cast to that type. The last
// pass of overlay also recognises the kind labels by these texts.
constexpr std::array<std::string_view, 4> kKindNames{"Solid", "Linear", "Radial", "Image"};
// Indexed both by format_ and by menu row, so the order must follow ColourFormat.
constexpr std::array<std::string_view, 3> kFormatNames{"Hex", "RGB", "HSL"};
constexpr std::array<std::string_view, 3> kFitRows{"Fill", "Fit", "Stretch"};

// The palette's entries by use.
struct Colours {
  Colour card, border, foreground, muted, muted_foreground;
};

// A palette colour as a paint: both are sRGB-encoded, alpha kept.
domain::Rgba rgba(const Colour& c) { return {c[0], c[1], c[2], c[3]}; }

// Returns width and height. Both are copied out inside the callback, because shaped is only a
// reference to the shaper's result.
std::pair<float, float> measure(std::string_view text, std::string_view family, float size, std::uint8_t weight) {
  text::ShapeRequest request = text::ShapeRequest::plain(std::string(text), std::string(family), size);
  request.runs.front().weight = weight;
  return text::measure::with_measuring_shaper([&](text::Shaper& shaper) {
    const text::ShapedText& shaped = shaper.shape(request);
    return std::pair{shaped.width, shaped.height};
  });
}

domain::Subpath rectangle(float w, float h) {
  const std::array<base::Vec2, 4> corners{base::Vec2{0.0F, 0.0F}, base::Vec2{w, 0.0F}, base::Vec2{w, h},
                                          base::Vec2{0.0F, h}};
  return domain::Subpath::polyline(corners, true);
}

domain::Stroke stroke(domain::Rgba colour, float width, domain::StrokeAlignment alignment) {
  domain::Stroke s = domain::Stroke::solid(colour, width);
  s.alignment = alignment;
  s.miter_limit = 4.0F;
  return s;
}

domain::Paint solid_paint(domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; }

// The gradient box covers the whole shape. The rotation sets the direction: the saturation ramp
// passes 270 to run from left to right, while value_shade leaves it at the default to run from top
// to bottom.
domain::Paint linear_paint(float rotation, domain::Rgba from, domain::Rgba to) {
  domain::Gradient g;
  g.kind = domain::GradientKind::Linear;
  g.center = {0.5F, 0.5F};
  g.size = {1.0F, 1.0F};
  g.rotation = rotation;
  g.stops = {{from, 0.0F}, {to, 1.0F}};
  return domain::Paint{domain::Paint::Gradient{std::move(g), true}};
}

// Black over the saturation ramp, darkening it to each row's value. The
// picker mixes in linear light: a row of value v shows encode(v · c) where
// the ramp shows encode(c), and encode(v · c) is close to encode(v) ·
// encode(c), so the black's alpha is 1 − encode(v), in stops an equal
// step of encoded value apart (top: v = 1).
domain::Paint value_shade() {
  constexpr int kSteps = 31;
  domain::Gradient g;
  g.kind = domain::GradientKind::Linear;
  g.center = {0.5F, 0.5F};
  g.size = {1.0F, 1.0F};
  // Counting down yields stops in ascending position: k = 31 is clear black at 0 and k = 0 is
  // opaque black at 1. In between, k = 15 has an encoded value of 0.484, which decodes to about
  // 0.20, so black of alpha 0.516 sits at 0.80.
  for (int k = kSteps; k >= 0; --k) {
    const float encoded = static_cast<float>(k) / kSteps;
    g.stops.push_back({{0, 0, 0, 1.0F - encoded}, 1.0F - base::decode_srgb(encoded)});
  }
  return domain::Paint{domain::Paint::Gradient{std::move(g), true}};
}

// Collects items relative to the panel's origin.
class Lists {
 public:
  // Holds the overlay by reference, so it must not outlive it. Items are appended, so the order of
  // calls is the order in each list.
  Lists(selection::Overlay& out, base::Vec2 origin, base::Vec2 size) : out_(out), origin_(origin), size_(size) {}

  void quad(float x, float y, float w, float h, const Colour& colour, float stroke_width = 0.0F) {
    scene_draw::QuadDraw q;
    q.axes = {1.0F, 0.0F, 0.0F, 1.0F};
    q.place = {origin_.x + x, origin_.y + y, w, h};
    q.color = colour;
    q.stroke_width = stroke_width;
    out_.quads.push_back(q);
  }

  // A quad cut to the panel; left out when nothing of it remains.
  void clipped(float x, float y, float w, float h, const Colour& colour, float stroke_width = 0.0F) {
    const float left = std::max(x, 0.0F);
    const float top = std::max(y, 0.0F);
    const float right = std::min(x + w, size_.x);
    const float bottom = std::min(y + h, size_.y);
    // Written as negated comparisons so that a NaN edge is dropped too. An outline that is cut
    // gets redrawn round the part that remains, not left open at the panel's edge.
    if (!(right > left) || !(bottom > top)) return;
    quad(left, top, right - left, bottom - top, colour, stroke_width);
  }

  void label(std::string text, std::string_view family, const Colour& colour, float x, float y) {
    scene_draw::TextDraw draw;
    draw.layout = std::make_shared<const text::ShapeRequest>(
        text::ShapeRequest::plain(std::move(text), std::string(family), 12.0F));
    draw.span_colors = {colour};
    draw.position = {origin_.x + x, origin_.y + y};
    out_.texts.push_back(std::move(draw));
  }

  // A label centred in (x, y, w, h) by its measured size at 12 points.
  void centred(std::string_view text, const Colour& colour, float x, float y, float w, float h) {
    // The position holds for this size and weight only; a label restyled later has to be centred
    // again.
    const auto [tw, th] = measure(text, kLabelFont, 12.0F, kRegular);
    label(std::string(text), kLabelFont, colour, x + (w - tw) / 2.0F, y + (h - th) / 2.0F);
  }

  void path(float x, float y, domain::Path path) {
    out_.paths.push_back(scene_draw::PathDraw::chrome(
        base::Affine2::from_axes({1.0F, 0.0F}, {0.0F, 1.0F}, {origin_.x + x, origin_.y + y}), std::move(path)));
  }

 private:
  selection::Overlay& out_;
  base::Vec2 origin_;
  base::Vec2 size_;
};

// Column and row count cells, not points. Bars drawn one point wide pass i / 6 to get cells six
// points wide.
Colour checker(std::size_t column, std::size_t row, const Colours& colours) {
  return (column + row) % 2 == 0 ? colours.card : colours.muted;
}

// Mixes the colour into the check by hand and returns it opaque, so one quad per cell does for
// both layers. With a = 0.25 the result is three quarters check and one quarter colour.
Colour over_checker(const Colour& check, const domain::Rgba& c, float a) {
  return {check[0] * (1.0F - a) + c.red * a, check[1] * (1.0F - a) + c.green * a, check[2] * (1.0F - a) + c.blue * a,
          1.0F};
}

// Restyles a label's request: size and weight, keeping the text and font.
void restyle(scene_draw::TextDraw& draw, float size, std::uint8_t weight) {
  // The layout is shared and const, so a copy is altered and put in its place. The draw's position
  // stays as it was, which leaves re-centring to the caller.
  text::ShapeRequest request = *draw.layout;
  request.runs.front().size = size;
  request.runs.front().weight = weight;
  draw.layout = std::make_shared<const text::ShapeRequest>(std::move(request));
}

const std::string& label_text(const scene_draw::TextDraw& draw) { return draw.layout->runs.front().text; }

}  // namespace colour_picker_overlay_detail

selection::Overlay ColourPicker::overlay(const canvas_chrome::ChromePalette& palette) const {
  using namespace colour_picker_overlay_detail;
  selection::Overlay out = surface_.overlay(palette);
  if (surface_.closed) return out;
  // Filled by position: the palette's entries must stay in the order in which Colours declares its
  // fields.
  const Colours colours{palette[0], palette[1], palette[2], palette[5], palette[6]};
  const base::Vec2 origin = surface_.origin;
  // Top of the saturation-value field. Kinds other than solid push it down by 76 to make room for
  // the gradient bar and the stop fields. The hue bar hangs 192 below it, at 284 for a solid
  // paint, and the opacity bar 220 below.
  const float u = kind_ == PickerKind::Solid ? 92.0F : 168.0F;
  const auto* gradient = std::get_if<domain::Paint::Gradient>(&paint_.kind);
  const auto* image = std::get_if<domain::Paint::Image>(&paint_.kind);
  Lists lists(out, origin, surface_.size);
  // Bars and checkerboards are a quad per column and cell: reserve them at
  // once rather than growing the list through them every frame.
  std::size_t expected = out.quads.size() + 40 + 2 * styles_.size();
  if (kind_ == PickerKind::Image) expected += 48 * 31;
  // Each of the 288 columns takes one hue quad and four opacity cells, 1440 quads in all.
  if (kind_ != PickerKind::Image) expected += 288 * 5;
  // Four cells for each column of the gradient bar, then a fill and an outline for each stop.
  if (gradient && kind_ != PickerKind::Solid) expected += 288 * 4 + 2 * gradient->gradient.stops.size();
  out.quads.reserve(expected);

  // Header rule and the kind control.
  lists.clipped(0, 40, 320, 1, colours.border);
  lists.clipped(16, 52, 288, 28, colours.muted);
  // The chosen kind's segment, at the 71.5 pitch by which a press picks one: kind 2 starts at 161.
  // A width of 69.5 leaves a gap of 2 between neighbours.
  lists.clipped(18.0F + 71.5F * static_cast<float>(kind_), 54, 69.5F, 24, colours.card);
  lists.clipped(16, 52, 288, 28, colours.border, 1.0F);

  // The kind's own area.
  if (kind_ == PickerKind::Image) {
    for (std::size_t row = 0; row < 31; ++row) {
      // Thirty rows of 6 and a last one of 4 make 184 points, the height the saturation-value
      // field has for other kinds.
      const float h = row == 30 ? 4.0F : 6.0F;
      for (std::size_t column = 0; column < 48; ++column) {
        lists.clipped(16.0F + 6.0F * static_cast<float>(column), 92.0F + 6.0F * static_cast<float>(row), 6.0F, h,
                      checker(column, row, colours));
      }
    }
  } else if (kind_ != PickerKind::Solid) {
    // Stands in when the kind is a gradient but the paint holds none. Being static, it gives the
    // reference below something that lives on, and both arms being const vectors means no stops
    // are copied.
    static const std::vector<domain::GradientStop> no_stops;
    const std::vector<domain::GradientStop>& stops = gradient ? gradient->gradient.stops : no_stops;
    for (std::size_t i = 0; i < 288; ++i) {
      // Divided by 287, not 288, so that the first column samples exactly 0 and the last exactly
      // 1.
      const domain::Rgba c = stop_sample(stops, static_cast<float>(i) / 287.0F);
      for (std::size_t row = 0; row < 4; ++row) {
        lists.clipped(16.0F + static_cast<float>(i), 92.0F + 6.0F * static_cast<float>(row), 1.0F, 6.0F,
                      over_checker(checker(i / 6, row, colours), c, c.alpha));
      }
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
      // The handle is centred on its stop by taking off half its width of 12: a stop at 1 spans x
      // 298 to 310, centred on 304.
      const float x = 16.0F + 288.0F * stops[i].position - 6.0F;
      const domain::Rgba c = stops[i].color;
      lists.clipped(x, 110, 12, 12, {c.red, c.green, c.blue, c.alpha});
      if (i == selected_stop_) {
        lists.clipped(x, 110, 12, 12, colours.foreground, 2.0F);
      } else {
        lists.clipped(x, 110, 12, 12, colours.border, 1.0F);
      }
    }
  }

  // Hue and opacity bars with their markers.
  if (kind_ != PickerKind::Image) {
    for (std::size_t i = 0; i < 288; ++i) {
      // Full saturation and value: the pure hue, as sRGB.
      const std::array<float, 3> c = pure_hue(static_cast<float>(i) / 287.0F * 360.0F);
      lists.clipped(16.0F + static_cast<float>(i), u + 192.0F, 1.0F, 20.0F, {c[0], c[1], c[2], 1.0F});
    }
    const domain::Rgba current = colour();
    // The checkerboard's rows add up to the bar's height of 20, so the last one is cut to 2. The
    // bar shows the current colour at each alpha from 0 to 1, whatever alpha it has itself.
    static constexpr std::array<float, 4> row_heights{6.0F, 6.0F, 6.0F, 2.0F};
    for (std::size_t i = 0; i < 288; ++i) {
      const float a = static_cast<float>(i) / 287.0F;
      float y = u + 220.0F;
      for (std::size_t row = 0; row < 4; ++row) {
        lists.clipped(16.0F + static_cast<float>(i), y, 1.0F, row_heights[row],
                      over_checker(checker(i / 6, row, colours), current, a));
        y += row_heights[row];
      }
    }
    // The markers are 4 wide, so starting at 14 and not 16 centres them on the value: a hue of 180
    // gives x 158 to 162. Card first and outline second makes a light body with a dark edge.
    lists.clipped(14.0F + 288.0F * hue_ / 360.0F, u + 190.0F, 4, 24, colours.card);
    lists.clipped(14.0F + 288.0F * hue_ / 360.0F, u + 190.0F, 4, 24, colours.foreground, 1.0F);
    lists.clipped(14.0F + 288.0F * alpha_, u + 218.0F, 4, 24, colours.card);
    lists.clipped(14.0F + 288.0F * alpha_, u + 218.0F, 4, 24, colours.foreground, 1.0F);
  }

  // Swatches: rows partly scrolled out are not drawn.
  const bool has_styles = kind_ != PickerKind::Image && surface_.find(role::styles) != nullptr;
  const float sy = region_rect(role::styles).y;
  if (has_styles) {
    const float offset = styles_offset();
    lists.clipped(0, sy - 36.0F, 320, 1, colours.border);
    for (std::size_t i = 0; i < styles_.size(); ++i) {
      // Nine swatches fill a row, as 9 × 32 = 288, the width of the region.
      const float x = 16.0F + 32.0F * static_cast<float>(i % 9);
      const float y = sy + 32.0F * static_cast<float>(i / 9) - offset;
      // With 20 styles and an offset of 40, row 1 would start at sy − 8 and is left out, while row
      // 2 starts at sy + 24, ends at sy + 48 and is drawn. A row that fits only in part is dropped
      // whole, not trimmed.
      if (!(y >= sy) || !(y + 24.0F <= sy + 56.0F)) continue;
      const domain::Rgba c = styles_[i].colour;
      lists.clipped(x, y, 24, 24, {c.red, c.green, c.blue, c.alpha});
      // With no style bound the optional is empty and equals no id, so each swatch gets the plain
      // border.
      if (bound_style_ == styles_[i].id) {
        lists.clipped(x, y, 24, 24, colours.foreground, 2.0F);
      } else {
        lists.clipped(x, y, 24, 24, colours.border, 1.0F);
      }
    }
  }

  // Field outlines.
  for (const surface::Region& item : surface_.regions) {
    const std::string_view r = item.role;
    if (r == role::choose_image || r == role::fit || r == role::hex || r == role::format || r == role::stop ||
        r == role::opacity || r == role::geometry) {
      lists.clipped(item.rect.origin.x, item.rect.origin.y, item.rect.size.x, item.rect.size.y, colours.border, 1.0F);
    }
  }

  // Title and kind labels.
  std::string title = slot_ < 0 ? "Fill" : "Stroke";
  // paint_index_ counts from 0 and the title from 1: the second of several fills reads "Fill · 2".
  // A lone paint gets no number.
  if (paint_count_ > 1) title += fmt::format(" \u00B7 {}", paint_index_ + 1);
  lists.label(title, kLabelFont, colours.foreground, 16, 12);
  for (std::size_t k = 0; k < kKindNames.size(); ++k) {
    lists.centred(kKindNames[k], colours.foreground, 18.0F + 71.5F * static_cast<float>(k), 54, 69.5F, 24);
  }

  // The saturation-value field and its marker.
  if (kind_ != PickerKind::Image) {
    const RegionRect sv = region_rect(role::saturation_value);
    const std::array<float, 3> hue_rgb = pure_hue(hue_);
    domain::Path field;
    field.subpaths = {rectangle(288, 184)};
    // The order matters: the white-to-hue ramp comes first and the black shade lies over it.
    field.fill = {linear_paint(270.0F, {1, 1, 1, 1}, {hue_rgb[0], hue_rgb[1], hue_rgb[2], 1.0F}), value_shade()};
    lists.path(sv.x, sv.y, std::move(field));

    domain::Path marker;
    marker.subpaths = domain::Shape{domain::Shape::Ellipse{0.0F, 360.0F, 0.0F}}.subpaths({12.0F, 12.0F});
    // A faint black ring outside a white one keeps the marker visible on light and dark colours
    // alike.
    marker.strokes = {stroke({0, 0, 0, 0.3F}, 1.0F, domain::StrokeAlignment::Outside),
                      stroke({1, 1, 1, 1}, 2.0F, domain::StrokeAlignment::Inside)};
    // Taking off 6 centres the 12-point ring on the colour's place. Value is turned over because
    // it is 1 at the top: saturation 0.5 and value 1 put the ring's corner at x 154, y u − 6.
    lists.path(16.0F + 288.0F * saturation_ - 6.0F, u + 184.0F * (1.0F - value_) - 6.0F, std::move(marker));
  }

  // Icons.
  static const std::optional<icons::Icon> pipette_icon = icons::icon("pipette");
  static const std::optional<icons::Icon> close_icon = icons::icon("x");
  if (pipette_icon) lists.path(257, 13, pipette_icon->path(14.0F, rgba(colours.muted_foreground)));
  if (close_icon) lists.path(285, 13, close_icon->path(14.0F, rgba(colours.muted_foreground)));

  // Field texts: the last characters that fit.
  for (const surface::Region& region : surface_.regions) {
    const std::string_view r = region.role;
    if (r != role::hex && r != role::opacity && r != role::stop && r != role::geometry) continue;
    const RegionRect item{region.rect.origin.x, region.rect.origin.y, region.rect.size.x, region.rect.size.y};
    // The focused field shows the text being edited, which may differ from the paint until it is
    // committed.
    const std::string text = surface_.focused == r ? text_.session().text() : field_text(r);
    // Stop and geometry fields have a caption at their left, so they give up 62 points; the others
    // lose just 9 of padding at each side.
    const float available = (r == role::stop || r == role::geometry) ? item.width - 62.0F : item.width - 18.0F;
    // Zero or negative room must give 0 here. A 56-point field has 38 left, and 38 ÷ 7.2 = 5.3
    // allows five characters.
    const std::size_t most = available > 0.0F ? base::saturating_cast<std::size_t>(std::floor(available / 7.2F)) : 0;
    const std::size_t chars = base::char_count(text);
    std::size_t start = 0;
    // Steps over whole encoded characters to find the byte where the shown tail starts, so substr
    // cannot split one in the middle.
    for (std::size_t skip = chars > most ? chars - most : 0; skip > 0; --skip) {
      start += base::decode_at(text, start).length;
    }
    const std::size_t shown = std::min(chars, most);
    // Aligned to the right, 9 points in from the edge, by the number of characters shown: "25%"
    // takes 21.6 points.
    lists.label(text.substr(start), kFieldFont, colours.foreground,
                item.x + item.width - 9.0F - 7.2F * static_cast<float>(shown), item.y + 6.0F);
  }

  // Kind-specific labels.
  if (kind_ == PickerKind::Image) {
    const RegionRect choose = region_rect(role::choose_image);
    lists.centred("Choose image\u2026", colours.foreground, choose.x, choose.y, choose.width, choose.height);
    lists.label("Fit", kLabelFont, colours.foreground, 25, 327);
    std::string_view fit_name = "Fill";
    if (image) fit_name = image->fit == domain::ImageFit::Stretch ? "Stretch" : image->fit == domain::ImageFit::Fit ? "Fit" : "Fill";
    const float fit_width = measure(fit_name, kFieldFont, 12.0F, kRegular).first;
    // The name is measured so that it ends at x 195, whatever its length.
    lists.label(std::string(fit_name), kFieldFont, colours.foreground, 195.0F - fit_width, 327);
    if (image && !image->asset) {
      const RegionRect preview = region_rect(role::preview);
      lists.centred("No image", colours.muted_foreground, preview.x, preview.y, preview.width, preview.height);
    }
  } else {
    lists.label(std::string(kFormatNames[static_cast<std::size_t>(format_)]), kLabelFont, colours.foreground, 25,
                region_rect(role::hex).y + 6.0F);
  }
  if (has_styles) lists.label("STYLES", kLabelFont, colours.muted_foreground, 16, sy - 23.0F);
  if (kind_ == PickerKind::Linear || kind_ == PickerKind::Radial) {
    lists.label("Stop", kLabelFont, colours.foreground, 25, 131);
    lists.label(kind_ == PickerKind::Linear ? "Angle" : "Radius", kLabelFont, colours.foreground, 173, 131);
  }
  if (error_) lists.label(*error_, kLabelFont, colours.muted_foreground, 16, full_height() - 14.0F);

  // Selection and caret of the focused field (not clipped).
  if (text_field_focused()) {
    const RegionRect field = region_rect(*surface_.focused);
    const ui::TextSession& session = text_.session();
    const float t = text_origin(*surface_.focused, base::char_count(session.text()));
    const auto [lo, hi] = session.selection();
    if (hi > lo) {
      const float second = 7.2F * static_cast<float>(hi - lo);
      const float width = std::isnan(second) ? field.width - t - 9.0F : std::min(field.width - t - 9.0F, second);
      lists.quad(field.x + t + 7.2F * static_cast<float>(lo), field.y + 4.0F, width, 20.0F,
                 {colours.foreground[0], colours.foreground[1], colours.foreground[2], 0.2F});
    }
    const float sum = t + 7.2F * static_cast<float>(session.caret());
    // Held at the right padding, so the caret stays inside the field when the text is longer than
    // its room; a NaN sum lands there too.
    const float caret_x = std::isnan(sum) ? field.width - 9.0F : std::min(field.width - 9.0F, sum);
    lists.quad(field.x + caret_x, field.y + 4.0F, 1.0F, 20.0F, colours.foreground);
  }

  // The open drop-down covers the labels under it.
  std::optional<RegionRect> menu;
  if (open_menu_) {
    const RegionRect m = menu_rect(*open_menu_);
    menu = m;
    // A label counts as covered when its starting point lies in the menu. This has to run before
    // the menu's own rows are added, since they start inside the rectangle and would be erased as
    // well.
    std::erase_if(out.texts, [&](const scene_draw::TextDraw& draw) {
      return m.contains(draw.position.x - origin.x, draw.position.y - origin.y);
    });
    // Offset of the highlighted row: 4, 32 or 60 for rows 0 to 2. The first row is marked when the
    // fit menu is open on a paint that is no image.
    float r = 4.0F;
    if (*open_menu_ == role::format) {
      r = 4.0F + 28.0F * static_cast<float>(format_);
    } else if (image) {
      r = image->fit == domain::ImageFit::Fit ? 32.0F : image->fit == domain::ImageFit::Stretch ? 60.0F : 4.0F;
    }
    lists.quad(m.x, m.y, m.width, m.height, colours.card);
    lists.quad(m.x + 4.0F, m.y + r, m.width - 8.0F, 28.0F, colours.muted);
    lists.quad(m.x, m.y, m.width, m.height, colours.border, 1.0F);
    // The card, row and outline are repeated as paths, appended after the saturation-value field
    // and its marker, so the menu comes later than them in that list too.
    domain::Path background;
    background.subpaths = {rectangle(m.width, m.height)};
    background.fill = {solid_paint(rgba(colours.card))};
    lists.path(m.x, m.y, std::move(background));
    domain::Path row;
    row.subpaths = {rectangle(m.width - 8.0F, 28.0F)};
    row.fill = {solid_paint(rgba(colours.muted))};
    lists.path(m.x + 4.0F, m.y + r, std::move(row));
    domain::Path outline;
    outline.subpaths = {rectangle(m.width, m.height)};
    outline.strokes = {stroke(rgba(colours.border), 1.0F, domain::StrokeAlignment::Inside)};
    lists.path(m.x, m.y, std::move(outline));
    const bool format_menu = *open_menu_ == role::format;
    for (std::size_t i = 0; i < 3; ++i) {
      // Row labels keep the 28-point pitch by which a press picks a row, so the two must change
      // together.
      lists.label(std::string(format_menu ? kFormatNames[i] : kFitRows[i]), kLabelFont, colours.foreground,
                  m.x + 12.0F, m.y + 11.0F + 28.0F * static_cast<float>(i));
    }
  }

  // Chevrons of the two selectors.
  for (const std::string_view selector : {role::format, role::fit}) {
    // Depending on the kind, a selector may have no region, and then it gets no chevron.
    if (!surface_.find(selector)) continue;
    const RegionRect rect = region_rect(selector);
    domain::Path chevron;
    // One point beside the chevron stands for the whole of it. When covered, its path is still
    // appended but has no subpaths, so nothing of it is drawn over the menu.
    const bool covered = menu && menu->contains(rect.x + rect.width - 18.0F, rect.y + 14.0F);
    if (!covered) {
      const std::array<base::Vec2, 3> points{base::Vec2{0.0F, 0.0F}, base::Vec2{3.0F, 3.0F}, base::Vec2{6.0F, 0.0F}};
      chevron.subpaths = {domain::Subpath::polyline(points, false)};
    }
    chevron.strokes = {stroke(rgba(colours.muted_foreground), 1.0F, domain::StrokeAlignment::Center)};
    lists.path(rect.x + rect.width - 15.0F, rect.y + 12.5F, std::move(chevron));
  }

  // Restyled labels.
  bool title_done = false;
  bool styles_done = false;
  for (scene_draw::TextDraw& draw : out.texts) {
    const std::string text = label_text(draw);
    if (text == "Choose image\u2026") {
      restyle(draw, 13.0F, kMedium);
      const RegionRect choose = region_rect(role::choose_image);
      // Measured at the new size and weight, because the earlier centring was worked out for
      // regular text at 12 points.
      const auto [w, h] = measure(text, kLabelFont, 13.0F, kMedium);
      draw.position = {origin.x + choose.x + (choose.width - w) / 2.0F, origin.y + choose.y + (choose.height - h) / 2.0F};
      continue;
    }
    const auto kind_name = std::ranges::find(kKindNames, text);
    // The limit of 80 is the bottom of the kind control, so an equal text further down the panel
    // keeps its style and place.
    if (kind_name != kKindNames.end() && draw.position.y - origin.y < 80.0F) {
      // The segments' left edges, 18 + 71.5 × k, which must match where the card and the first
      // labels are put.
      static constexpr std::array<float, 4> starts{18.0F, 89.5F, 161.0F, 232.5F};
      restyle(draw, 11.0F, kRegular);
      const auto [w, h] = measure(text, kLabelFont, 11.0F, kRegular);
      const float x0 = starts[static_cast<std::size_t>(kind_name - kKindNames.begin())];
      draw.position = {origin.x + x0 + (69.5F - w) / 2.0F, origin.y + 54.0F + (24.0F - h) / 2.0F};
      continue;
    }
    // Just the first match is taken: "Fill" can also be a row of the fit menu, but the title was
    // added before it. Its left edge is fixed, so the heavier weight needs no new position.
    if (!title_done && text == title) {
      restyle(draw, draw.layout->runs.front().size, kMedium);
      title_done = true;
      continue;
    }
    if (!styles_done && text == "STYLES") {
      restyle(draw, 11.0F, draw.layout->runs.front().weight);
      styles_done = true;
    }
  }
  return out;
}

}  // namespace florn::renderer::widgets::colour
