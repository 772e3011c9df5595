/*
 * Keeps a private paint and working colour in step and turns edits into protocol commands. Opening
 * a picker sets its kind and swatches, then `layout` builds regions relative to the panel's origin
 * and `place` fits the panel to the window. Colour edits pass through `take_colour`, which derives
 * hue, saturation and value, and `write_colour`, which stores the result in the paint;
 * `paint_command` then describes the paint. Typed text takes the same path through `commit_hex`,
 * which parses by the focused field and either records an error or applies the value. The kind
 * decides the regions, so `convert` lays the panel out again.
 */
#include "renderer/canvas/widgets/colour/colour_picker.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "base/math/srgb.hpp"
#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "renderer/canvas/widgets/input/text_field.hpp"

namespace florn::renderer::widgets::colour {

namespace colour_picker_detail {

// Typed numbers must stay below 2^24 in magnitude.
constexpr float kTypedLimit = 16777216.0F;
constexpr float kPanelWidth = 320.0F;
constexpr float kCharWidth = 7.2F;
constexpr std::size_t kMaxStops = domain::Gradient::max_stops;
// Nine cells at a 32-point pitch fill the 288-point swatch area. The row count in `layout`, the
// hit test and the hover rectangle share this number and must agree.
constexpr std::size_t kSwatchColumns = 9;

// A refused typed value; `label` names the field (and the colour format).
struct InvalidPickerValue {
  std::string_view label;

  // The label is joined straight onto the word, so "Hex" gives "InvalidHex: invalid colour picker
  // value".
  [[nodiscard]] std::string message() const { return fmt::format("Invalid{}: invalid colour picker value", label); }
};

// Strips repeated suffixes too, so "50%%" becomes "50". The suffix must not be empty: any text
// ends with an empty one, and the loop would not finish. The result is a view into the caller's
// text.
std::string_view drop_trailing(std::string_view text, std::string_view suffix) {
  while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

bool typed_in_range(float v) { return std::isfinite(v) && std::fabs(v) < kTypedLimit; }

// `commit_hex` tests for hex, stop and opacity and treats what remains as geometry, so a role
// added here needs its own branch there.
bool is_text_field(std::string_view r) {
  return r == role::hex || r == role::stop || r == role::opacity || r == role::geometry;
}

domain::Paint::Gradient* gradient_of(domain::Paint& paint) { return std::get_if<domain::Paint::Gradient>(&paint.kind); }
const domain::Paint::Gradient* gradient_of(const domain::Paint& paint) {
  return std::get_if<domain::Paint::Gradient>(&paint.kind);
}

// A mesh gradient falls through to Solid like a plain colour, so `kind_` being Solid does not
// prove that `paint_` holds a solid paint. Code that needs the actual alternative asks the
// variant.
PickerKind kind_of(const domain::Paint& paint) {
  return std::visit(
      [](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, domain::Paint::Gradient>) {
          return p.gradient.kind == domain::GradientKind::Radial ? PickerKind::Radial : PickerKind::Linear;
        } else if constexpr (std::is_same_v<P, domain::Paint::Image>) {
          return PickerKind::Image;
        } else {
          return PickerKind::Solid;
        }
      },
      paint.kind);
}

// The paint's first colour: a solid colour, the first stop, the first mesh
// point; none for an image or a gradient without stops.
std::optional<domain::Rgba> first_colour(const domain::Paint& paint) {
  if (const auto* solid = std::get_if<domain::Paint::Solid>(&paint.kind)) return solid->color;
  if (const auto* gradient = std::get_if<domain::Paint::Gradient>(&paint.kind)) {
    if (gradient->gradient.stops.empty()) return std::nullopt;
    return gradient->gradient.stops.front().color;
  }
  if (const auto* mesh = std::get_if<domain::Paint::MeshGradient>(&paint.kind)) {
    if (mesh->points.empty()) return std::nullopt;
    return mesh->points.front().color;
  }
  return std::nullopt;
}

// Inserts the stop before the first stop placed after it; answers its index.
std::size_t insert_stop(std::vector<domain::GradientStop>& stops, domain::GradientStop stop) {
  // Needs stops sorted by position. The strict comparison puts a new stop after those at the same
  // position: 0.5 into 0, 0.5, 1 lands at index 2. With no later stop it is appended.
  const auto at = std::ranges::find_if(stops, [&](const domain::GradientStop& s) { return s.position > stop.position; });
  // Taken before the insertion, which can reallocate the vector and invalidate the iterator.
  const auto index = static_cast<std::size_t>(at - stops.begin());
  stops.insert(at, stop);
  return index;
}

// Top of the saturation and value area. Gradients start 76 points lower to make room for the bar,
// handles and stop fields, the same 76 that separates 444 from 368 in `full_height`.
float u_of(PickerKind kind) { return kind == PickerKind::Solid ? 92.0F : 168.0F; }

}  // namespace colour_picker_detail

using namespace colour_picker_detail;

// ============================================================== free helpers

domain::Rgba stop_sample(const std::vector<domain::GradientStop>& stops, float t) {
  if (stops.empty()) return {};
  if (t <= stops.front().position) return stops.front().color;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const domain::GradientStop& a = stops[i];
    const domain::GradientStop& b = stops[i + 1];
    // Written as a negated comparison so that a NaN `t` matches no segment and ends at the last
    // stop's colour.
    if (!(t <= b.position)) continue;
    // Between stops at 0.2 and 0.6, `t` = 0.3 gives u = 0.25, so alpha going from 1 to 0 comes out
    // as 0.75. The floor under the divisor prevents a division by zero, and the clamp stops the
    // mix from running past either stop.
    const float u = std::clamp((t - a.position) / std::max(b.position - a.position, kHueEpsilon), 0.0F, 1.0F);
    const auto mix = [u](float x, float y) { return x + (y - x) * u; };
    const auto light = [&](float x, float y) {
      return base::encode_srgb(mix(base::decode_srgb(x), base::decode_srgb(y)));
    };
    return {light(a.color.red, b.color.red), light(a.color.green, b.color.green), light(a.color.blue, b.color.blue),
            mix(a.color.alpha, b.color.alpha)};
  }
  return stops.back().color;
}

// ============================================================== opening

ColourPicker ColourPicker::for_paint(const RegionRect& anchor, std::int32_t slot, std::uint64_t paint_index,
                                     std::uint64_t paint_count, domain::Paint paint, float window_width,
                                     float window_height, std::vector<StyleChoice> styles,
                                     std::optional<domain::StyleId> bound_style,
                                     std::shared_ptr<const application::clipboard::Clipboard> clipboard) {
  ColourPicker picker(std::move(clipboard));
  // An image or a gradient without stops has no colour to start from, so the controls open on
  // opaque black.
  const domain::Rgba initial = first_colour(paint).value_or(domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F});
  picker.kind_ = kind_of(paint);
  picker.paint_ = std::move(paint);
  picker.slot_ = slot;
  picker.paint_index_ = paint_index;
  picker.paint_count_ = paint_count;
  picker.styles_ = std::move(styles);
  picker.bound_style_ = std::move(bound_style);
  picker.take_colour(initial);
  picker.solid_colour_ = initial;
  // `layout` reads `kind_` and `styles_`, so both must be set by now. It leaves the full panel
  // height in `surface_.size`, which `place` reads and cuts to the window.
  picker.layout();
  picker.place(anchor, window_width, window_height);
  return picker;
}

void ColourPicker::place(const RegionRect& anchor, float window_width, float window_height) {
  const float w = std::min(kPanelWidth, std::max(window_width, 0.0F));
  float x = anchor.x;
  // When the panel would cross the right edge it ends at the anchor's left instead: in a
  // 1000-point window an anchor at x = 800 puts the panel at 480.
  if (window_width < anchor.x + w) x = anchor.x - w;
  // Nested min and max rather than `std::clamp`, because a negative window width makes the upper
  // bound negative and `std::clamp` requires ordered bounds.
  x = std::min(std::max(x, 0.0F), window_width - w);
  const float hh = std::min(std::max(surface_.size.y, 0.0F), window_height);
  float y = anchor.y + anchor.height;
  if (window_height < y + hh) y = anchor.y - hh;
  y = std::min(std::max(y, 0.0F), window_height - hh);
  surface_.origin = {x, y};
  surface_.size = {w, hh};
}

// ============================================================== layout

float ColourPicker::full_height() const {
  float base = 368.0F;
  switch (kind_) {
    case PickerKind::Solid: base = 368.0F; break;
    case PickerKind::Linear:
    case PickerKind::Radial: base = 444.0F; break;
    case PickerKind::Image: base = 348.0F; break;
  }
  // Both extras leave a 16-point bottom margin. For a solid paint the swatches end at 92 + 328 +
  // 56 = 476 and the panel at 368 + 124 = 492; without swatches the last row ends at 368 and the
  // panel at 384.
  const float extra = (kind_ != PickerKind::Image && !styles_.empty()) ? 124.0F : 16.0F;
  return base + extra;
}

// Rebuilds the list from nothing, which also puts the swatches' scroll offset back to zero. Must
// run again whenever the kind changes, or when swatches appear or vanish.
void ColourPicker::layout() {
  std::vector<surface::Region>& regions = surface_.regions;
  regions.clear();
  const auto add = [&](std::string_view r, float x, float y, float w, float h) {
    regions.push_back(surface::Region{surface::Plain{}, r, surface::Rect{{x, y}, {w, h}}});
  };
  add(role::pipette, 252, 8, 24, 24);
  add(role::close, 280, 8, 24, 24);
  add(role::kind, 16, 52, 288, 28);
  if (kind_ == PickerKind::Image) {
    add(role::preview, 16, 92, 288, 184);
    add(role::choose_image, 16, 284, 288, 28);
    add(role::fit, 16, 320, 200, 28);
    add(role::opacity, 224, 320, 80, 28);
  } else {
    const float u = u_of(kind_);
    if (kind_ != PickerKind::Solid) {
      add(role::gradient, 16, 92, 288, 24);
      // Reaches 6 points past the bar on both sides (10 to 310 against 16 to 304) and overlaps its
      // lowest 6 points.
      add(role::stop_handle, 10, 110, 300, 12);
      add(role::stop, 16, 124, 140, 28);
      add(role::geometry, 164, 124, 140, 28);
    }
    add(role::saturation_value, 16, u, 288, 184);
    add(role::hue, 16, u + 192, 288, 20);
    add(role::alpha, 16, u + 220, 288, 20);
    add(role::format, 16, u + 248, 72, 28);
    add(role::hex, 92, u + 248, 152, 28);
    add(role::opacity, 248, u + 248, 56, 28);
    if (!styles_.empty()) {
      // Rounds up to whole rows: 20 styles make (20 + 8) / 9 = 3 rows, 96 points tall, of which 56
      // are visible, so the scroll range is 40. A single row gives a negative difference, raised
      // to 0.
      const auto rows = static_cast<float>((styles_.size() + kSwatchColumns - 1) / kSwatchColumns);
      const float range = std::max(std::max(rows * 32.0F, 0.0F) - 56.0F, 0.0F);
      regions.push_back(surface::Region{surface::ScrollArea{{}, {0.0F, range}}, role::styles,
                                        surface::Rect{{16, u + 328}, {288, 56}}});
    }
  }
  // Replaces a size given earlier by `place` or `set_rect`; the origin stays as it was.
  surface_.size = {kPanelWidth, full_height()};
}

RegionRect ColourPicker::region_rect(std::string_view region) const {
  const surface::Region* found = surface_.find(region);
  if (!found) return {};
  return {found->rect.origin.x, found->rect.origin.y, found->rect.size.x, found->rect.size.y};
}

float ColourPicker::styles_offset() const {
  for (const surface::Region& region : surface_.regions) {
    if (const auto* area = std::get_if<surface::ScrollArea>(&region.kind)) return area->offset.y;
  }
  return 0.0F;
}

// For a solid paint the format control spans y 340 to 368. With swatches the panel is 492 tall and
// the 92-point list opens at 368; without them it is 384 tall, 368 + 92 does not fit, and the list
// opens at 340 - 92 = 248.
RegionRect ColourPicker::menu_rect(std::string_view menu) const {
  const RegionRect r = region_rect(menu);
  const float px = std::max(surface_.size.x, 0.0F);
  const float py = std::max(surface_.size.y, 0.0F);
  const float w = std::min(std::max(r.width, 160.0F), px);
  const float h = std::min(92.0F, py);
  const auto axis = [](float start, float extent, float size, float panel) {
    float p = start + extent;
    if (panel < p + size) p = start - size;
    return std::min(std::max(p, 0.0F), panel - size);
  };
  // Below the control, else above; left-aligned, else ending at its left.
  float x = r.x;
  if (px < x + w) x = r.x - w;
  x = std::min(std::max(x, 0.0F), px - w);
  return {x, axis(r.y, r.height, h, py), w, h};
}

// ============================================================== colour

domain::Rgba ColourPicker::colour() const { return colour_; }

// Sets the colour and derives the sliders' values from it; `mix_colour` goes the other way.
// Changing one side without either method would leave the controls and the written colour
// disagreeing.
void ColourPicker::take_colour(const domain::Rgba& colour) {
  colour_ = colour;
  const Hsv hsv = hsv_of({base::decode_srgb(colour.red), base::decode_srgb(colour.green),
                          base::decode_srgb(colour.blue), colour.alpha});
  hue_ = hsv.hue;
  saturation_ = hsv.saturation;
  value_ = hsv.value;
  alpha_ = colour.alpha;
}

void ColourPicker::mix_colour() {
  const domain::Rgba light = picker_colour(hue_, saturation_, value_, alpha_);
  // Only the colour channels are encoded from linear light to sRGB; alpha is carried over
  // unchanged.
  colour_ = {base::encode_srgb(light.red), base::encode_srgb(light.green), base::encode_srgb(light.blue), alpha_};
}

// Image and mesh paints are left untouched. A solid colour is also remembered in `solid_colour_`,
// which `convert` uses when it leaves an image.
void ColourPicker::write_colour() {
  const domain::Rgba c = colour();
  if (auto* solid = std::get_if<domain::Paint::Solid>(&paint_.kind)) {
    solid->color = c;
    solid_colour_ = c;
    return;
  }
  if (auto* gradient = gradient_of(paint_)) {
    if (selected_stop_ < gradient->gradient.stops.size()) gradient->gradient.stops[selected_stop_].color = c;
  }
}

void ColourPicker::apply_colour(const domain::Rgba& c) {
  take_colour(c);
  write_colour();
  bound_style_.reset();
}

float ColourPicker::opacity() const {
  if (const auto* image = std::get_if<domain::Paint::Image>(&paint_.kind)) return image->opacity;
  return alpha_;
}

void ColourPicker::set_opacity(float v) {
  // Happens for images as well, and even when the new opacity equals the old one.
  bound_style_.reset();
  if (auto* image = std::get_if<domain::Paint::Image>(&paint_.kind)) {
    image->opacity = v;
    return;
  }
  // For a gradient this changes the alpha of the selected stop, not of the whole paint.
  domain::Rgba c = colour();
  c.alpha = v;
  take_colour(c);
  write_colour();
}

void ColourPicker::move_stop(float t) {
  auto* gradient = gradient_of(paint_);
  if (!gradient || selected_stop_ >= gradient->gradient.stops.size()) return;
  std::vector<domain::GradientStop>& stops = gradient->gradient.stops;
  domain::GradientStop moved = stops[selected_stop_];
  // The stop is taken out before its new place is searched, so its old entry cannot shift the
  // index. With stops at 0, 0.5 and 1, moving the first to 0.7 gives 0.5, 0.7, 1 and the selection
  // follows it to index 1.
  stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(selected_stop_));
  moved.position = t;
  selected_stop_ = insert_stop(stops, moved);
}

protocol::Command ColourPicker::paint_command() const {
  // A solid paint sends only its channels, read from the working colour rather than from `paint_`,
  // so `write_colour` must have brought the two together. Other paints are sent whole.
  if (std::holds_alternative<domain::Paint::Solid>(paint_.kind)) {
    const domain::Rgba c = colour();
    return {protocol::Command::SetProperty{
        protocol::Property{protocol::Property::PaintColor{slot_, paint_index_, c.red, c.green, c.blue, c.alpha}}}};
  }
  return {protocol::Command::SetProperty{protocol::Property{protocol::Property::PaintValue{slot_, paint_index_, paint_}}}};
}

// ============================================================== fields

float bar_angle(float rotation) {
  float angle = std::fmod(rotation + 90.0F, 360.0F);
  // `std::fmod` keeps the sign of its first argument: rotation -180 gives -90 here and becomes
  // 270.
  if (angle < 0.0F) angle += 360.0F;
  // A tiny negative angle plus 360 can round to exactly 360 in float, which would fall outside the
  // half-open range.
  return angle == 360.0F ? 0.0F : angle;
}
// The result is not wrapped: a typed 450 is stored as rotation 360, and `bar_angle` shows it as
// 90.
float rotation_of_bar_angle(float angle) { return angle - 90.0F; }

std::string ColourPicker::field_text(std::string_view field) const {
  if (field == role::hex) return colour_field_text(format_, colour());
  if (field == role::stop) {
    const auto* gradient = gradient_of(paint_);
    if (!gradient || selected_stop_ >= gradient->gradient.stops.size()) return "0%";
    return fmt::format("{}%", base::rounded_f32(gradient->gradient.stops[selected_stop_].position * 100.0F));
  }
  if (field == role::opacity) return fmt::format("{}%", base::display_f32(round_half_away(opacity() * 100.0F)));
  if (field == role::geometry) {
    const auto* gradient = gradient_of(paint_);
    if (!gradient) return "";
    if (kind_ == PickerKind::Linear) return fmt::format("{}°", base::rounded_f32(bar_angle(gradient->gradient.rotation)));
    // Shows the horizontal size alone, while committing the field writes both axes, so a typed
    // radius evens out an unequal pair.
    return fmt::format("{}%", base::rounded_f32(gradient->gradient.size.x * 100.0F));
  }
  return "";
}

// Text is right-aligned, ending 9 points before the field's edge. Six characters in the 152-point
// hex field take 43.2 points and start at 99.8. Text too long for the available width starts where
// that width begins, at 9 in this field.
float ColourPicker::text_origin(std::string_view field, std::size_t chars) const {
  const float w = region_rect(field).width;
  const float available = (field == role::stop || field == role::geometry) ? w - 62.0F : w - 18.0F;
  const float text_width = static_cast<float>(chars) * kCharWidth;
  const float used = std::isnan(text_width) ? available : std::min(available, text_width);
  return (w - 9.0F) - used;
}

void ColourPicker::begin_field(std::string_view field) {
  surface_.focused = field;
  // The session starts from the displayed text, which is what lets `commit_hex` recognise an
  // untouched field by comparing strings.
  text_.session().begin(field_text(field));
}

bool ColourPicker::text_field_focused() const { return surface_.focused && is_text_field(*surface_.focused); }

// An empty result can mean that no text field is focused, that nothing changed or that the value
// was refused; only the last sets `error_`.
Commands ColourPicker::commit_hex() {
  if (!text_field_focused()) return {};
  const std::string_view field = *surface_.focused;
  const domain::Paint before = paint_;
  const std::string text = text_.session().text();
  // A field left as it shows the value changes nothing: the shown text is
  // rounded, and reading it back would move the stored value.
  if (text == field_text(field)) {
    error_.reset();
    return {};
  }
  std::optional<std::string_view> refused;
  if (field == role::hex) {
    const std::optional<domain::Rgba> parsed = parse_value(format_, text);
    if (!parsed) {
      // Indexed by the numeric value of `ColourFormat`, so the order here must follow that enum.
      static constexpr std::array<std::string_view, 3> labels{"Hex", "RGB", "HSL"};
      refused = labels[static_cast<std::size_t>(format_)];
    } else {
      // RGB and HSL text and six-character hex text leave the current alpha alone. Hex text of
      // another length takes the parsed alpha.
      const bool keep_alpha = format_ != ColourFormat::Hex || text.size() == 6;
      const float a = keep_alpha ? alpha_ : parsed->alpha;
      domain::Rgba c = *parsed;
      c.alpha = a;
      apply_colour(c);
    }
  } else if (field == role::stop) {
    const std::optional<float> t = input::parse_percentage(text);
    if (!t) {
      refused = "Stop";
    } else {
      move_stop(*t);
    }
  } else if (field == role::opacity) {
    const std::optional<float> v = input::parse_percentage(text);
    if (!v) {
      refused = "Opacity";
    } else {
      set_opacity(*v);
    }
  } else {
    const bool angle = kind_ == PickerKind::Linear;
    auto* gradient = gradient_of(paint_);
    std::optional<float> number;
    if (gradient) {
      const std::string_view body = angle ? base::trim_white_space(drop_trailing(text, "°")) : base::trim_white_space(drop_trailing(base::trim_white_space(text), "%"));
      number = input::read_f32(body);
      if (number && !typed_in_range(*number)) number.reset();
      // Tested after the division, because a minute positive number can underflow to zero when
      // divided by 100 and would give a radius of zero.
      if (number && !angle && !(*number / 100.0F > 0.0F)) number.reset();
    }
    if (!number) {
      refused = angle ? "Angle" : "Radius";
    } else if (angle) {
      gradient->gradient.rotation = rotation_of_bar_angle(*number);
    } else {
      gradient->gradient.size = {*number / 100.0F, *number / 100.0F};
    }
  }
  if (refused) {
    error_ = InvalidPickerValue{*refused}.message();
    return {};
  }
  error_.reset();
  // Reloads the field with the stored value as it is displayed. This comes before the equality
  // check so that a value typed in another spelling is still tidied when the paint did not change.
  text_.session().begin(field_text(field));
  if (paint_ == before) return {};
  return {paint_command()};
}

// ============================================================== operations

Commands ColourPicker::remove_stop() {
  auto* gradient = gradient_of(paint_);
  // At least two stops always survive a removal, which also keeps `stops.size() - 1` below from
  // wrapping.
  if (!gradient || gradient->gradient.stops.size() <= 2) return {};
  std::vector<domain::GradientStop>& stops = gradient->gradient.stops;
  if (selected_stop_ < stops.size()) stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(selected_stop_));
  // Removing the last of three stops, index 2, selects index 1. The working colour is then
  // reloaded, since a later edit would otherwise write the removed stop's colour into its
  // neighbour.
  selected_stop_ = std::min(selected_stop_, stops.size() - 1);
  take_colour(stops[selected_stop_].color);
  return {paint_command()};
}

Commands ColourPicker::set_fit(domain::ImageFit fit) {
  auto* image = std::get_if<domain::Paint::Image>(&paint_.kind);
  if (!image) return {};
  image->fit = fit;
  return {paint_command()};
}

// Regions are relative to the origin, so moving the panel needs no new layout.
void ColourPicker::set_rect(const RegionRect& rect) {
  surface_.origin = {rect.x, rect.y};
  surface_.size = {rect.width, rect.height};
}

Commands ColourPicker::image_chosen(const domain::AssetId& asset) {
  auto* image = std::get_if<domain::Paint::Image>(&paint_.kind);
  if (kind_ != PickerKind::Image || image == nullptr) return {};
  image->asset = asset;
  error_.reset();
  return {paint_command()};
}

Commands ColourPicker::sampled(std::optional<std::array<float, 4>> sample) {
  // Cleared before the checks, so a cancelled or rejected sample ends the request too.
  pipette_requested_ = false;
  if (!sample || kind_ == PickerKind::Image) return {};
  // A sample with a channel out of range is dropped whole, not clamped.
  if (!std::ranges::all_of(*sample, [](float c) { return domain::Rgba::channel_in_unit_range(c); })) return {};
  apply_colour({(*sample)[0], (*sample)[1], (*sample)[2], (*sample)[3]});
  return {paint_command()};
}

Commands ColourPicker::close(bool abort) {
  Commands out;
  pipette_requested_ = false;
  choose_image_requested_ = false;
  drag_ = {};
  // The gesture gets exactly one ending command, and forgetting it here means a second call sends
  // none. Text still being typed is not committed.
  if (gesture_) {
    gesture_.reset();
    if (abort) {
      out.push_back({protocol::Command::AbortGesture{}});
    } else {
      out.push_back({protocol::Command::CommitGesture{}});
    }
  }
  surface_.close();
  return out;
}

Commands ColourPicker::convert(PickerKind target) {
  if (target == kind_) return {};
  const bool enabled = paint_.enabled();
  domain::Paint next{domain::Paint::Solid{}};
  switch (target) {
    case PickerKind::Solid:
      // An image has no colour of its own, so the remembered solid colour returns; otherwise the
      // colour in the controls is used.
      next.kind = domain::Paint::Solid{kind_ == PickerKind::Image ? solid_colour_ : colour(), enabled};
      break;
    case PickerKind::Linear:
    case PickerKind::Radial: {
      const domain::GradientKind gradient_kind =
          target == PickerKind::Radial ? domain::GradientKind::Radial : domain::GradientKind::Linear;
      // Switching between linear and radial keeps the stops, centre, size and rotation and changes
      // only the kind.
      if (const auto* current = gradient_of(paint_)) {
        domain::Gradient g = current->gradient;
        g.kind = gradient_kind;
        next.kind = domain::Paint::Gradient{std::move(g), enabled};
        break;
      }
      const domain::Rgba c = colour();
      // The far stop keeps the same channels with zero alpha. As alpha is mixed straight, fading
      // to a transparent black would darken the middle.
      domain::Rgba clear = c;
      clear.alpha = 0.0F;
      domain::Gradient g;
      g.kind = gradient_kind;
      g.center = {0.5F, 0.5F};
      g.size = {1.0F, 1.0F};
      g.rotation = 0.0F;
      g.stops = {{c, 0.0F}, {clear, 1.0F}};
      next.kind = domain::Paint::Gradient{std::move(g), enabled};
      break;
    }
    // Starts without an asset; `image_chosen` fills it in later.
    case PickerKind::Image: next.kind = domain::Paint::Image{std::nullopt, domain::ImageFit::Fill, 1.0F, enabled}; break;
  }
  paint_ = std::move(next);
  kind_ = target;
  // The old index could lie beyond the new paint's stops, and the colour loaded below is that of
  // the first stop.
  selected_stop_ = 0;
  bound_style_.reset();
  const domain::Rgba first = first_colour(paint_).value_or(solid_colour_);
  take_colour(first);
  solid_colour_ = first;
  if (auto* solid = std::get_if<domain::Paint::Solid>(&paint_.kind)) solid->color = first;
  layout();
  // Sends the whole paint even for a solid result, because the colour-only command from
  // `paint_command` carries channels but not the change of kind.
  return {protocol::Command{protocol::Command::SetProperty{
      protocol::Property{protocol::Property::PaintValue{slot_, paint_index_, paint_}}}}};
}

std::uint8_t ColourPicker::text_context(float x, float y) {
  if (surface_.closed || !surface_.rect().contains({x, y})) return 2;
  const std::optional<std::string_view> hit = surface_.hit({x, y});
  if (!hit || !is_text_field(*hit)) return 2;
  // A field that already has focus is not begun again, as that would replace the text being typed
  // with the stored value.
  if (surface_.focused != hit) begin_field(*hit);
  return text_.session().can_copy() ? 1 : 0;
}

// The point must already lie within the swatch area: 288 points from its left would count as
// column 9, the first cell of the next row. For a solid paint with 20 styles scrolled by 32, the
// point (90, 430) gives px 74 and py 42, so column 2, row 1 and index 11.
std::optional<std::size_t> ColourPicker::swatch_at(float rel_x, float rel_y) const {
  if (!surface_.find(role::styles)) return std::nullopt;
  const RegionRect region = region_rect(role::styles);
  const float px = rel_x - region.x;
  const float py = rel_y - region.y + styles_offset();
  const float column = std::floor(px / 32.0F);
  const float row = std::floor(py / 32.0F);
  // Cells are 24 points wide and tall with 8-point gaps, and a point in a gap hits nothing. The
  // negated form rejects NaN as well.
  if (!(px - 32.0F * column < 24.0F) || !(py - 32.0F * row < 24.0F)) return std::nullopt;
  if (column < 0.0F || row < 0.0F) return std::nullopt;
  const float index = row * static_cast<float>(kSwatchColumns) + column;
  if (!(index < static_cast<float>(styles_.size()))) return std::nullopt;
  return static_cast<std::size_t>(index);
}

std::optional<std::pair<std::string, RegionRect>> ColourPicker::hovered_style() const {
  // The hovered index is checked against the current styles before it is used.
  if (!hovered_style_ || *hovered_style_ >= styles_.size()) return std::nullopt;
  if (!surface_.find(role::styles)) return std::nullopt;
  const RegionRect region = region_rect(role::styles);
  const float offset = styles_offset();
  const std::size_t i = *hovered_style_;
  const float rx = surface_.origin.x + region.x;
  const float ry = surface_.origin.y + region.y;
  const float x = rx + static_cast<float>(i % kSwatchColumns) * 32.0F;
  const float y = ry + static_cast<float>(i / kSwatchColumns) * 32.0F - offset;
  // Clips the cell to the scroll area. Scrolled by 10, a first-row cell shows its lower 14 points;
  // from 24 on nothing is left and there is no result.
  const float left = std::max(x, rx);
  const float top = std::max(y, ry);
  const float right = std::min(x + 24.0F, rx + region.width);
  const float bottom = std::min(y + 24.0F, ry + region.height);
  if (!(right > left) || !(bottom > top)) return std::nullopt;
  return std::pair{styles_[i].name, RegionRect{left, top, right - left, bottom - top}};
}

}  // namespace florn::renderer::widgets::colour
