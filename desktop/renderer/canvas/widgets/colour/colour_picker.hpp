#pragma once
// `ColourPicker`: the floating panel that edits one paint of a node's fill
// list or of one stroke. It keeps a private copy of the paint and its colour,
// a document colour (sRGB channels) whose hue, saturation and value it works
// on in linear light, and never touches the document:
// every change is answered as protocol commands the window runs, each drag
// bracketed as one gesture. Start with `ColourPicker::for_paint`; drawing is
// `overlay`, input `pointer`, `key` and `edit_key`.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/clipboard/clipboard.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/command.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/canvas/widgets/colour/colour_values.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "renderer/canvas/widgets/surface/surface.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "ui/events.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::widgets::colour {

// x, y, width, height in window points or relative to the panel; left and
// top edges inside, right and bottom outside.
using RegionRect = ui::Rect;

enum class PickerKind : std::uint8_t { Solid = 0, Linear = 1, Radial = 2, Image = 3 };

// A document colour style offered as a swatch.
struct StyleChoice {
  std::string name;  // the swatch's tooltip
  domain::StyleId id;
  domain::Rgba colour;  // sRGB channels, as the document holds it

  friend bool operator==(const StyleChoice&, const StyleChoice&) = default;
};

// The roles of the picker's regions.
namespace role {
inline constexpr std::string_view pipette = "colour-pipette";
inline constexpr std::string_view close = "colour-close";
inline constexpr std::string_view kind = "colour-kind";
inline constexpr std::string_view preview = "colour-preview";
inline constexpr std::string_view choose_image = "colour-choose-image";
inline constexpr std::string_view fit = "colour-fit";
inline constexpr std::string_view opacity = "colour-opacity";
inline constexpr std::string_view gradient = "colour-gradient";
inline constexpr std::string_view stop_handle = "colour-stop-handle";
inline constexpr std::string_view stop = "colour-stop";
inline constexpr std::string_view geometry = "colour-geometry";
inline constexpr std::string_view saturation_value = "colour-saturation-value";
inline constexpr std::string_view hue = "colour-hue";
inline constexpr std::string_view alpha = "colour-alpha";
inline constexpr std::string_view format = "colour-format";
inline constexpr std::string_view hex = "colour-hex";
inline constexpr std::string_view styles = "colour-styles";
}  // namespace role

using Commands = std::vector<protocol::Command>;

class ColourPicker {
 public:
  // The pointer's drag: kind 1 is an opacity scrub from `start_value`; a
  // grabbed gradient stop moves from its position held in `start_value`.
  struct Drag {
    std::uint32_t kind = 0;
    float start_x = 0.0F;
    float start_y = 0.0F;
    float start_value = 0.0F;

    friend bool operator==(const Drag&, const Drag&) = default;
  };

  // An open picker for `paint`, placed below (or above) the anchor
  // rectangle within the window (width × height points). `slot` is negative
  // for the fill list, else the stroke; `paint_index` and `paint_count`
  // locate the paint in its list. The fields copy, cut and paste through
  // `clipboard` (none: they do nothing).
  [[nodiscard]] static ColourPicker for_paint(const RegionRect& anchor, std::int32_t slot, std::uint64_t paint_index,
                                              std::uint64_t paint_count, domain::Paint paint, float window_width,
                                              float window_height, std::vector<StyleChoice> styles,
                                              std::optional<domain::StyleId> bound_style,
                                              std::shared_ptr<const application::clipboard::Clipboard> clipboard);

  // ---------------------------------------------------------------- queries
  [[nodiscard]] bool closed() const { return surface_.closed; }
  [[nodiscard]] const surface::Surface& surface() const { return surface_; }
  [[nodiscard]] const domain::Paint& paint() const { return paint_; }
  [[nodiscard]] PickerKind kind() const { return kind_; }
  [[nodiscard]] ColourFormat format() const { return format_; }
  [[nodiscard]] float hue() const { return hue_; }
  [[nodiscard]] float saturation() const { return saturation_; }
  [[nodiscard]] float value() const { return value_; }
  [[nodiscard]] float alpha() const { return alpha_; }
  // The current colour as the document takes it (sRGB channels).
  [[nodiscard]] domain::Rgba colour() const;
  [[nodiscard]] const domain::Rgba& solid_colour() const { return solid_colour_; }
  [[nodiscard]] std::size_t selected_stop() const { return selected_stop_; }
  [[nodiscard]] const std::optional<std::string>& error() const { return error_; }
  [[nodiscard]] const std::optional<std::string_view>& gesture() const { return gesture_; }
  [[nodiscard]] const std::optional<std::string_view>& open_menu() const { return open_menu_; }
  [[nodiscard]] const std::optional<domain::StyleId>& bound_style() const { return bound_style_; }
  [[nodiscard]] const std::vector<StyleChoice>& styles() const { return styles_; }
  [[nodiscard]] const Drag& drag() const { return drag_; }
  [[nodiscard]] std::int32_t slot() const { return slot_; }
  [[nodiscard]] std::uint64_t paint_index() const { return paint_index_; }
  [[nodiscard]] std::uint64_t paint_count() const { return paint_count_; }
  // Set by the pointer for the window: start the screen colour sampler, or
  // open the image picker.
  [[nodiscard]] bool pipette_requested() const { return pipette_requested_; }
  [[nodiscard]] bool choose_image_requested() const { return choose_image_requested_; }
  [[nodiscard]] const ui::TextSession& session() const { return text_.session(); }
  // The vertical offset of the swatches' scroll area.
  [[nodiscard]] float styles_offset() const;
  // The panel's full height for the kind and swatches (the placed height
  // may be less in a short window).
  [[nodiscard]] float full_height() const;
  // What a field shows while not being edited.
  [[nodiscard]] std::string field_text(std::string_view field) const;
  // Where a field's text of `chars` characters starts, from its left edge.
  [[nodiscard]] float text_origin(std::string_view field, std::size_t chars) const;
  // The drop-down list of "colour-format" or "colour-fit", relative to the
  // panel's origin.
  [[nodiscard]] RegionRect menu_rect(std::string_view menu) const;
  // The first region bearing the role, relative to the panel's origin; all
  // zero when there is none.
  [[nodiscard]] RegionRect region_rect(std::string_view region) const;
  // The hovered swatch's name and its visible cell in window points.
  [[nodiscard]] std::optional<std::pair<std::string, RegionRect>> hovered_style() const;
  // The panel's draw lists; empty when closed.
  [[nodiscard]] selection::Overlay overlay(const canvas_chrome::ChromePalette& palette) const;

  // --------------------------------------------------------------- mutators
  // Changes the paint's kind; one whole-paint command, none when unchanged.
  Commands convert(PickerKind target);
  // Commits the focused text field; a refused value sets `error` and keeps
  // the typed text.
  Commands commit_hex();
  // Removes the selected stop of a gradient of more than two stops.
  Commands remove_stop();
  Commands set_fit(domain::ImageFit fit);
  // Applies a screen sample (sRGB, each channel within 0 to 1).
  Commands sampled(std::optional<std::array<float, 4>> sample);
  // Ends an open gesture (committed, or aborted when `abort`) and closes.
  Commands close(bool abort);
  // For the fields' context menu: 2 when the point is on no text field (or
  // the picker is closed); else the field takes focus and the answer is 1
  // when its session can copy, 0 otherwise.
  std::uint8_t text_context(float x, float y);
  // Phase 0 move, 1 press, 2 release, in window points.
  Commands pointer(std::uint8_t phase, float x, float y);
  // A wheel step at a window point: the style swatches scroll by (dx, dy)
  // points when the point is over them, and the swatch then under it is
  // the hovered one. True when the swatches took it.
  bool scroll(float x, float y, float dx, float dy);
  // A widget key: 0 Tab, 1 Escape, 2 Left, 3 Right, 4 Home, 5 End,
  // 6 Backspace, 7 Delete, 8 Select all.
  Commands key(std::uint8_t code, bool shift);
  // A text edit: Escape cancels, Enter submits, Backspace and Delete remove
  // a stop when no field is focused; the rest goes to the focused field.
  Commands edit_key(const ui::KeyEvent& edit);

  // ------------------------------------------------- what the window sets
  // Places the panel at `rect` (window points).
  void set_rect(const RegionRect& rect);
  // The error line the panel shows.
  void set_error(std::string text) { error_ = std::move(text); }
  // The window took up (or dropped) the request.
  void clear_pipette_request() { pipette_requested_ = false; }
  void clear_choose_image_request() { choose_image_requested_ = false; }
  // An image chosen for an image paint becomes its image: one whole-paint
  // command; nothing when the paint is no longer an image.
  Commands image_chosen(const domain::AssetId& asset);

 private:
  explicit ColourPicker(std::shared_ptr<const application::clipboard::Clipboard> clipboard)
      : text_(std::move(clipboard)) {}

  void layout();
  void begin_field(std::string_view field);
  [[nodiscard]] bool text_field_focused() const;
  [[nodiscard]] float opacity() const;
  [[nodiscard]] protocol::Command paint_command() const;
  // The colour as given, with hue, saturation and value from it in linear
  // light and its alpha.
  void take_colour(const domain::Rgba& colour);
  // The colour from hue, saturation, value and alpha, after a drag moved them.
  void mix_colour();
  // The picker colour into the paint: a solid paint and the memory, or the
  // selected stop.
  void write_colour();
  void apply_colour(const domain::Rgba& colour);
  void move_stop(float t);
  void set_opacity(float value);
  [[nodiscard]] std::optional<std::size_t> swatch_at(float rel_x, float rel_y) const;
  [[nodiscard]] std::optional<std::size_t> stop_at(float rel_x, float rel_y) const;
  void place(const RegionRect& anchor, float window_width, float window_height);
  void pointer_press(std::string_view hit, std::optional<std::string_view> old_focus, float x, float y,
                     Commands& out);
  void drag_gesture(std::uint8_t phase, float x, float y, Commands& out);

  surface::Surface surface_;
  std::optional<std::size_t> hovered_style_;
  std::vector<StyleChoice> styles_;
  input::BandTextEditing text_;
  std::optional<std::string> error_;
  domain::Paint paint_{domain::Paint::Solid{}};
  Drag drag_;
  std::uint64_t paint_index_ = 0;
  std::uint64_t paint_count_ = 0;
  std::int32_t slot_ = -1;
  domain::Rgba solid_colour_;
  std::size_t selected_stop_ = 0;
  std::optional<std::string_view> gesture_;
  std::optional<std::string_view> open_menu_;
  // Kept as given, so a typed or picked colour is written exactly.
  domain::Rgba colour_{0.0F, 0.0F, 0.0F, 1.0F};
  float hue_ = 0.0F;
  float saturation_ = 0.0F;
  float value_ = 0.0F;
  float alpha_ = 1.0F;
  std::optional<domain::StyleId> bound_style_;
  bool pipette_requested_ = false;
  bool choose_image_requested_ = false;
  ColourFormat format_ = ColourFormat::Hex;
  PickerKind kind_ = PickerKind::Solid;
};

// The gradient's colour at `t`: the first stop's at or before it, the
// last's beyond it, between neighbours mixed in linear light as the canvas
// draws it (alpha straight) and given back as sRGB channels; no stops give
// all zero.
[[nodiscard]] domain::Rgba stop_sample(const std::vector<domain::GradientStop>& stops, float t);

// A linear gradient's rotation 0 runs from top to bottom, as the renderer
// and every exporter paint it, while the picker's bar lays the stops out from
// left to right. The angle field speaks in the bar's terms: 0° paints the
// stops as the bar shows them, left to right, and the angle turns clockwise
// as the rotation does; it is the rotation plus 90°, shown within 0° to 360°.
[[nodiscard]] float bar_angle(float rotation);
// The rotation stored for an angle typed in the bar's terms.
[[nodiscard]] float rotation_of_bar_angle(float angle);

}  // namespace florn::renderer::widgets::colour
