/*
 * Takes the width from the canvas chrome's text measurer; size 11 gives a height of 13.75, empty
 * text included.
 */
#include "editor/frames/measurement_label.hpp"

#include "renderer/canvas/canvas_chrome/frame_labels.hpp"

namespace florn::renderer::window {

base::Vec2 measurement_label_size(std::string_view text, float size) {
  return base::Vec2{canvas_chrome::measure_text(text, "Inter", size), 1.25F * size};
}

}  // namespace florn::renderer::window
