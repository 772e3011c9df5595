#pragma once
// `ShownPickers`: the colour and font pickers shown over the canvas, as the
// tooltips read them; `Pickers` answers it.

#include "renderer/canvas/widgets/colour/colour_picker.hpp"
#include "renderer/canvas/widgets/font/font_picker.hpp"

namespace florn::renderer::window {

class ShownPickers {
 public:
  // The open picker's widget; none while it is closed.
  [[nodiscard]] virtual const widgets::colour::ColourPicker* shown_colour_picker() const = 0;
  [[nodiscard]] virtual const widgets::font::FontPicker* shown_font_picker() const = 0;

 protected:
  ~ShownPickers() = default;
};

}  // namespace florn::renderer::window
