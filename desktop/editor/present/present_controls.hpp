#pragma once
// The Present window's controls apart from the window itself: what a left
// press on the bar or the device menu does to the Present state, the wheel's
// scroll, and the bar's texts (flow, progress, device label). `Presenter`
// carries out the answers.

#include <optional>
#include <string>
#include <string_view>

#include "base/math/vec2.hpp"
#include "domain/document/document.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "renderer/interaction/prototype/prototype_error.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window::present {

struct Composition;

// The part of the Present state the controls change.
struct PresentControls {
  domain::PrototypeDevice device;
  bool fit = false;  // once on, stays on for the window's life
  bool picker_open = false;
  float scroll = 0.0F;  // device points
  bool drop_composition = false;
};

// What the window must do after a left press.
enum class PressAnswer : std::uint8_t { Nothing, Restart, Close, DragWindow, Flash };

// A left press at `point` (window points) in a window `width` points wide.
// With the menu open the press picks a row (or only closes the menu);
// otherwise the bar's controls act. `over_screen` is the composition's
// screen test at the press, none without a composition.
[[nodiscard]] PressAnswer press(PresentControls& controls, base::Vec2 point, float width,
                                std::optional<bool> over_screen, const ui::Palette& palette);

// The scroll after a wheel step of `dy` points, held within 0 and the
// composition's largest offset; `device_zoom` is window pixels per device
// point, `scale` the window's scale factor.
[[nodiscard]] float wheel_scroll(float scroll, float dy, float device_zoom, float scale, float max_scroll);

// "{n} of {c} · {name}": the current screen's place among the frame
// children of the played scene's root (1 when it is not among them).
[[nodiscard]] std::string progress_text(const domain::Document& document, const prototype::PrototypeScreen& current);
// The played scene's name, empty when the scene is gone.
[[nodiscard]] std::string flow_text(const domain::Document& document, const prototype::PrototypeScreen& current);
// The preset the device menu checks: none while the screen-only choice is
// active.
[[nodiscard]] std::optional<std::string_view> chosen_preset(const domain::PrototypeDevice& device);
// The chosen preset's display name, "Screen only" without a known preset.
[[nodiscard]] std::string device_label(const domain::PrototypeDevice& device);

}  // namespace florn::renderer::window::present
