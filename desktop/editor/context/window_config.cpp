// The canvas grid in a theme's colours.

#include "editor/context/window_config.hpp"

#include "ui/palette.hpp"

namespace florn::renderer::window {

GridStyle canvas_grid_style(const ui::Palette& palette, const GridStyle& grid) {
  const ui::Rgb canvas = palette.rgb(ui::Token::Canvas);
  const ui::Rgb dot = palette.rgb(ui::Token::CanvasDot);
  return GridStyle{grid.size, grid.dot, {canvas.red, canvas.green, canvas.blue}, {dot.red, dot.green, dot.blue}};
}

}  // namespace florn::renderer::window
