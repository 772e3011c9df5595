#pragma once
// Where the omnibar's prompt field sits at the bottom of the canvas, where a
// press inside its text puts the caret, how long its caret blinks, and the
// double press the panels and fields tell apart.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/math/vec2.hpp"

namespace florn::renderer::window {

// Physical pixels.
struct OmnibarFieldGeometry {
  float x = 0.0F;
  float top = 0.0F;
  float width = 0.0F;
  float inset = 0.0F;  // from the bottom edge to the field's top
  float text_left = 0.0F;
  float text_width = 0.0F;  // the visible text's width
};

// The field in a window `width` × `height` pixels at `scale` with a left
// panel `left_panel` pixels wide (0 when hidden) and the model label
// `label_width` pixels wide; none without a usable scale or when the canvas
// between the panels is under 484 points.
[[nodiscard]] std::optional<OmnibarFieldGeometry> omnibar_field_geometry(float width, float height, float scale,
                                                                         float left_panel, float label_width);

// The width in pixels of the model label `label` (the selected model's
// name, or "Agent") as the omnibar's chip sets it at the interface scale
// `scale`: the field's geometry and the chip's hit tests measure this.
[[nodiscard]] float model_label_width(std::string label, float scale);

// The byte offset of the caret for a press `offset` pixels right of the
// text's left edge: before the first character whose middle (the mean of
// the widths before and through it, from `measure` of a prefix) lies right
// of the press, else at the end.
[[nodiscard]] std::size_t omnibar_caret_index(std::string_view text, float offset,
                                              const std::function<float(std::string_view)>& measure);

// Half the period of a text caret's blink: shown, then hidden, this long
// each, from the moment the field took the focus.
inline constexpr std::uint64_t kCaretBlinkMs = 530;

// The last primary press on a panel or field, for telling a double press:
// one at most 500 ms after the previous (or with the clock gone backwards)
// and within 6 pixels of it. A double press forgets the previous press, so
// a third right after it is single again.
class PressRepeat {
 public:
  // Records the press at `now`, `position` (physical pixels); true for the
  // second press of a double.
  bool press(std::chrono::steady_clock::time_point now, base::Vec2 position);

 private:
  std::optional<std::chrono::steady_clock::time_point> at_;
  base::Vec2 position_;
};

}  // namespace florn::renderer::window
